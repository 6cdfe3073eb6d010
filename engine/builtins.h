#pragma once

// The Lua libraries a context starts with, without the ones that reach outside the process,
// and the engine's own functions: number, format, escape_html and print.

#include <lua.hpp>

namespace zerva {

// Under protection, with the Engine as the light-userdata argument.
int openLibraries(lua_State* L);

} // namespace zerva
