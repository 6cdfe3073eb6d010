/*
 * Explains one refused row by reading the import file a second time and asking the server's
 * catalogue about it. explainRefusal finds the record that starts on the given line and rebuilds
 * its values. It then hands refusalSentence a ServerFacts object, through which that function can
 * test a cast or look up a broken key. The import has to roll back before this runs, since the
 * questions go through the same Database. The server's message serves twice: whole, to find the
 * constraint's name, and trimmed by serverWords, as the details under the sentence.
 */
#include "ui/transfer/import_refusal_facts.h"

#include "platform/odbc/connection.h"
#include "ui/core/database.h"
#include "ui/core/sql_literals.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/export_escape.h"
#include "ui/transfer/delimited_file.h"

#include <string>
#include <string_view>

namespace tavelon::ui {

namespace {

// The server's words without what the batch and the driver add to them.
wxString serverWords(const std::string& driverMessage) {
    wxString text = fromUtf8(driverMessage);
    if (text.StartsWith("parameter row ") && text.Find(": ") != wxNOT_FOUND)
        text = text.Mid(static_cast<std::size_t>(text.Find(": ")) + 2);
    // Goes before the semicolon check, because the semicolon ends the text only once this line is
    // gone: "parameter row 3: ERROR: x;\nError while executing the query" becomes "ERROR: x".
    text.Replace("\nError while executing the query", "");
    text.Trim(true);
    if (text.EndsWith(";"))
        text.RemoveLast();
    return text;
}

// The positions of the columns whose catalogue numbers a list holds ("{1,3}" or "1 3").
std::vector<std::size_t> positionsOf(const std::string& numbers,
                                     const std::vector<odbc::ServerColumn>& server) {
    // Catalogue numbers are compared, not used as indexes, since dropped columns leave gaps: with
    // columns numbered 1, 3 and 4, "{1,3}" gives positions 0 and 1. A number no column has, such
    // as the 0 an index holds for an expression, adds nothing.
    std::vector<std::size_t> positions;
    int number = 0;
    bool inNumber = false;
    const auto take = [&] {
        for (std::size_t c = 0; c < server.size(); ++c)
            if (server[c].number == number)
                positions.push_back(c);
        number = 0;
        inNumber = false;
    };
    for (const char ch : numbers) {
        if (ch >= '0' && ch <= '9') {
            number = number * 10 + (ch - '0');
            inNumber = true;
        } else if (inNumber) {
            take();
        }
    }
    // "1 3" ends in a digit, so no separator has taken its last number yet.
    if (inNumber)
        take();
    return positions;
}

// What the server tells of a refused row, asked after the import's transaction has ended, so
// that a question it refuses cannot harm the import.
class ServerFacts : public RefusalFacts {
public:
    ServerFacts(Database& database, const wxString& table,
                const std::vector<odbc::ServerColumn>& server)
        : database_(database)
        , table_(toUtf8(table))
        , server_(server) {}

    std::string castState(std::size_t column, const std::string& text) override {
        if (column >= server_.size())
            return {};
        std::string state;
        database_.useConnection([&](odbc::Connection& connection) {
            try {
                // The inner cast fixes the parameter's type as text, so the server itself converts
                // the value to the column's type. An explicit cast to varchar(n) cuts a long text
                // without an error, so excess length gives no state here.
                connection.query("SELECT CAST(CAST(? AS text) AS " + server_[column].type + ")",
                                 {odbc::Value(text)});
            } catch (const odbc::Error& e) {
                state = e.sqlstate();
            }
        });
        return state;
    }

    BrokenConstraint constraint(char kind, const std::string& serverText) override {
        // Both queries return name, column numbers and referenced table, so one loop reads either;
        // a unique key leaves the third empty. indkey comes as "1 3", conkey as "{1,3}".
        const std::string sql =
            kind == 'u' ? "SELECT i.relname, CAST(x.indkey AS text), '' "
                          "FROM pg_catalog.pg_index x "
                          "JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
                          "WHERE x.indrelid = CAST(CAST(? AS text) AS pg_catalog.regclass) "
                          "AND x.indisunique ORDER BY x.indisprimary DESC, i.relname"
                        : "SELECT c.conname, CAST(c.conkey AS text), "
                          "CAST(CAST(c.confrelid AS pg_catalog.regclass) AS text) "
                          "FROM pg_catalog.pg_constraint c "
                          "WHERE c.conrelid = CAST(CAST(? AS text) AS pg_catalog.regclass) "
                          "AND c.contype = 'f' ORDER BY c.conname";
        BrokenConstraint found;
        // importRows fills the list for PostgreSQL only, and these catalogues are PostgreSQL's.
        if (server_.empty())
            return found;
        database_.useConnection([&](odbc::Connection& connection) {
            const odbc::ResultSet rows = connection.query(sql, {odbc::Value(table_)});
            // The row count stands for "none chosen". The quotes around the name keep "t_a" from
            // matching inside "t_a_b".
            std::size_t chosen = rows.rowCount();
            for (std::size_t r = 0; r < rows.rowCount(); ++r)
                if (serverText.find('"' + rows.at(r, 0).toString() + '"') != std::string::npos)
                    chosen = r;
            if (chosen == rows.rowCount() && rows.rowCount() == 1)
                chosen = 0;
            if (chosen == rows.rowCount())
                return;
            found.columns = positionsOf(rows.at(chosen, 1).toString(), server_);
            found.referencedTable = fromUtf8(rows.at(chosen, 2).toString());
        });
        return found;
    }

private:
    Database& database_;
    std::string table_;
    // Held by reference, like the database, so both must outlive this object.
    const std::vector<odbc::ServerColumn>& server_;
};

} // namespace

// The refused row's sentence, with the server's words under it; the row is named by the file
// line its record starts on.
wxString explainRefusal(Database& database, const ImportSettings& settings, long row,
                        const platform::TextDecoder& decoder,
                        const std::vector<RefusalColumn>& columns,
                        const std::vector<odbc::ServerColumn>& server,
                        const odbc::BatchError& refusal) {
    // The row's values, read again from its record: the rows of a chunk are not kept.
    RefusedRow values(columns.size());
    LineReader again(settings.path);
    std::string bytes;
    long lines = 0;
    RecordReader records(settings.delimiter, [&](TextLine& line) {
        if (!again.next(bytes, &line.end))
            return false;
        // Only the file's first line can carry the mark. Decoding is lenient so that an odd byte
        // cannot stop the explanation.
        line.text = decoder.decodeLenient(++lines == 1 ? platform::dropByteOrderMark(bytes)
                                                       : std::string_view(bytes));
        return true;
    });
    std::vector<std::string_view> fields;
    while (records.next(fields)) {
        if (records.firstLine() < row)
            continue;
        // Columns beyond the record's fields stay null. NULL is recognised in the raw field,
        // before escapes are undone.
        if (records.firstLine() == row)
            for (std::size_t c = 0; c < columns.size() && c < fields.size(); ++c)
                if (fields[c] != "NULL")
                    values[c] = unescape_string(std::string(fields[c]));
        break;
    }
    // The regclass cast parses its text as an identifier, so the name is passed in its SQL form.
    ServerFacts facts(database, Literal(settings.tableName), server);
    const wxString sentence =
        refusalSentence(row, columns, values, refusal.sqlstate(), refusal.driverMessage(), facts);
    return withDetails(sentence, serverWords(refusal.driverMessage()));
}

} // namespace tavelon::ui
