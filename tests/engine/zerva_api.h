#pragma once

// The engine libraries as a host sees them: loaded from the build by path, every function bound
// by name with its type taken from zerva.h.

#include "engine/zerva.h"
#include "platform/dynamic_library.h"

#include <optional>
#include <string>

namespace tavelon::test {

struct ZervaApi {
    ZervaApi();

    platform::DynamicLibrary engine;
    platform::DynamicLibrary extensions;

    decltype(&::zerva_context_create) context_create;
    decltype(&::zerva_context_free) context_free;
    decltype(&::zerva_set_debug_callback) set_debug_callback;
    decltype(&::zerva_compile_string) compile_string;
    decltype(&::zerva_compile_file) compile_file;
    decltype(&::zerva_compile_error) compile_error;
    decltype(&::zerva_interprete) interprete;
    decltype(&::zerva_add_extension) add_extension;
    decltype(&::zerva_value_as_string) value_as_string;
    decltype(&::zerva_value_as_number) value_as_number;
    decltype(&::zerva_value_create_string) value_create_string;
    decltype(&::zerva_value_free) value_free;
    decltype(&::zerva_variable_get_reference) variable_get_reference;
    decltype(&::zerva_value_array_item_ref) value_array_item_ref;

    decltype(&::zerva_ext_all_init) ext_all_init;
    decltype(&::zerva_ext_all_close) ext_all_close;
    decltype(&::zerva_ext_sql_init) ext_sql_init;
    decltype(&::zerva_ext_sql_close) ext_sql_close;
    decltype(&::zerva_ext_file_init) ext_file_init;
    decltype(&::zerva_ext_file_close) ext_file_close;
    decltype(&::zerva_ext_string_init) ext_string_init;
    decltype(&::zerva_ext_string_close) ext_string_close;
};

struct RunResult {
    int status = -1;
    std::optional<std::string> text; // nothing for a null text
    std::string error;
};

// One context for one test, freed with it.
class ZervaContext {
public:
    explicit ZervaContext(const ZervaApi& api);
    ~ZervaContext();

    ZervaContext(const ZervaContext&) = delete;
    ZervaContext& operator=(const ZervaContext&) = delete;

    zerva_context* get() const { return context_; }

    // Stores a text into the variable, or into its item under the key, as the binders do.
    void set(const std::string& variable, const std::string& value);
    void set(const std::string& variable, const std::string& key, const std::string& value);

    // Compiles the template: empty when it compiled, else the engine's error text.
    std::optional<std::string> compile(const std::string& text);
    RunResult run();
    // Compiles and runs; a compilation error fails the test.
    RunResult render(const std::string& text);

private:
    const ZervaApi& api_;
    zerva_context* context_;
};

} // namespace tavelon::test
