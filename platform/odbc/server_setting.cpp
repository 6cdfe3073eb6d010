/*
 * Changes PostgreSQL session settings for the life of an object. The constructor reads the old
 * values and sets the new ones in one statement, keeping the old ones in previous_; the destructor
 * writes those back through the same set_config list. An empty previous_ means there is nothing to
 * restore.
 */
#include "platform/odbc/server_setting.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tavelon::odbc {

namespace {

// "set_config(?, ?, false), …" for that many settings.
std::string setCalls(std::size_t settings) {
    // The false makes a value last for the session, not just the current transaction.
    std::string calls;
    for (std::size_t i = 0; i < settings; ++i)
        calls += i > 0 ? ", set_config(?, ?, false)" : "set_config(?, ?, false)";
    return calls;
}

} // namespace

ScopedServerSetting::ScopedServerSetting(Connection& connection, std::string name,
                                         const std::string& value, FailureNote note)
    : ScopedServerSetting(connection, Values{{std::move(name), value}}, std::move(note)) {}

ScopedServerSetting::ScopedServerSetting(Connection& connection, const Values& values,
                                         FailureNote note)
    : connection_(connection)
    , note_(std::move(note)) {
    if (values.empty())
        return;
    // The session's values are read in a subquery the planner keeps apart (OFFSET 0): its row
    // is made before the outer list sets the new values on it. The names go as parameters too:
    // nothing of them becomes statement text.
    std::string read;
    std::vector<Value> params;
    // Parameters follow the order of the markers in the text: the set_config pairs come first, the
    // subquery's names after. Settings a=1 and b=2 give a, 1, b, 2, a, b.
    for (const auto& [name, value] : values) {
        params.emplace_back(name);
        params.emplace_back(value);
    }
    for (const auto& [name, value] : values) {
        read += read.empty() ? "current_setting(?)" : ", current_setting(?)";
        params.emplace_back(name);
    }
    const ResultSet before = connection.queryWhole("SELECT s.*, " + setCalls(values.size()) +
                                                       " FROM (SELECT " + read + " OFFSET 0) AS s",
                                                   params);
    // s.* stands first in the select list, so column i is the old value of setting i; the
    // set_config results behind it are not read.
    for (std::size_t i = 0; i < values.size(); ++i)
        previous_.emplace_back(values[i].first, before.at(0, i).toString());
}

ScopedServerSetting::~ScopedServerSetting() {
    if (previous_.empty())
        return;
    // An exception leaving a destructor ends the program, so an Error goes to the note, which must
    // not throw either.
    try {
        std::vector<Value> params;
        for (const auto& [name, value] : previous_) {
            params.emplace_back(name);
            params.emplace_back(value);
        }
        connection_.queryWhole("SELECT " + setCalls(previous_.size()), params);
    } catch (const Error& error) {
        if (note_)
            note_(error);
    }
}

WholeReadSettings::WholeReadSettings(Connection& connection,
                                     const ScopedServerSetting::FailureNote& note) {
    if (connection.dbmsName() != "PostgreSQL")
        return;
    // Built in place, as a ScopedServerSetting can be neither copied nor moved.
    settings_.emplace(connection,
                      ScopedServerSetting::Values{{"cursor_tuple_fraction", "1"}, {"jit", "off"}},
                      note);
}

} // namespace tavelon::odbc
