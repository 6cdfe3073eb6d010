// A stand-in for both engine libraries, to see what a host does with them. A script "null"
// gives a null output text, "fail" a run-time error after "half", a script starting with "!"
// does not compile; any other outputs the variables the host set, in name order, as
// "name=value;" and "name[key]=value;". Built once with every function and once without
// zerva_value_free.

#include "engine/zerva.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>

struct zerva_value {
    std::string text;
    std::map<std::string, zerva_value*> items;
    bool array = false;
};

struct zerva_context {
    std::map<std::string, zerva_value*> variables;
    std::string script;
    std::string error;
    std::string output;
    zerva_result result{ZERVA_NOT_COMPILED, nullptr};
    // Every value the host stored in a slot, freed with the context (as the engine does).
    std::set<zerva_value*> owned;
};

namespace {

void adopt(std::set<zerva_value*>& owned, zerva_value* value) {
    if (!value)
        return;
    owned.insert(value);
    for (const auto& [key, item] : value->items)
        adopt(owned, item);
}

// Takes over what the slots hold now: a value a later store replaces stays the context's.
void adoptAll(zerva_context* context) {
    for (const auto& [name, value] : context->variables)
        adopt(context->owned, value);
}

} // namespace

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

STUB_EXPORT zerva_context* zerva_context_create(void) {
    return new zerva_context;
}

STUB_EXPORT void zerva_context_free(zerva_context* context) {
    if (!context)
        return;
    adoptAll(context);
    for (zerva_value* value : context->owned)
        delete value;
    delete context;
}

STUB_EXPORT void zerva_set_debug_callback(zerva_context*, zerva_debug_callback) {}

STUB_EXPORT int zerva_compile_string(zerva_context* context, const char* text) {
    const std::string script = text ? text : "";
    if (!script.empty() && script[0] == '!') {
        context->error = "stub:1: refused";
        return 1;
    }
    context->script = script;
    return 0;
}

STUB_EXPORT int zerva_compile_file(zerva_context* context, const char* path) {
    return zerva_compile_string(context, path);
}

STUB_EXPORT const char* zerva_compile_error(zerva_context* context) {
    return context->error.c_str();
}

STUB_EXPORT const zerva_result* zerva_interprete(zerva_context* context) {
    adoptAll(context);
    if (context->script == "null") {
        context->result = {ZERVA_OK, nullptr};
        return &context->result;
    }
    if (context->script == "fail") {
        context->error = "stub:1: failed";
        context->output = "half";
        context->result = {ZERVA_RUNTIME_ERROR, context->output.c_str()};
        return &context->result;
    }
    context->output.clear();
    for (const auto& [name, value] : context->variables) {
        if (!value)
            continue;
        if (!value->array) {
            context->output += name + "=" + value->text + ";";
            continue;
        }
        for (const auto& [key, item] : value->items)
            context->output += name + "[" + key + "]=" + (item ? item->text : "") + ";";
    }
    context->result = {ZERVA_OK, context->output.c_str()};
    return &context->result;
}

STUB_EXPORT int zerva_add_extension(zerva_context*, const char*, zerva_host_function, int, int) {
    return 0;
}

STUB_EXPORT const char* zerva_value_as_string(zerva_value* value) {
    return value ? value->text.c_str() : nullptr;
}

STUB_EXPORT double zerva_value_as_number(zerva_value* value) {
    return value ? std::strtod(value->text.c_str(), nullptr) : 0;
}

STUB_EXPORT zerva_value* zerva_value_create_string(const char* text) {
    auto* value = new zerva_value;
    value->text = text ? text : "";
    return value;
}

#ifndef STUB_WITHOUT_VALUE_FREE
STUB_EXPORT void zerva_value_free(zerva_value* value) {
    delete value;
}
#endif

STUB_EXPORT zerva_value** zerva_variable_get_reference(zerva_context* context, const char* name) {
    adoptAll(context);
    return &context->variables[name];
}

STUB_EXPORT zerva_value** zerva_value_array_item_ref(zerva_value** slot, zerva_value* key) {
    if (!*slot) {
        *slot = new zerva_value;
        (*slot)->array = true;
    }
    return &(*slot)->items[key ? key->text : ""];
}

STUB_EXPORT int zerva_ext_all_init(zerva_context*, const char*, const char*, const char*) {
    return 0;
}
STUB_EXPORT void zerva_ext_all_close(zerva_context*) {}
STUB_EXPORT int zerva_ext_sql_init(zerva_context*, const char*, const char*, const char*) {
    return 0;
}
STUB_EXPORT void zerva_ext_sql_close(zerva_context*) {}
STUB_EXPORT int zerva_ext_file_init(zerva_context*) {
    return 0;
}
STUB_EXPORT void zerva_ext_file_close(zerva_context*) {}
STUB_EXPORT int zerva_ext_string_init(zerva_context*) {
    return 0;
}
STUB_EXPORT void zerva_ext_string_close(zerva_context*) {}
