// The exported functions of libzerva_extensions.so.

#include "engine/context_head.h"
#include "engine/extensions.h"
#include "engine/lua_support.h"
#include "engine/zerva.h"

namespace zerva::ext {

namespace {

// Packs the arguments of setGlobals into the single pointer a protected call passes on.
struct GlobalList {
    const luaL_Reg* functions;
    bool clear;
};

int applyGlobals(lua_State* L) {
    const auto* list = static_cast<const GlobalList*>(lua_touserdata(L, 1));
    lua_pushglobaltable(L);
    // The list ends at the entry with a null name. When clearing, only the names are used, and
    // setting nil removes the global.
    for (const luaL_Reg* f = list->functions; f->name; ++f) {
        if (list->clear)
            lua_pushnil(L);
        else
            lua_pushcfunction(L, f->func);
        lua_setfield(L, -2, f->name);
    }
    return 0;
}

} // namespace

// Stops at the first error without undoing the globals already changed, and drops the Lua message,
// so the caller learns only 0 or 1.
int setGlobals(lua_State* L, const luaL_Reg* functions, bool clear) {
    GlobalList list{functions, clear};
    if (protectedCall(L, applyGlobals, &list, 0) != LUA_OK) {
        lua_pop(L, 1);
        return 1;
    }
    return 0;
}

} // namespace zerva::ext

using zerva::luaOf;

extern "C" {

// The last two parameters are accepted but not read.
int zerva_ext_sql_init(zerva_context* context, const char* data_source, const char*, const char*) {
    lua_State* L = luaOf(context);
    return L ? zerva::ext::sqlInit(L, data_source ? data_source : "") : 1;
}

void zerva_ext_sql_close(zerva_context* context) {
    if (lua_State* L = luaOf(context))
        zerva::ext::sqlClose(L);
}

int zerva_ext_file_init(zerva_context* context) {
    lua_State* L = luaOf(context);
    return L ? zerva::ext::fileInit(L) : 1;
}

void zerva_ext_file_close(zerva_context* context) {
    if (lua_State* L = luaOf(context))
        zerva::ext::fileClose(L);
}

int zerva_ext_string_init(zerva_context* context) {
    lua_State* L = luaOf(context);
    return L ? zerva::ext::stringInit(L) : 1;
}

void zerva_ext_string_close(zerva_context* context) {
    if (lua_State* L = luaOf(context))
        zerva::ext::stringClose(L);
}

// Returns how many of the three failed, 0 to 3. One failure stops nothing: if only sql fails, the
// result is 1 and file and string stay installed. A null context gives 3.
int zerva_ext_all_init(zerva_context* context, const char* data_source, const char* unused1,
                       const char* unused2) {
    int failures = zerva_ext_sql_init(context, data_source, unused1, unused2) != 0;
    failures += zerva_ext_file_init(context) != 0;
    failures += zerva_ext_string_init(context) != 0;
    return failures;
}

// Closes in the reverse order of zerva_ext_all_init, and calls all three whatever the init
// returned.
void zerva_ext_all_close(zerva_context* context) {
    zerva_ext_string_close(context);
    zerva_ext_file_close(context);
    zerva_ext_sql_close(context);
}

} // extern "C"
