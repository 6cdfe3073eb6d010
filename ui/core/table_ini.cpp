#include "ui/core/table_ini.h"

#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/text_helpers.h"
#include "ui/core/wx_utf8.h"

#include "platform/odbc/odbc_error.h"
#include "platform/odbc/section_rows.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>

namespace tavelon::ui {

namespace {

const wxString absent = "___value_not_exist";

wxString textOf(const wxVariant& value) {
    return value.IsNull() ? wxString() : value.GetString();
}

} // namespace

TableIni::TableIni(Database& database, const wxString& table)
    : wxConfigBase(wxString(), wxString(), wxString(), wxString(), 0)
    , database_(database)
    , table_(table)
    , quotedTable_(Literal(table)) {
    // Stored texts are data: "$HOME" stays "$HOME".
    SetExpandEnvVars(false);
}

TableIni::~TableIni() {
    cache_.clear();
}

void TableIni::setLocalCached(bool on) {
    cached_ = on;
    cache_.clear();
    if (!on)
        return;
    // Held whole here anyway: read whole as it runs, no cursor to close.
    Query query = database_.fetchPage("SELECT * FROM " + quotedTable_);
    if (!query.isValid())
        return;
    while (query.next())
        cache_[textOf(query[1])][textOf(query[2])] = textOf(query[3]);
}

void TableIni::setLocalCachedSection(const wxString& section) {
    cached_ = true;
    cache_.clear();
    Query query = database_.fetchQuery("SELECT * FROM " + quotedTable_ + " " + where(section));
    if (!query.isValid())
        return;
    while (query.next())
        cache_[textOf(query[1])][textOf(query[2])] = textOf(query[3]);
}

bool TableIni::setLocalCachedFromBatch(const wxString& section) {
    const auto sent = sent_.find(section);
    if (sent == sent_.end())
        return false;
    cached_ = true;
    cache_.clear();
    cache_[section] = sent->second;
    return true;
}

void TableIni::setFastWritting(bool on) {
    fastWriting_ = on;
}

bool TableIni::beginBatch() {
    refusedPath_.clear();
    sent_.clear();
    const SqlUnifier* unifier = database_.sqlUnifier();
    held_ = unifier && unifier->dialect() == SqlUnifier::PostgreSql;
    heldDeletions_.clear();
    heldWrites_.clear();
    // A held batch opens its transaction only when it has something to send.
    if (!held_ && !database_.beginTransaction())
        return false;
    inBatch_ = true;
    batchFailed_ = false;
    return true;
}

bool TableIni::endBatch() {
    const bool held = holding();
    bool failed = batchFailed_;
    inBatch_ = false;
    batchFailed_ = false;
    held_ = false;
    if (held && !failed) {
        if (heldDeletions_.empty() && heldWrites_.empty())
            return true;
        failed = !sendHeld();
    }
    heldDeletions_.clear();
    heldWrites_.clear();
    if (failed) {
        // Half a saved view is worse than the old one: take nothing of the batch.
        if (database_.inTransaction())
            database_.rollbackTransaction();
        wxLogError(_("Saving to the table %s failed; no change was kept."), table_);
        return false;
    }
    return held || database_.commitTransaction();
}

bool TableIni::sendHeld() {
    if (!database_.beginTransaction())
        return false;
    for (const wxString& section : heldDeletions_)
        if (!database_.execQuery("DELETE FROM " + quotedTable_ + " " + where(section)))
            return false;
    std::vector<odbc::SectionRow> rows;
    for (const auto& [section, keys] : heldWrites_)
        for (const auto& [key, value] : keys)
            rows.push_back({toUtf8(section), toUtf8(key), toUtf8(value)});
    const std::string table = toUtf8(quotedTable_);
    if (!database_.useConnection([&](odbc::Connection& connection) {
            try {
                odbc::writeSectionRows(connection, table, rows);
            } catch (const odbc::BatchError& e) {
                if (e.row() < rows.size())
                    refusedPath_ =
                        "/" + fromUtf8(rows[e.row()].section) + "/" + fromUtf8(rows[e.row()].key);
                throw;
            }
        }))
        return false;
    if (!database_.commitTransaction())
        return false;
    for (const wxString& section : heldDeletions_) {
        const auto written = heldWrites_.find(section);
        sent_[section] =
            written == heldWrites_.end() ? std::map<wxString, wxString>() : written->second;
    }
    return true;
}

bool TableIni::splitPath(const wxString& path, wxString& section, wxString& key) const {
    if (!path.StartsWith("/") || path.Freq('/') != 2)
        return false;
    const wxString rest = path.Mid(1);
    section = rest.BeforeFirst('/');
    key = rest.AfterFirst('/');
    return true;
}

wxString TableIni::where(const wxString& section) const {
    return "WHERE (\"Section\"=" + sqlLiteral(section) + ")";
}

wxString TableIni::where(const wxString& section, const wxString& key) const {
    return "WHERE (\"Section\"=" + sqlLiteral(section) + ") AND (\"Key\"=" + sqlLiteral(key) + ")";
}

void TableIni::fillStrings(Query& query, wxArrayString& lines) {
    while (query.next()) {
        wxString line;
        for (unsigned column = 1; column <= query.columnsCount(); ++column) {
            if (!line.empty())
                line += "=";
            line += textOf(query[column]);
        }
        lines.Add(line);
    }
}

bool TableIni::readSection(const wxString& section, wxArrayString& keys) {
    keys.Clear();
    Query query = database_.openQuery("SELECT \"Key\" FROM " + quotedTable_ + " " + where(section));
    if (!query.isValid())
        return false;
    fillStrings(query, keys);
    return true;
}

bool TableIni::readSectionValues(const wxString& section, wxArrayString& lines) {
    lines.Clear();
    Query query =
        database_.openQuery("SELECT \"Key\",\"Value\" FROM " + quotedTable_ + " " + where(section));
    if (!query.isValid())
        return false;
    fillStrings(query, lines);
    return true;
}

bool TableIni::readSections(wxArrayString& sections) {
    wxArrayString all;
    // By name: without an order the server gives its rows' order, which a rewrite changes.
    // Each name once from the server: a section holds a row per key, a saved view hundreds.
    Query query = database_.fetchPage("SELECT DISTINCT \"Section\" FROM " + quotedTable_ +
                                      " ORDER BY \"Section\"");
    if (query.isValid())
        fillStrings(query, all);
    sections.Clear();
    for (const wxString& name : all)
        if (sections.Index(name, true) == wxNOT_FOUND)
            sections.Add(name);
    return query.isValid();
}

bool TableIni::DoReadString(const wxString& path, wxString* value) const {
    wxString section;
    wxString key;
    if (!splitPath(path, section, key))
        return false;
    if (holding()) {
        // What the batch holds is what a read inside it sees.
        if (auto s = heldWrites_.find(section); s != heldWrites_.end())
            if (auto k = s->second.find(key); k != s->second.end()) {
                *value = k->second;
                return true;
            }
        if (std::find(heldDeletions_.begin(), heldDeletions_.end(), section) !=
            heldDeletions_.end())
            return false;
    }
    if (cached_) {
        auto s = cache_.find(section);
        if (s == cache_.end())
            return false;
        auto k = s->second.find(key);
        if (k == s->second.end())
            return false;
        *value = k->second;
        return true;
    }
    // One row at most, read whole as the statement runs: one round trip, no cursor.
    Query query = database_.fetchPage("SELECT * FROM " + quotedTable_ + " " + where(section, key));
    if (!query.isValid() || !query.next())
        return false;
    *value = textOf(query["Value"]);
    return true;
}

bool TableIni::DoReadLong(const wxString& path, long* value) const {
    wxString text;
    if (!DoReadString(path, &text))
        return false;
    return text.ToLong(value, 10);
}

bool TableIni::DoReadDouble(const wxString& path, double* value) const {
    wxString text;
    if (!DoReadString(path, &text))
        return false;
    return stringToDouble(text, *value);
}

bool TableIni::keyExists(const wxString& path) const {
    wxString text;
    return DoReadString(path, &text);
}

bool TableIni::run(const wxString& sql, long* affectedRows) {
    // What a batch sent is no longer what the table holds.
    sent_.clear();
    return database_.execQuery(sql, {}, affectedRows) || failed();
}

bool TableIni::failed() {
    if (inBatch_)
        batchFailed_ = true;
    return false;
}

bool TableIni::insertOrUpdate(const wxString& insert, const wxString& update) {
    const SqlUnifier* unifier = database_.sqlUnifier();
    const wxString skip = unifier ? unifier->skipDuplicateKey() : wxString();
    long inserted = -1;
    if (!skip.empty()) {
        if (!run(insert + skip, &inserted))
            return false;
    } else if (!database_.execQuery(insert, {}, &inserted)) {
        // Where the server cannot skip a taken key, the failed insert is retried as an update.
        inserted = 0;
    }
    if (inserted != 0)
        return true;
    // Another user stored the key since it was looked for: this later write replaces theirs.
    long updated = -1;
    return (run(update, &updated) && updated != 0) || failed();
}

bool TableIni::DoWriteString(const wxString& path, const wxString& value) {
    wxString section;
    wxString key;
    if (!splitPath(path, section, key))
        return false;
    if (holding()) {
        heldWrites_[section][key] = value;
        return true;
    }
    const wxString insert = "INSERT INTO " + quotedTable_ + " VALUES(" + sqlLiteral(section) + "," +
                            sqlLiteral(key) + "," + sqlLiteral(value) + ")";
    if (fastWriting_)
        return run(insert);
    const wxString update = "UPDATE " + quotedTable_ + " SET \"Value\"=" + sqlLiteral(value) + " " +
                            where(section, key);
    if (keyExists(path)) {
        long updated = -1;
        if (!run(update, &updated))
            return false;
        // Deleted by another user since it was found: the value goes in as a new row.
        if (updated != 0)
            return true;
    }
    return insertOrUpdate(insert, update);
}

bool TableIni::DoWriteLong(const wxString& path, long value) {
    return DoWriteString(path, wxString::Format("%ld", value));
}

bool TableIni::DoWriteDouble(const wxString& path, double value) {
    // Every digit the number has, with "." whatever the locale: 1234567.5 stays 1234567.5.
    return DoWriteString(path, doubleToString(value, -1));
}

bool TableIni::DeleteEntry(const wxString& path, bool) {
    wxString section;
    wxString key;
    if (!splitPath(path, section, key))
        return false;
    // A held batch deletes whole sections only; a single key would go out of its order.
    if (holding())
        return failed();
    if (!keyExists(path))
        return false;
    return run("DELETE FROM " + quotedTable_ + " " + where(section, key));
}

bool TableIni::DeleteGroup(const wxString& section) {
    if (holding()) {
        // The section's rows go before the batch's writes, which then stand alone in it.
        heldWrites_.erase(section);
        heldDeletions_.push_back(section);
        return true;
    }
    return run("DELETE FROM " + quotedTable_ + " " + where(section));
}

} // namespace tavelon::ui
