// The exported functions of libzerva.so. None lets an exception out: a failure is a null
// handle, a non-zero result or an error text.

#include "engine/engine.h"
#include "engine/value.h"

#include <memory>

using zerva::Engine;

namespace {

// Each exported function here that takes a context passes through this check and answers a null
// result with its own failure value.
Engine* engineOf(zerva_context* context) {
    return zerva::luaOf(context) ? context->engine : nullptr;
}

// Needs no allocation, so it can be returned even when a run ended in an exception for lack of
// memory.
const zerva_result notCompiled{ZERVA_NOT_COMPILED, nullptr};

} // namespace

extern "C" {

zerva_context* zerva_context_create(void) {
    try {
        auto context = std::make_unique<zerva_context>();
        auto engine = std::make_unique<Engine>();
        context->lua = engine->lua();
        // Ownership moves only after the last step that can throw; until then both smart pointers
        // clean up. context->lua is borrowed from the engine.
        context->engine = engine.release();
        return context.release();
    } catch (...) {
        return nullptr;
    }
}

void zerva_context_free(zerva_context* context) {
    if (!engineOf(context))
        return;
    // Locals are destroyed in reverse order: first the engine with its Lua state and adopted
    // values, then the context that pointed at it.
    std::unique_ptr<zerva_context> owned(context);
    std::unique_ptr<Engine> engine(context->engine);
    context->magic = 0;
}

void zerva_set_debug_callback(zerva_context* context, zerva_debug_callback callback) {
    if (Engine* engine = engineOf(context))
        engine->setDebugCallback(callback);
}

int zerva_compile_string(zerva_context* context, const char* text) {
    Engine* engine = engineOf(context);
    if (!engine)
        return 1;
    try {
        // Errors name the source "template", as in "template:3: ...".
        return engine->compile(text ? text : "", "template");
    } catch (...) {
        return 1;
    }
}

int zerva_compile_file(zerva_context* context, const char* path) {
    Engine* engine = engineOf(context);
    if (!engine || !path)
        return 1;
    try {
        return engine->compileFile(path);
    } catch (...) {
        return 1;
    }
}

// The text belongs to the engine and changes with the next compile or run, so a caller that needs
// it longer copies it.
const char* zerva_compile_error(zerva_context* context) {
    Engine* engine = engineOf(context);
    return engine ? engine->error().c_str() : "";
}

const struct zerva_result* zerva_interprete(zerva_context* context) {
    Engine* engine = engineOf(context);
    if (!engine)
        return &notCompiled;
    try {
        return engine->run();
    } catch (...) {
        return &notCompiled;
    }
}

int zerva_add_extension(zerva_context* context, const char* name, zerva_host_function function,
                        int arguments, int results) {
    Engine* engine = engineOf(context);
    if (!engine)
        return 1;
    try {
        return engine->addHostFunction(name, function, arguments, results);
    } catch (...) {
        return 1;
    }
}

const char* zerva_value_as_string(zerva_value* value) {
    return value ? zerva::valueText(*value) : nullptr;
}

double zerva_value_as_number(zerva_value* value) {
    return value ? zerva::valueNumber(*value) : 0;
}

// The caller owns the new value until it writes the handle into a slot, which passes it to the
// engine.
zerva_value* zerva_value_create_string(const char* text) {
    try {
        auto value = std::make_unique<zerva_value>();
        value->text = text ? text : "";
        return value.release();
    } catch (...) {
        return nullptr;
    }
}

// Only for values the caller still owns. One in a slot is deleted with its context, so freeing it
// here would delete it twice.
void zerva_value_free(zerva_value* value) {
    std::unique_ptr<zerva_value> owned(value);
}

zerva_value** zerva_variable_get_reference(zerva_context* context, const char* name) {
    Engine* engine = engineOf(context);
    if (!engine || !name)
        return nullptr;
    try {
        return engine->variable(name);
    } catch (...) {
        return nullptr;
    }
}

// Needs no context, because the slot leads back to its engine. The key's text is copied, so the
// caller keeps the key handle and frees it.
zerva_value** zerva_value_array_item_ref(zerva_value** slot, zerva_value* key) {
    if (!slot)
        return nullptr;
    try {
        return Engine::item(slot, key ? zerva::valueText(*key) : "");
    } catch (...) {
        return nullptr;
    }
}

} // extern "C"
