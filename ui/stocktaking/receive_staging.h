#pragma once

// The received records of a receive staged on the server, without windows: written a chunk at a
// time into a temporary table of the session, then, in the receive's transaction, each received
// key's last record picked with the asset row it finds, and those rows read back a chunk at a
// time with their records.

#include "platform/odbc/value.h"
#include "ui/stocktaking/receive_plan.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavelon::ui {

class Database;

namespace receiving {

// Beyond this many problem records only their count is reported.
inline constexpr std::size_t reportedProblems = 20;

// What is held of a received key while its chunk fills: its last record, resolved, and where
// its first and last records came among all those read. Every record is in the journal.
struct Held {
    Resolved resolved;
    std::size_t first = 0;
    std::size_t last = 0;
};

// A record to name in the problem report, at its place among those read.
struct Problem {
    std::size_t sequence = 0;
    std::string key;
    wxString why;
};

// An asset row as read: the values a record may change.
struct AssetRow {
    std::vector<std::optional<std::string>> locations;
    std::optional<odbc::Date> date;
    std::optional<std::string> source;
    std::optional<std::string> value;
    std::size_t count = 0; // rows with this key
};

// The record applied to a row: the last one read whose key finds it.
struct Applied {
    std::string key; // as named in the problem report
    std::string row; // the canonical key of the asset row
    std::vector<std::string> locations;
    std::optional<odbc::Date> date; // none: the server's current date
    std::string source;
    std::optional<std::string> value; // none: the U column is left alone
};

// A record applied and the row it finds.
struct Pending {
    Applied record;
    AssetRow stored;
};

// Runs statements on the receive's connection; false with the failure reported.
bool runStatements(Database& database, std::initializer_list<wxString> statements);

// The received records on the server, written a chunk at a time: the last record of each
// received key in the chunk is held until the chunk is full, then written. The server picks
// each key's last record over all chunks, so memory holds a chunk whatever the count of
// records. The table outlives a transaction rolled back and goes with this object, or with the
// transaction that applied it.
class Stage {
public:
    Stage(Database& database, const Plan& plan)
        : database_(database)
        , plan_(plan) {}
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // False with the failure reported. A server that stops takes its temporary tables with
    // it, whatever became of the transaction that made them: the table's commit need not wait
    // for the disk, and only its own transaction is told so.
    bool create();

    // False with the failure reported.
    bool add(Resolved&& resolved, std::size_t sequence);

    // Writes the chunk held; false with the failure reported.
    bool flush();

    std::size_t mostHeld() const { return mostHeld_; }

    // Drops the table in the open transaction, so that its commit, not one of its own, ends it;
    // false with the failure reported. Rolled back, the table stays and goes with this object.
    bool dropWithTransaction();
    // The transaction that dropped the table committed.
    void dropped() { created_ = false; }

private:
    Database& database_;
    const Plan& plan_;
    bool created_ = false;
    std::vector<Held> held_;
    std::unordered_map<std::string, std::size_t> at_; // received key -> its entry
    std::size_t mostHeld_ = 0;
};

// Picks, in the transaction, each received key's last record and the row it finds: the key as
// given less the leading zero, or as received when only that finds one (an odd-length code
// beginning with "0" is sent unchanged). Then each row's record: the last one read whose key
// finds it, whichever of its keys it came under, numbered in the order of the row's first
// record. Received keys are grouped byte by byte: only their equality counts, and a collated
// sort of them is what the grouping cost. Only the columns the reads search by are analysed:
// statistics of the record's texts cost a collated sort each and no plan uses them.
// False with the failure reported.
bool pickRows(Database& database, const Plan& plan);

// The first held records whose keys find no row, in the order they were read, and how many
// there are; false with the failure reported.
bool unfoundKeys(Database& database, std::vector<Problem>& problems, std::size_t& count);

// The rows found, each with the record applied to it; false with the failure reported.
bool countRows(Database& database, std::int64_t& count);

// Reads, and locks until the transaction ends, the rows numbered (first, last] with their
// records; false with the failure reported.
bool readChunk(Database& database, const Plan& plan, std::int64_t first, std::int64_t last,
               std::vector<Pending>& out);

} // namespace receiving

} // namespace tavelon::ui
