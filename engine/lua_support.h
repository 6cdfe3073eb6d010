#pragma once

// Helpers for Lua C functions written in C++, shared by the engine and its extensions.
//
// Lua raises errors with longjmp, which skips C++ destructors. So a C function first does its
// Lua work that may raise (argument checks, conversions through metamethods) while no C++
// object is alive, then does its C++ work inside guarded(), which turns a C++ exception into a
// Lua error carrying the script's line only after every C++ object of the body is gone. Only a
// Lua memory error inside a body can still skip its destructors. Work that builds many Lua
// objects from C++ data goes through protectedCall(), which stops any Lua error at its edge.

#include <lua.hpp>

#include <exception>
#include <string>

namespace zerva {

// Raises the message on top of the stack as an error of the script line that called the
// running C function ("template:12: ...").
[[noreturn]] void raiseAtCaller(lua_State* L);

template <typename Body>
int guarded(lua_State* L, Body&& body) {
    bool failed = false;
    int results = 0;
    try {
        results = body(L);
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        failed = true;
    } catch (...) {
        lua_pushliteral(L, "unexpected failure");
        failed = true;
    }
    if (failed)
        raiseAtCaller(L);
    return results;
}

// Calls fn with `data` as its only argument (a light userdata) under lua_pcall. Returns the
// Lua status; on failure the error message is on top of the stack.
int protectedCall(lua_State* L, lua_CFunction fn, void* data, int results);

// The error object on top of the stack as text (for errors raised with a non-text value).
std::string errorText(lua_State* L, int index);

} // namespace zerva
