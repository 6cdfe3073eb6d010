#pragma once

// The extensions of libzerva_extensions.so, each adding its functions to a context's Lua state
// and removing them again. Nothing an extension leaves behind after its close calls back into
// this library's code when the context is freed.

#include <lua.hpp>

namespace zerva::ext {

// Under protection: sets the named functions as globals, or with clear sets those names to
// nil. functions ends with a {nullptr, nullptr} entry. 0 when done.
int setGlobals(lua_State* L, const luaL_Reg* functions, bool clear);

int sqlInit(lua_State* L, const char* dataSource);
void sqlClose(lua_State* L);
int fileInit(lua_State* L);
void fileClose(lua_State* L);
int stringInit(lua_State* L);
void stringClose(lua_State* L);

} // namespace zerva::ext
