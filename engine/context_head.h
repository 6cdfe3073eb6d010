#pragma once

// What the extensions library may see of an engine context. Both libraries are built together
// from this tree, so they agree on this layout; nothing else of the context crosses.

#include <lua.hpp>

#include <cstdint>

namespace zerva {

class Engine;

inline constexpr std::uint32_t contextMagic = 0x7a657276; // "zerv"

} // namespace zerva

struct zerva_context {
    std::uint32_t magic = zerva::contextMagic;
    lua_State* lua = nullptr;
    zerva::Engine* engine = nullptr; // owned: deleted by zerva_context_free
};

namespace zerva {

// The Lua state of a live context, or null for a null or freed one.
inline lua_State* luaOf(zerva_context* context) {
    return context && context->magic == contextMagic ? context->lua : nullptr;
}

} // namespace zerva
