#pragma once

// One engine context: its Lua state, the compiled template, the variables' slots and the
// result of the last run.

#include "engine/context_head.h"
#include "engine/template.h"
#include "engine/value.h"
#include "engine/zerva.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zerva {

struct SlotNode;

// The place the host writes a value handle into. Standard layout with the handle first, so a
// zerva_value** from the host leads back to its Slot and so to the context.
struct Slot {
    zerva_value* value = nullptr;
    SlotNode* node = nullptr;
};

// A slot with the items that make its variable an array (keyed by text).
struct SlotNode {
    explicit SlotNode(Engine& owner)
        : engine(owner) {
        slot.node = this;
    }
    SlotNode(const SlotNode&) = delete;
    SlotNode& operator=(const SlotNode&) = delete;

    Slot slot;
    Engine& engine;
    std::map<std::string, std::unique_ptr<SlotNode>, std::less<>> items;
};

class Engine {
public:
    Engine();
    ~Engine();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    lua_State* lua() const { return lua_.get(); }

    // 0 when compiled; the error names the source and the line.
    int compile(std::string_view text, const std::string& sourceName);
    int compileFile(const std::string& path);
    // The last compilation or run-time error, "" when none.
    const std::string& error() const { return error_; }

    const zerva_result* run();

    int addHostFunction(const char* name, zerva_host_function function, int arguments, int results);

    void setDebugCallback(zerva_debug_callback callback) { debug_ = callback; }
    void debug(const std::string& message) const;

    zerva_value** variable(std::string_view name);
    // The item slot under the key of the array in the slot; null for a slot not ours.
    static zerva_value** item(zerva_value** slot, std::string_view key);

    void appendOutput(std::string_view text) { output_.append(text); }

private:
    struct LuaClose {
        void operator()(lua_State* L) const { lua_close(L); }
    };

    bool loads(const std::string& code);
    BlockKind classify(std::string_view code);
    // Takes over the value a slot holds: the host gave it to the context.
    void adopt(const Slot& slot);
    void adoptAll(const SlotNode& node);
    void failRun(const std::string& message);
    static int runChunk(lua_State* L);
    static void pushNode(lua_State* L, const SlotNode& node);

    std::unique_ptr<lua_State, LuaClose> lua_;
    std::map<std::string, std::unique_ptr<SlotNode>, std::less<>> variables_;
    std::unordered_set<zerva_value*> owned_;
    bool compiled_ = false;
    std::string error_;
    std::string output_;
    std::string resultText_;
    zerva_result result_{ZERVA_NOT_COMPILED, nullptr};
    zerva_debug_callback debug_ = nullptr;
};

} // namespace zerva
