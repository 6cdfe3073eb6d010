/*
 * Turns template text into a Lua chunk, runs it with the host's variables and hands back text.
 * compile translates and loads the text, then parks the chunk in the Lua registry; run copies the
 * variables' slots into Lua globals, calls the chunk and takes either what it returned or the
 * output it collected. A run needs an earlier compile that succeeded. The host writes handles
 * straight into the slots, so the engine gathers them at its next chance and deletes them only
 * with itself.
 */
#include "engine/engine.h"

#include "engine/builtins.h"
#include "engine/lua_support.h"
#include "engine/template.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <type_traits>

namespace zerva {

// item() casts a zerva_value** back to a Slot*, which holds only while the handle is the first
// member at offset 0.
static_assert(std::is_standard_layout_v<Slot> && offsetof(Slot, value) == 0,
              "a zerva_value** must point at the start of its Slot");

namespace {

// Registry key of the compiled chunk.
const char chunkKey = 0;

// Called through lua_pcall because growing the registry can raise a memory error. The address of
// chunkKey is the key, so a new chunk replaces the earlier one.
int storeChunk(lua_State* L) {
    lua_rawsetp(L, LUA_REGISTRYINDEX, &chunkKey);
    return 0;
}

// The output function the chunk receives: appends its argument's text; nil outputs nothing.
int output(lua_State* L) {
    if (lua_isnoneornil(L, 1))
        return 0;
    std::size_t length = 0;
    // The converted text stays on the Lua stack until this function returns, which keeps the view
    // below valid. Only nil is silent: false outputs "false".
    const char* text = luaL_tolstring(L, 1, &length);
    auto* engine = static_cast<Engine*>(lua_touserdata(L, lua_upvalueindex(1)));
    return guarded(L, [&](lua_State*) {
        engine->appendOutput(std::string_view(text, length));
        return 0;
    });
}

struct HostRegistration {
    const char* name;
    zerva_host_function function;
};

// Lua calls this for each registered host function, whose pointer sits in upvalue 1. Arguments
// after the first are ignored, and a missing one reaches the host as Nil.
int callHost(lua_State* L) {
    auto function = reinterpret_cast<zerva_host_function>(lua_touserdata(L, lua_upvalueindex(1)));
    int type = lua_type(L, 1);
    lua_Number number = 0;
    const char* text = nullptr;
    std::size_t length = 0;
    if (type == LUA_TNUMBER)
        number = lua_tonumber(L, 1);
    else if (type != LUA_TNONE && type != LUA_TNIL)
        text = luaL_tolstring(L, 1, &length);
    return guarded(L, [&](lua_State* L) {
        zerva_value argument;
        if (type == LUA_TNUMBER) {
            argument.kind = zerva_value::Kind::Number;
            argument.number = number;
        } else if (text) {
            // Sets no kind, so it relies on the one a new zerva_value starts with. A boolean
            // arrives here too, as "true" or "false".
            argument.text.assign(text, length);
        } else {
            argument.kind = zerva_value::Kind::Nil;
        }
        // The returned value is deleted here, so the host must return a fresh one or null, never
        // its argument, which lives on this stack, nor a handle it has put in a slot.
        std::unique_ptr<zerva_value> result(function(&argument));
        if (!result || result->kind == zerva_value::Kind::Nil)
            lua_pushnil(L);
        else if (result->kind == zerva_value::Kind::Number)
            lua_pushnumber(L, result->number);
        else
            lua_pushlstring(L, result->text.data(), result->text.size());
        return 1;
    });
}

int registerHost(lua_State* L) {
    auto* host = static_cast<HostRegistration*>(lua_touserdata(L, 1));
    lua_pushglobaltable(L);
    lua_pushstring(L, host->name);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(host->function));
    lua_pushcclosure(L, callHost, 1);
    lua_rawset(L, -3);
    return 0;
}

} // namespace

// lua_ owns the state before the libraries are opened, so a throw from here still closes it.
Engine::Engine()
    : lua_(luaL_newstate()) {
    if (!lua_)
        throw std::bad_alloc();
    if (protectedCall(lua(), openLibraries, this, 0) != LUA_OK)
        throw std::runtime_error(errorText(lua(), -1));
}

Engine::~Engine() {
    // The Lua state goes first: nothing in it points at the values.
    lua_.reset();
    // Collects handles written since the last run. owned_ is a set, so a handle found in two slots
    // is deleted once.
    for (const auto& [name, node] : variables_)
        adoptAll(*node);
    for (zerva_value* value : owned_)
        delete value;
}

void Engine::debug(const std::string& message) const {
    if (debug_)
        debug_(message.c_str());
}

// Compiles the code without running it. Mode "t" accepts source text only, and success or failure
// leaves exactly one value to pop.
bool Engine::loads(const std::string& code) {
    // Loading is protected by Lua itself; it leaves the function or the message.
    int status = luaL_loadbufferx(lua(), code.data(), code.size(), "=probe", "t");
    lua_pop(lua(), 1);
    return status == LUA_OK;
}

BlockKind Engine::classify(std::string_view code) {
    if (loads("return " + std::string(code)))
        return BlockKind::Expression;
    // Complete on its own, yet nothing may follow it: it ends in a "return".
    std::string statements(code);
    // "return x" fails the expression probe as "return return x", loads alone, but not with a
    // statement after it, so it is Final. "if a then" loads in no probe and counts as Statements.
    // The newline keeps a trailing "--" comment from swallowing the added statement.
    if (loads(statements) && !loads(statements + "\nlocal _ = 0"))
        return BlockKind::Final;
    return BlockKind::Statements;
}

int Engine::compile(std::string_view text, const std::string& sourceName) {
    // Cleared first, so a failed compile leaves nothing to run although the earlier chunk is still
    // in the registry.
    compiled_ = false;
    error_.clear();
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::string source;
    try {
        source = translateTemplate(text, [this](std::string_view code) { return classify(code); });
    } catch (const TemplateError& e) {
        error_ = sourceName + ":" + std::to_string(e.line()) + ": " + e.what();
        debug(error_);
        return 1;
    }
    // Lua cuts a source name after 59 bytes; a long path keeps its end, where the file is named.
    std::string chunkName = sourceName.size() <= 59
                                ? "=" + sourceName
                                : "=..." + sourceName.substr(sourceName.size() - 56);
    lua_State* L = lua();
    if (luaL_loadbufferx(L, source.data(), source.size(), chunkName.c_str(), "t") != LUA_OK) {
        error_ = errorText(L, -1);
        lua_pop(L, 1);
        debug(error_);
        return 1;
    }
    lua_pushcfunction(L, storeChunk);
    // Moves storeChunk beneath the loaded chunk, which thereby becomes its one argument.
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        error_ = errorText(L, -1);
        lua_pop(L, 1);
        return 1;
    }
    compiled_ = true;
    return 0;
}

int Engine::compileFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // This failure never reaches compile, so the earlier template has to be disabled here as
        // well.
        compiled_ = false;
        error_ = path + ": cannot open: " + std::strerror(errno);
        debug(error_);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return compile(text.str(), path);
}

// Adopting a handle again changes nothing. Once adopted it lives until the engine is destroyed,
// even when the host overwrites the slot.
void Engine::adopt(const Slot& slot) {
    if (slot.value)
        owned_.insert(slot.value);
}

void Engine::adoptAll(const SlotNode& node) {
    adopt(node.slot);
    for (const auto& [key, item] : node.items)
        adoptAll(*item);
}

zerva_value** Engine::variable(std::string_view name) {
    auto it = variables_.find(name);
    if (it == variables_.end())
        it = variables_.emplace(std::string(name), std::make_unique<SlotNode>(*this)).first;
    // The host may overwrite the slot through the returned address, so the present handle is taken
    // over first. The address stays good for the engine's life: nodes are held by pointer and
    // never erased.
    adopt(it->second->slot);
    return &it->second->slot.value;
}

zerva_value** Engine::item(zerva_value** slotPointer, std::string_view key) {
    auto* slot = reinterpret_cast<Slot*>(slotPointer);
    SlotNode* node = slot->node;
    // A slot of this engine leads through its node back to itself.
    if (!node || &node->slot != slot)
        return nullptr;
    Engine& engine = node->engine;
    engine.adopt(node->slot);
    auto it = node->items.find(key);
    // Asking for an item creates it, and from then on pushNode treats the variable as an array and
    // ignores the slot's own value.
    if (it == node->items.end())
        it = node->items.emplace(std::string(key), std::make_unique<SlotNode>(engine)).first;
    engine.adopt(it->second->slot);
    return &it->second->slot.value;
}

int Engine::addHostFunction(const char* name, zerva_host_function function, int arguments,
                            int results) {
    if (!name || !*name || !function || arguments != 1 || results != 1)
        return 1;
    HostRegistration host{name, function};
    // Registering a name again replaces the global. host need only outlive this call, since
    // registerHost copies the pointer into the closure.
    if (protectedCall(lua(), registerHost, &host, 0) != LUA_OK) {
        lua_pop(lua(), 1);
        return 1;
    }
    return 0;
}

// A variable's value as Lua sees it: an array as a table keyed by text, else its text.
void Engine::pushNode(lua_State* L, const SlotNode& node) {
    if (!node.items.empty()) {
        lua_createtable(L, 0, static_cast<int>(node.items.size()));
        // Keys stay text: an item under "1" is t["1"] in the template, while t[1] is nil. An item
        // whose slot is empty adds no entry.
        for (const auto& [key, item] : node.items) {
            lua_pushlstring(L, key.data(), key.size());
            pushNode(L, *item);
            lua_rawset(L, -3);
        }
        return;
    }
    const zerva_value* value = node.slot.value;
    if (!value || value->kind == zerva_value::Kind::Nil)
        lua_pushnil(L);
    else if (value->kind == zerva_value::Kind::Number)
        lua_pushnumber(L, value->number);
    else
        lua_pushlstring(L, value->text.data(), value->text.size());
}

// Under protection: sets the variables, runs the chunk and leaves what it returned as text
// (nothing when it returned nothing, nil for nil).
int Engine::runChunk(lua_State* L) {
    auto* engine = static_cast<Engine*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_pushglobaltable(L);
    // Done at each run, so changed values are seen and an emptied slot sets its global back to
    // nil. A variable also hides a library or host function of the same name.
    for (const auto& [name, node] : engine->variables_) {
        lua_pushlstring(L, name.data(), name.size());
        pushNode(L, *node);
        lua_rawset(L, 1);
    }
    lua_settop(L, 0);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &chunkKey);
    lua_pushlightuserdata(L, engine);
    lua_pushcclosure(L, output, 1);
    lua_call(L, 1, LUA_MULTRET);
    if (lua_gettop(L) == 0)
        return 0;
    // Only the first returned value counts. luaL_tolstring pushes its text above it, and returning
    // 1 hands over that top value.
    lua_settop(L, 1);
    if (!lua_isnil(L, 1))
        luaL_tolstring(L, 1, nullptr);
    return 1;
}

// Output written before the error is still delivered as the result's text; the message goes to
// error().
void Engine::failRun(const std::string& message) {
    error_ = message;
    debug(error_);
    result_.status = ZERVA_RUNTIME_ERROR;
    result_.text = output_.empty() ? nullptr : output_.c_str();
}

// The result and its text belong to the engine and hold until the next run or its destruction.
const zerva_result* Engine::run() {
    output_.clear();
    resultText_.clear();
    error_.clear();
    if (!compiled_) {
        error_ = "nothing is compiled";
        result_ = {ZERVA_NOT_COMPILED, nullptr};
        return &result_;
    }
    for (const auto& [name, node] : variables_)
        adoptAll(*node);
    lua_State* L = lua();
    // With LUA_MULTRET the height above top tells whether the chunk returned anything.
    int top = lua_gettop(L);
    int status = protectedCall(L, runChunk, this, LUA_MULTRET);
    if (status != LUA_OK) {
        failRun(errorText(L, -1));
    } else if (lua_gettop(L) > top) {
        // "return x": x is the whole result.
        if (lua_type(L, top + 1) == LUA_TSTRING) {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, top + 1, &length);
            resultText_.assign(text, length);
        }
        // A returned nil leaves resultText_ empty, so the text is null and collected output is not
        // used in its place.
        result_ = {ZERVA_OK, resultText_.empty() ? nullptr : resultText_.c_str()};
    } else {
        result_ = {ZERVA_OK, output_.empty() ? nullptr : output_.c_str()};
    }
    lua_settop(L, top);
    return &result_;
}

} // namespace zerva
