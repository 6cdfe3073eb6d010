#include "engine/lua_support.h"

namespace zerva {

void raiseAtCaller(lua_State* L) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    lua_error(L);
    std::terminate(); // lua_error does not return
}

int protectedCall(lua_State* L, lua_CFunction fn, void* data, int results) {
    // Neither push allocates: a light C function and a light userdata are plain values.
    lua_pushcfunction(L, fn);
    lua_pushlightuserdata(L, data);
    return lua_pcall(L, 1, results, 0);
}

std::string errorText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

} // namespace zerva
