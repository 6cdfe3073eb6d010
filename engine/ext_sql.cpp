// sql(text, ...): statements on the data source given to the extension, values bound to "?"
// parameters. A query gives its rows counted from 0 (q[r][c], cells counted from 0 too, or by
// column name), q.fields[c].name and .type, and number(q); NULL is nil.

#include "engine/extensions.h"
#include "engine/lua_support.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/session.h"
#include "platform/odbc/statement.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zerva::ext {

namespace odbc = tavelon::odbc;

namespace {

// Registry key of the extension's box.
const char sqlKey = 0;

// One session per context, connected at the first statement: templates that run none never
// connect. Like every connection of the program it is owned by a session, which connects anew
// when the server ended the last one (a restart between two reports).
struct SqlState {
    std::string dataSource;
    std::shared_ptr<odbc::Environment> environment;
    std::unique_ptr<odbc::Session> session;

    // A plain read skips the session's question whether it still lives and runs once more on a
    // new session instead (Use::read); a write asks first, and never runs twice.
    odbc::Session::Use use(odbc::Session::Intent intent) {
        if (!session) {
            if (!environment)
                environment = odbc::Environment::create();
            auto made = std::make_unique<odbc::Session>(environment, dataSource);
            // The layer turns standard strings on for every PostgreSQL session it opens.
            made->connect();
            session = std::move(made);
        }
        return session->use(intent);
    }
};

// The full userdata that owns the state while the extension is open.
struct SqlBox {
    SqlState* state;
};

int collect(lua_State* L) {
    auto* box = static_cast<SqlBox*>(lua_touserdata(L, 1));
    std::unique_ptr<SqlState> state(box->state);
    box->state = nullptr;
    return 0;
}

// __len of the result tables: the count kept in the metatable's "n".
int countOf(lua_State* L) {
    lua_getmetatable(L, 1);
    lua_pushliteral(L, "n");
    lua_rawget(L, -2);
    return 1;
}

// __index of a row: a cell by its column's name.
int cellByName(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING)
        return 0;
    lua_getmetatable(L, 1);
    lua_pushliteral(L, "names");
    lua_rawget(L, -2);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TNUMBER)
        return 0;
    lua_rawgeti(L, 1, lua_tointeger(L, -1));
    return 1;
}

// __tostring of a field: its name, so translate(q.fields[c]) and {q.fields[c]} give the name.
int fieldName(lua_State* L) {
    lua_pushliteral(L, "name");
    lua_rawget(L, 1);
    return 1;
}

void pushCountMeta(lua_State* L, lua_Integer count) {
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, countOf);
    lua_setfield(L, -2, "__len");
    lua_pushinteger(L, count);
    lua_setfield(L, -2, "n");
}

void pushCell(lua_State* L, const odbc::CellView& cell) {
    char text[48];
    switch (cell.type) {
    case odbc::CellType::Null:
        lua_pushnil(L);
        return;
    case odbc::CellType::Integer:
        lua_pushinteger(L, cell.integer);
        return;
    case odbc::CellType::Double:
        lua_pushnumber(L, cell.real);
        return;
    case odbc::CellType::Date:
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", cell.date.year, cell.date.month,
                      cell.date.day);
        break;
    case odbc::CellType::Time:
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", cell.time.hour, cell.time.minute,
                      cell.time.second);
        break;
    case odbc::CellType::Timestamp:
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", cell.timestamp.date.year,
                      cell.timestamp.date.month, cell.timestamp.date.day, cell.timestamp.time.hour,
                      cell.timestamp.time.minute, cell.timestamp.time.second);
        break;
    default:
        // Text, binary and exact decimals ("1234.50") as the server wrote them.
        lua_pushlstring(L, cell.text.data(), cell.text.size());
        return;
    }
    lua_pushstring(L, text);
}

// Under protection: the Lua table of a fetched result.
int pushResult(lua_State* L) {
    const auto& rows = *static_cast<const odbc::ResultSet*>(lua_touserdata(L, 1));
    const auto& columns = rows.columns();
    const auto rowCount = static_cast<lua_Integer>(rows.rowCount());
    const auto columnCount = static_cast<lua_Integer>(columns.size());

    lua_createtable(L, static_cast<int>(rowCount), 1);
    int result = lua_gettop(L);
    pushCountMeta(L, rowCount);
    lua_setmetatable(L, result);

    lua_createtable(L, 0, 1);
    int fieldMeta = lua_gettop(L);
    lua_pushcfunction(L, fieldName);
    lua_setfield(L, fieldMeta, "__tostring");
    lua_createtable(L, static_cast<int>(columnCount), 0);
    int fields = lua_gettop(L);
    lua_createtable(L, 0, static_cast<int>(columnCount));
    int names = lua_gettop(L);
    for (lua_Integer c = 0; c < columnCount; ++c) {
        const odbc::ResultColumn& column = columns[static_cast<std::size_t>(c)];
        lua_createtable(L, 0, 2);
        lua_pushlstring(L, column.name.data(), column.name.size());
        lua_setfield(L, -2, "name");
        lua_pushlstring(L, column.typeName.data(), column.typeName.size());
        lua_setfield(L, -2, "type");
        lua_pushvalue(L, fieldMeta);
        lua_setmetatable(L, -2);
        lua_rawseti(L, fields, c);
        // The first column of a name wins, as in the result set.
        lua_pushlstring(L, column.name.data(), column.name.size());
        if (lua_rawget(L, names) == LUA_TNIL) {
            lua_pushlstring(L, column.name.data(), column.name.size());
            lua_pushinteger(L, c);
            lua_rawset(L, names);
        }
        lua_pop(L, 1);
    }
    pushCountMeta(L, columnCount);
    lua_setmetatable(L, fields);
    lua_pushvalue(L, fields);
    lua_setfield(L, result, "fields");

    pushCountMeta(L, columnCount);
    int rowMeta = lua_gettop(L);
    lua_pushcfunction(L, cellByName);
    lua_setfield(L, rowMeta, "__index");
    lua_pushvalue(L, names);
    lua_setfield(L, rowMeta, "names");

    for (lua_Integer r = 0; r < rowCount; ++r) {
        lua_createtable(L, static_cast<int>(columnCount), 0);
        for (lua_Integer c = 0; c < columnCount; ++c) {
            odbc::CellView cell =
                rows.cell(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
            if (cell.isNull())
                continue;
            pushCell(L, cell);
            lua_rawseti(L, -2, c);
        }
        lua_pushvalue(L, rowMeta);
        lua_setmetatable(L, -2);
        lua_rawseti(L, result, r);
    }
    lua_settop(L, result);
    return 1;
}

int sql(lua_State* L) {
    auto* box = static_cast<SqlBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    int count = lua_gettop(L);
    for (int i = 2; i <= count; ++i) {
        int type = lua_type(L, i);
        if (type != LUA_TNIL && type != LUA_TNUMBER && type != LUA_TSTRING)
            luaL_argerror(L, i, "a parameter is nil, a number or text");
    }
    return guarded(L, [&](lua_State* L) {
        if (!box->state)
            throw std::runtime_error("sql: the extension is closed");
        std::vector<odbc::Value> parameters;
        for (int i = 2; i <= count; ++i) {
            if (lua_isnil(L, i)) {
                parameters.emplace_back(nullptr);
            } else if (lua_isinteger(L, i)) {
                parameters.emplace_back(static_cast<std::int64_t>(lua_tointeger(L, i)));
            } else if (lua_type(L, i) == LUA_TNUMBER) {
                parameters.emplace_back(static_cast<double>(lua_tonumber(L, i)));
            } else {
                std::size_t size = 0;
                const char* value = lua_tolstring(L, i, &size);
                parameters.emplace_back(std::string(value, size));
            }
        }
        try {
            const std::string sql(text, length);
            const bool read = odbc::isPlainRead(sql);
            odbc::Session::Use use =
                box->state->use(read ? odbc::Session::Intent::Read : odbc::Session::Intent::Any);
            const auto run = [&](odbc::Connection& connection) {
                odbc::Statement statement(connection);
                statement.executeDirect(sql, parameters);
                std::optional<odbc::ResultSet> rows;
                std::int64_t changed = 0;
                if (statement.hasResultSet())
                    rows = statement.fetchAll();
                else
                    changed = statement.affectedRows();
                return std::pair(std::move(rows), changed);
            };
            auto [rows, changed] = read ? use.read(run) : run(use.connection());
            if (!rows) {
                lua_pushinteger(L, changed);
                return 1;
            }
            if (protectedCall(L, pushResult, &*rows, 1) != LUA_OK)
                throw std::runtime_error(errorText(L, -1));
            return 1;
        } catch (const odbc::Error& e) {
            throw std::runtime_error(std::string("sql: ") + e.what());
        }
    });
}

struct Opening {
    std::unique_ptr<SqlState> state;
};

// Under protection: the box in the registry (collected with the state), sql as a global
// holding the box. The box takes the state last, when nothing more can fail.
int installSql(lua_State* L) {
    auto* opening = static_cast<Opening*>(lua_touserdata(L, 1));
    auto* box = static_cast<SqlBox*>(lua_newuserdatauv(L, sizeof(SqlBox), 0));
    box->state = nullptr;
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, collect);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &sqlKey);
    lua_pushcclosure(L, sql, 1);
    lua_setglobal(L, "sql");
    box->state = opening->state.release();
    return 0;
}

// Under protection: closes the connection now and leaves no finaliser of this library behind.
int uninstallSql(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &sqlKey);
    if (auto* box = static_cast<SqlBox*>(lua_touserdata(L, -1))) {
        std::unique_ptr<SqlState> state(box->state);
        box->state = nullptr;
        lua_pushnil(L);
        lua_setmetatable(L, -2);
    }
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &sqlKey);
    lua_pushnil(L);
    lua_setglobal(L, "sql");
    return 0;
}

} // namespace

int sqlInit(lua_State* L, const char* dataSource) {
    sqlClose(L);
    Opening opening;
    try {
        opening.state = std::make_unique<SqlState>();
        opening.state->dataSource = dataSource;
    } catch (...) {
        return 1;
    }
    if (protectedCall(L, installSql, &opening, 0) != LUA_OK) {
        lua_pop(L, 1);
        return 1;
    }
    return 0;
}

void sqlClose(lua_State* L) {
    if (protectedCall(L, uninstallSql, nullptr, 0) != LUA_OK)
        lua_pop(L, 1);
}

} // namespace zerva::ext
