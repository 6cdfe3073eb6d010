#include "engine/builtins.h"

#include "engine/engine.h"
#include "engine/lua_support.h"
#include "engine/text_format.h"
#include "platform/html_text.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zerva {

namespace {

// print(...): to the host's debug callback, never to the process's output.
int print(lua_State* L) {
    int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            luaL_addchar(&buffer, '\t');
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    const char* text = lua_tostring(L, -1);
    auto* engine = static_cast<Engine*>(lua_touserdata(L, lua_upvalueindex(1)));
    return guarded(L, [&](lua_State*) {
        engine->debug(text);
        return 0;
    });
}

// load() of text only: compiled chunks could break the interpreter.
int loadText(lua_State* L) {
    bool withEnvironment = lua_gettop(L) >= 4;
    lua_settop(L, 4);
    int count = 4;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushliteral(L, "t");
    if (withEnvironment) {
        lua_pushvalue(L, 4);
        lua_call(L, 4, LUA_MULTRET);
    } else {
        lua_call(L, 3, LUA_MULTRET);
    }
    return lua_gettop(L) - count;
}

// number(x): the count of a list's items (query results count their rows, rows their cells),
// a number read from text (a decimal comma too), or nil when x holds none.
int number(lua_State* L) {
    switch (lua_type(L, 1)) {
    case LUA_TNONE:
    case LUA_TNIL:
        lua_pushinteger(L, 0);
        return 1;
    case LUA_TNUMBER:
        lua_settop(L, 1);
        return 1;
    case LUA_TTABLE: {
        if (luaL_getmetafield(L, 1, "__len") != LUA_TNIL) {
            lua_pop(L, 1);
            lua_len(L, 1);
            return 1;
        }
        lua_Integer count = 0;
        lua_pushnil(L);
        while (lua_next(L, 1)) {
            lua_pop(L, 1);
            ++count;
        }
        lua_pushinteger(L, count);
        return 1;
    }
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, 1, &length);
        return guarded(L, [&](lua_State* L) {
            ParsedNumber parsed;
            if (!parseNumber(std::string_view(text, length), parsed))
                lua_pushnil(L);
            else if (parsed.whole)
                lua_pushinteger(L, parsed.integer);
            else
                lua_pushnumber(L, parsed.real);
            return 1;
        });
    }
    default:
        lua_pushnil(L);
        return 1;
    }
}

std::string argumentError(int index, const std::string& problem) {
    return "bad argument #" + std::to_string(index) + " to 'format' (" + problem + ")";
}

// The whole number of an argument (a number, or text holding one).
std::int64_t integerArgument(lua_State* L, int index) {
    if (lua_isinteger(L, index))
        return lua_tointeger(L, index);
    double real = 0;
    if (lua_type(L, index) == LUA_TNUMBER) {
        real = lua_tonumber(L, index);
    } else if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        ParsedNumber parsed;
        if (!parseNumber(std::string_view(text, length), parsed))
            throw std::invalid_argument(argumentError(index, "number expected, got string"));
        if (parsed.whole)
            return parsed.integer;
        real = parsed.real;
    } else {
        throw std::invalid_argument(
            argumentError(index, std::string("number expected, got ") + luaL_typename(L, index)));
    }
    lua_Integer whole = 0;
    if (!lua_numbertointeger(real, &whole) || static_cast<double>(whole) != real)
        throw std::invalid_argument(argumentError(index, "number has no integer representation"));
    return whole;
}

std::string realConversion(lua_State* L, int index, const Conversion& conv) {
    std::string out;
    if (lua_isinteger(L, index) &&
        formatDecimal(conv, std::to_string(static_cast<long long>(lua_tointeger(L, index))), out))
        return out;
    if (lua_type(L, index) == LUA_TNUMBER)
        return formatReal(conv, lua_tonumber(L, index));
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        std::string_view view(text, length);
        // Decimals from the database are exact text: round them as written.
        if (formatDecimal(conv, view, out))
            return out;
        ParsedNumber parsed;
        if (parseNumber(view, parsed))
            return formatReal(conv, parsed.real);
        // A server's NaN or infinity in a decimal or floating column.
        double nonFinite = 0;
        if (parseNonFinite(view, nonFinite))
            return formatReal(conv, nonFinite);
        throw std::invalid_argument(argumentError(index, "number expected, got string"));
    }
    throw std::invalid_argument(
        argumentError(index, std::string("number expected, got ") + luaL_typename(L, index)));
}

// format(f, ...): printf conversions; the "'" flag gives the Polish display form.
int format(lua_State* L) {
    std::size_t formatLength = 0;
    const char* pattern = luaL_checklstring(L, 1, &formatLength);
    int count = lua_gettop(L);
    // Every argument's text form first, while no C++ object is alive: %s may run __tostring.
    luaL_checkstack(L, count, "too many arguments to 'format'");
    for (int i = 2; i <= count; ++i)
        luaL_tolstring(L, i, nullptr);
    return guarded(L, [&](lua_State* L) {
        std::string_view f(pattern, formatLength);
        std::string out;
        int index = 1;
        for (std::size_t pos = 0; pos < f.size();) {
            char c = f[pos++];
            if (c != '%') {
                out += c;
                continue;
            }
            if (pos < f.size() && f[pos] == '%') {
                out += '%';
                ++pos;
                continue;
            }
            Conversion conv;
            pos = parseConversion(f, pos, conv);
            if (++index > count)
                throw std::invalid_argument(argumentError(index, "no value"));
            if (conv.letter == 's') {
                std::size_t length = 0;
                const char* text = lua_tolstring(L, count + index - 1, &length);
                out += formatText(conv, std::string_view(text, length));
            } else if (takesInteger(conv.letter)) {
                out += formatInteger(conv, integerArgument(L, index));
            } else {
                out += realConversion(L, index, conv);
            }
        }
        lua_pushlstring(L, out.data(), out.size());
        return 1;
    });
}

// escape_html(x): the text of x safe inside HTML text and quoted attributes; nil gives "".
int escapeHtml(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushliteral(L, "");
        return 1;
    }
    std::size_t length = 0;
    const char* text = luaL_tolstring(L, 1, &length);
    return guarded(L, [&](lua_State* L) {
        const std::string out = tavelon::platform::escapeHtml(
            std::string_view(text, length), tavelon::platform::Apostrophes::Escaped);
        lua_pushlstring(L, out.data(), out.size());
        return 1;
    });
}

void setGlobal(lua_State* L, const char* name, lua_CFunction function, void* upvalue) {
    if (upvalue) {
        lua_pushlightuserdata(L, upvalue);
        lua_pushcclosure(L, function, 1);
    } else {
        lua_pushcfunction(L, function);
    }
    lua_setglobal(L, name);
}

// Keeps only the listed fields of a library table.
void keepOnly(lua_State* L, const char* library, std::initializer_list<const char*> names) {
    lua_getglobal(L, library);
    lua_createtable(L, 0, static_cast<int>(names.size()));
    for (const char* name : names) {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_pushvalue(L, -1);
    lua_setglobal(L, library);
    // The loaded-libraries table of the registry keeps the trimmed one too.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, library);
    lua_pop(L, 3);
}

} // namespace

int openLibraries(lua_State* L) {
    void* engine = lua_touserdata(L, 1);
    // No io, package (require, C modules), debug: scripts reach files and the database only
    // through the extensions.
    const luaL_Reg libraries[] = {
        {LUA_GNAME, luaopen_base},        {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},
        {LUA_UTF8LIBNAME, luaopen_utf8},  {LUA_COLIBNAME, luaopen_coroutine},
        {LUA_OSLIBNAME, luaopen_os},
    };
    for (const luaL_Reg& library : libraries) {
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
    // No running programs, leaving the process, touching files, the environment or the locale.
    keepOnly(L, LUA_OSLIBNAME, {"clock", "date", "difftime", "time"});
    for (const char* name : {"dofile", "loadfile"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_getglobal(L, "load");
    lua_pushcclosure(L, loadText, 1);
    lua_setglobal(L, "load");

    setGlobal(L, "print", print, engine);
    setGlobal(L, "number", number, nullptr);
    setGlobal(L, "format", format, nullptr);
    setGlobal(L, "escape_html", escapeHtml, nullptr);
    return 0;
}

} // namespace zerva
