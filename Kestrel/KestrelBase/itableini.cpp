/*
 * Serves settings from a database table with the columns Section, Key and Value through the
 * interface of an ini file. ReadString looks at held writes first, then at the cache if one is on,
 * and otherwise asks the server. Writes go out one by one, or wait after holdWrites until sendHeld
 * sends them together or dropHeld forgets them. The reads share one query object, so a result is
 * good only until the next read. Sections erased and sent in one go are remembered in sent_, which
 * can fill the cache without a read and is emptied by a direct write or deletion.
 */
#include "itableini.h"

#include "Kestrel/KestrelBase/idebuglevel.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "platform/odbc/section_rows.h"
#include "platform/sql_text.h"

#include <algorithm>

namespace tavelon::kestrel {

namespace {

// Passed as the default to tell a missing key from one with an empty value. A stored value of
// exactly this text would count as missing.
const char* const kValueNotExist = "___value_not_exist";

} // namespace

// A null database is accepted: reads then give their defaults and WriteString throws.
ITableIni::ITableIni(IDatabase* database, const std::string& tableName)
    : TCustomIniFile((database ? database->DataBaseName() : std::string()) + "." + tableName)
    , database_(database)
    , tableName_(tableName)
    // Through Literal like every name in SQL: a quote in the name cannot end it early.
    , quotedTableName_(Literal(tableName)) {}

ITableIni::~ITableIni() = default;

bool ITableIni::connected() const {
    // A lost connection is made again by the next statement.
    return database_ && database_->Opened();
}

// Both texts go through sqlLiteral, so the section O'K becomes 'O''K' and cannot end the literal
// early.
std::string ITableIni::Where(const std::string& section, const std::string& key) const {
    return "WHERE (\"Section\"=" + sqlLiteral(section) + ") AND (\"Key\"=" + sqlLiteral(key) + ")";
}

std::string ITableIni::Where(const std::string& section) const {
    return "WHERE (\"Section\"=" + sqlLiteral(section) + ")";
}

// Hands the previous query over for reuse, so its rows are gone after this call. With small set
// the result is read whole as the statement runs. After false readQuery_ must not be used, since a
// failed statement leaves it null.
bool ITableIni::openRead(const std::string& sql, bool small) {
    if (!database_)
        return false;
    readQuery_ = small ? database_->openRowQuery(sql, std::move(readQuery_))
                       : database_->openQuery(sql, std::move(readQuery_));
    return readQuery_ != nullptr;
}

void ITableIni::run(const std::string& sql, const char* operation) {
    if (!database_ || !database_->execQuery(sql))
        throw EIniFileException(std::string("ITableIni::") + operation + ": cannot write to " +
                                tableName_);
}

// Holding works on PostgreSQL only. With another server held_ stays false and writes go out
// directly, so callers can make the same calls for both. Whatever was still held from before is
// dropped.
void ITableIni::holdWrites() {
    const ISqlUnifier* dialect = database_ ? database_->sqlUnifier() : nullptr;
    held_ = dialect && dialect->dialect() == ISqlUnifier::PostgreSql;
    heldErasures_.clear();
    heldWrites_.clear();
    sent_.clear();
}

// Does nothing unless writes are held. Since held_ is set only when the database gave a dialect,
// the database is not null further down.
void ITableIni::sendHeld() {
    if (!held_)
        return;
    held_ = false;
    // Moved out and cleared before anything is sent, so after a failure nothing stays held that a
    // later call could send again.
    const std::vector<std::string> erasures = std::move(heldErasures_);
    const auto writes = std::move(heldWrites_);
    heldErasures_.clear();
    heldWrites_.clear();
    // Deletions go first. EraseSection("A") followed by WriteString("A", "x", "1") deletes the
    // section and then stores x as its only key; the other way round x would be lost.
    for (const std::string& section : erasures)
        run("DELETE FROM " + quotedTableName_ + " " + Where(section), "EraseSection");
    std::vector<odbc::SectionRow> rows;
    for (const auto& [section, keys] : writes)
        for (const auto& [key, value] : keys)
            rows.push_back({section, key, value});
    KESTREL_LOG("Writting " + std::to_string(rows.size()) + " keys at once");
    try {
        odbc::writeSectionRows(database_->connection().connection(), quotedTableName_, rows);
    } catch (const std::exception& e) {
        database_->noteFailure(e);
        throw EIniFileException("ITableIni::sendHeld: cannot write to " + tableName_ + ": " +
                                e.what());
    }
    // Only an erased section is known in full, because it holds just the rows sent. One that was
    // merely written to may have other keys in the table and is not remembered. An erased section
    // without writes is kept as empty.
    for (const std::string& section : erasures) {
        const auto written = writes.find(section);
        sent_[section] =
            written == writes.end() ? std::map<std::string, std::string>() : written->second;
    }
}

// Nothing has been sent for these writes yet, so forgetting them is enough.
void ITableIni::dropHeld() {
    held_ = false;
    heldErasures_.clear();
    heldWrites_.clear();
}

// A stored empty value is returned as it is; the default stands only for a key that was not found
// or a read that failed.
std::string ITableIni::ReadString(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) {
    if (held_) {
        // What waits to be sent is what a read sees.
        if (auto s = heldWrites_.find(section); s != heldWrites_.end())
            if (auto k = s->second.find(key); k != s->second.end())
                return k->second;
        // The section is to be deleted, so its old keys in the cache or the table must not show
        // through any more.
        if (std::find(heldErasures_.begin(), heldErasures_.end(), section) != heldErasures_.end())
            return defaultValue;
    }
    if (cached_) {
        const auto s = cache_.find(section);
        if (s != cache_.end()) {
            const auto k = s->second.find(key);
            if (k != s->second.end()) {
                KESTREL_LOG_ITEM("Returning cached value: " + k->second);
                return k->second;
            }
        }
        // A miss is final while the cache is on: the server is not asked, even for a section that
        // was never loaded.
        KESTREL_LOG_ITEM("No results in cache. Returning default value.");
        return defaultValue;
    }
    if (!openRead("SELECT * FROM " + quotedTableName_ + " " + Where(section, key), true)) {
        KESTREL_LOG_ITEM("Returning default value.");
        return defaultValue;
    }
    if (readQuery_->Eof()) {
        KESTREL_LOG_ITEM("No results. Returning default value.");
        return defaultValue;
    }
    const TField* field = readQuery_->FindField("Value");
    const std::string value = field ? field->AsString() : std::string();
    KESTREL_LOG_ITEM("Returning value: " + value);
    return value;
}

// Without a cache a failed read looks like a missing key. WriteString then tries an insert, and
// insertOrUpdate copes with a key that is there after all.
bool ITableIni::keyExists(const std::string& section, const std::string& key) {
    if (cached_) {
        // The snapshot may be older than the table: ask the table itself.
        if (!openRead("SELECT \"Key\" FROM " + quotedTableName_ + " " + Where(section, key), true))
            throw EIniFileException("ITableIni::WriteString: cannot read " + tableName_);
        return !readQuery_->Eof();
    }
    return ReadString(section, key, kValueNotExist) != kValueNotExist;
}

// Looks for the key, updates it if found and otherwise inserts it. The cache is not touched, so
// cached reads keep giving the old value.
void ITableIni::WriteString(const std::string& section, const std::string& key,
                            const std::string& value) {
    if (held_) {
        // Holds one value per key, so only the last write of a key is sent.
        heldWrites_[section][key] = value;
        return;
    }
    // What was sent is no longer what the table holds.
    sent_.clear();
    KESTREL_LOG("Writting string (" + std::to_string(platform::characterCount(value)) +
                " characters)");
    // No columns are named, so the table must have Section, Key and Value in this order; fillCache
    // relies on the same order.
    const std::string insert = "INSERT INTO " + quotedTableName_ + " VALUES(" +
                               sqlLiteral(section) + "," + sqlLiteral(key) + "," +
                               sqlLiteral(value) + ")";
    // Inserts without looking for the key first, which suits keys known to be new.
    if (fastWriting_) {
        run(insert, "WriteString");
        return;
    }
    const std::string update = "UPDATE " + quotedTableName_ +
                               " SET \"Value\"=" + sqlLiteral(value) + " " + Where(section, key);
    if (keyExists(section, key)) {
        // Starts at -1 so that a count left unset is not taken for 0, which alone means that no
        // row was changed.
        std::int64_t rows = -1;
        if (!database_->execQuery(update, &rows))
            throw EIniFileException("ITableIni::WriteString: cannot write to " + tableName_);
        // Deleted by someone else since it was found: the value goes in as a new row.
        if (rows != 0)
            return;
    }
    insertOrUpdate(insert, update);
}

// Covers a key that appears between the look-up and the insert. If another user stores it in that
// moment, the insert with the skip clause reports 0 rows and the update then changes their row. An
// unset count stays -1 and passes as inserted.
void ITableIni::insertOrUpdate(const std::string& insert, const std::string& update) {
    const ISqlUnifier* dialect = database_ ? database_->sqlUnifier() : nullptr;
    const std::string skip = dialect ? dialect->skipDuplicateKey() : std::string();
    std::int64_t inserted = -1;
    if (!skip.empty()) {
        if (!database_->execQuery(insert + skip, &inserted))
            throw EIniFileException("ITableIni::WriteString: cannot write to " + tableName_);
    } else if (!database_ || !database_->execQuery(insert, &inserted)) {
        // Where the server cannot skip a taken key, the failed insert is retried as an update.
        inserted = 0;
    }
    if (inserted != 0)
        return;
    // Another user stored the key since it was looked for: this later write replaces theirs.
    std::int64_t updated = -1;
    // No row to update after a refused insert means that the value is stored nowhere, so this
    // throws instead of trying again.
    if (!database_ || !database_->execQuery(update, &updated) || updated == 0)
        throw EIniFileException("ITableIni::WriteString: cannot write to " + tableName_);
}

void ITableIni::DeleteKey(const std::string& section, const std::string& key) {
    // Held writes erase whole sections only: a single key would go out of its order.
    if (held_)
        throw EIniFileException("ITableIni::DeleteKey: a key cannot be deleted while writes are "
                                "held");
    sent_.clear();
    if (!connected())
        return;
    // The marker as default spares the DELETE for a key that is not found.
    if (ReadString(section, key, kValueNotExist) == kValueNotExist)
        return;
    run("DELETE FROM " + quotedTableName_ + " " + Where(section, key), "DeleteKey");
}

void ITableIni::EraseSection(const std::string& section) {
    if (held_) {
        // Writes held before the erasure must go, since sendHeld sends rows after the deletions
        // and would bring them back. Later writes to the section are held anew and survive.
        heldWrites_.erase(section);
        heldErasures_.push_back(section);
        return;
    }
    sent_.clear();
    if (!connected())
        return;
    run("DELETE FROM " + quotedTableName_ + " " + Where(section), "EraseSection");
}

// Asks the server even when a cache is on or writes are held. Without a connection, or when the
// read fails, the list is empty.
void ITableIni::ReadSection(const std::string& section, TStringList& strings) {
    strings.Clear();
    if (!connected())
        return;
    if (openRead("SELECT \"Key\" FROM " + quotedTableName_ + " " + Where(section)))
        FillStrings(*readQuery_, strings);
}

// Gives one line per key in the form Key=Value, so the key Width with the value 120 becomes
// Width=120.
void ITableIni::ReadSectionValues(const std::string& section, TStringList& strings) {
    strings.Clear();
    if (!connected())
        return;
    if (openRead("SELECT \"Key\",\"Value\" FROM " + quotedTableName_ + " " + Where(section)))
        FillStrings(*readQuery_, strings);
}

// The list keeps its old content until the new names have been read, so it is unchanged without a
// connection or after a failed read.
void ITableIni::ReadSections(TStringList& strings) {
    if (!connected())
        return;
    // Each name once from the server: a section holds a row per key, a saved view hundreds, and
    // reading them all cost a round trip per block of rows. In the order of each one's first
    // row as the table's rows come, where the server can tell it.
    const ISqlUnifier* dialect = database_->sqlUnifier();
    // For rows of the sections B, A, B the numbers are 1, 2, 3. The smallest is 1 for B and 2 for
    // A, which gives the order B, A.
    const std::string sql =
        dialect && dialect->dialect() == ISqlUnifier::PostgreSql
            ? "SELECT \"Section\" FROM (SELECT \"Section\", row_number() OVER () AS n FROM " +
                  quotedTableName_ + ") r GROUP BY \"Section\" ORDER BY MIN(n)"
            : "SELECT DISTINCT \"Section\" FROM " + quotedTableName_;
    if (!openRead(sql, true))
        return;
    TStringList all;
    FillStrings(*readQuery_, all);
    strings.Clear();
    for (int i = 0; i < all.Count(); ++i)
        if (strings.IndexOf(all[i]) < 0)
            strings.Add(all[i]);
}

// Reads from the query's current row to its end and joins the columns of a row with "=". A result
// with one column gives its plain texts.
void ITableIni::FillStrings(TmQuery& query, TStringList& strings) {
    while (!query.Eof()) {
        std::string line;
        for (int c = 0; c < query.FieldCount(); ++c) {
            if (!line.empty())
                line += "=";
            line += query.Fields(c).AsString();
        }
        strings.Add(line);
        query.Next();
    }
}

// Takes a snapshot that later writes do not change; calling this again with true reads it afresh.
// Switching off empties it and sends reads back to the server.
void ITableIni::setLocalCached(bool on) {
    cached_ = on;
    cache_.clear();
    if (on)
        fillCache("SELECT * FROM " + quotedTableName_);
}

// Only this section is loaded, so reads of other sections give their defaults until the cache is
// changed or switched off.
void ITableIni::setLocalCachedSection(const std::string& section) {
    cached_ = true;
    cache_.clear();
    if (connected())
        fillCache("SELECT * FROM " + quotedTableName_ + " " + Where(section));
}

void ITableIni::fillCache(const std::string& sql) {
    KESTREL_LOG("Filling cache with server data");
    // A table that cannot be read leaves the cache empty: every read gives its default. Held
    // whole here anyway, it is read whole as the statement runs: no cursor to close.
    if (!openRead(sql, true))
        return;
    // Fewer than three columns cannot hold section, key and value, so the cache stays empty.
    if (readQuery_->FieldCount() < 3)
        return;
    // If a section and key occur twice, the later row wins.
    for (; !readQuery_->Eof(); readQuery_->Next())
        cache_[readQuery_->Fields(0).AsString()][readQuery_->Fields(1).AsString()] =
            readQuery_->Fields(2).AsString();
    KESTREL_LOG("Cache filled with data");
}

// Saves reading back what sendHeld has just written. False means the section is not known in full,
// and the cache stays as it was. After true the cache holds this section alone.
bool ITableIni::setLocalCachedFromSent(const std::string& section) {
    const auto sent = sent_.find(section);
    if (sent == sent_.end())
        return false;
    cached_ = true;
    cache_.clear();
    cache_[section] = sent->second;
    return true;
}

// Affects direct writes only, as WriteString looks at held_ before this flag.
void ITableIni::setFastWritting(bool on) {
    KESTREL_LOG(on ? "Enabling fast writting" : "Disabling fast writting");
    fastWriting_ = on;
}

} // namespace tavelon::kestrel
