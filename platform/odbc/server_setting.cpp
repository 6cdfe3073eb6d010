#include "platform/odbc/server_setting.h"

#include <utility>

namespace tavelon::odbc {

ScopedServerSetting::ScopedServerSetting(Connection& connection, std::string name,
                                         const std::string& value, FailureNote note)
    : connection_(connection)
    , name_(std::move(name))
    , note_(std::move(note)) {
    // The name goes as a parameter too: nothing of it becomes statement text.
    previous_ = connection.query("SELECT current_setting(?)", {Value(name_)}).at(0, 0).toString();
    connection.execute("SELECT set_config(?, ?, false)", {Value(name_), Value(value)});
}

ScopedServerSetting::~ScopedServerSetting() {
    try {
        connection_.execute("SELECT set_config(?, ?, false)", {Value(name_), Value(previous_)});
    } catch (const Error& error) {
        if (note_)
            note_(error);
    }
}

WholeReadSettings::WholeReadSettings(Connection& connection,
                                     const ScopedServerSetting::FailureNote& note) {
    if (connection.dbmsName() != "PostgreSQL")
        return;
    planned_.emplace(connection, "cursor_tuple_fraction", "1", note);
    compiled_.emplace(connection, "jit", "off", note);
}

} // namespace tavelon::odbc
