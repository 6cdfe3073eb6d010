#pragma once

// The engine "zerva" as a host uses it: both libraries loaded by path, the functions a caller
// needs bound by name in the caller's order, and one context whose extensions are closed and
// which is freed however the caller leaves. No toolkit: the program and the dialog library
// both use it, and each tells its user about failures in its own words.

#include "engine/zerva.h"
#include "platform/dynamic_library.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerva::host {

// Every function of both libraries; those a caller did not ask for stay null.
struct Functions {
    decltype(&::zerva_context_create) context_create = nullptr;
    decltype(&::zerva_context_free) context_free = nullptr;
    decltype(&::zerva_set_debug_callback) set_debug_callback = nullptr;
    decltype(&::zerva_compile_string) compile_string = nullptr;
    decltype(&::zerva_compile_file) compile_file = nullptr;
    decltype(&::zerva_compile_error) compile_error = nullptr;
    decltype(&::zerva_interprete) interprete = nullptr;
    decltype(&::zerva_add_extension) add_extension = nullptr;
    decltype(&::zerva_value_as_string) value_as_string = nullptr;
    decltype(&::zerva_value_as_number) value_as_number = nullptr;
    decltype(&::zerva_value_create_string) value_create_string = nullptr;
    decltype(&::zerva_value_free) value_free = nullptr;
    decltype(&::zerva_variable_get_reference) variable_get_reference = nullptr;
    decltype(&::zerva_value_array_item_ref) value_array_item_ref = nullptr;

    decltype(&::zerva_ext_all_init) ext_all_init = nullptr;
    decltype(&::zerva_ext_all_close) ext_all_close = nullptr;
    decltype(&::zerva_ext_sql_init) ext_sql_init = nullptr;
    decltype(&::zerva_ext_sql_close) ext_sql_close = nullptr;
    decltype(&::zerva_ext_file_init) ext_file_init = nullptr;
    decltype(&::zerva_ext_file_close) ext_file_close = nullptr;
    decltype(&::zerva_ext_string_init) ext_string_init = nullptr;
    decltype(&::zerva_ext_string_close) ext_string_close = nullptr;
};

// One function of either library, named after its member in Functions.
enum class Name {
    context_create,
    context_free,
    set_debug_callback,
    compile_string,
    compile_file,
    compile_error,
    interprete,
    add_extension,
    value_as_string,
    value_as_number,
    value_create_string,
    value_free,
    variable_get_reference,
    value_array_item_ref,
    ext_all_init,
    ext_all_close,
    ext_sql_init,
    ext_sql_close,
    ext_file_init,
    ext_file_close,
    ext_string_init,
    ext_string_close,
};

// The exported name of a function ("zerva_context_create").
const char* exportedName(Name name);

// The libraries as they lie in the program folder.
inline constexpr const char* engineFileName = "libzerva.so";
inline constexpr const char* extensionsFileName = "libzerva_extensions.so";

enum class LoadResult { loaded, engineMissing, extensionsMissing, functionMissing };

// Both libraries with the functions a caller binds; unloaded with their owner.
class Libraries {
public:
    Libraries() = default;
    ~Libraries();
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;

    // Loads the engine, then the extensions, then binds the names in the order given, stopping
    // at the first that is missing. On any failure nothing stays loaded.
    LoadResult load(const std::filesystem::path& engine, const std::filesystem::path& extensions,
                    std::initializer_list<Name> names);
    // Both libraries from one folder under their usual file names.
    LoadResult loadFrom(const std::filesystem::path& folder, std::initializer_list<Name> names);
    void unload();
    bool loaded() const { return engine_.loaded(); }

    const Functions& functions() const { return functions_; }
    const Functions* operator->() const { return &functions_; }

private:
    tavelon::platform::DynamicLibrary engine_;
    tavelon::platform::DynamicLibrary extensions_;
    Functions functions_;
};

struct RunResult {
    int status = ZERVA_NOT_COMPILED;
    std::optional<std::string> text; // nothing for a null text
    std::string error;               // the engine's error text, "" when none
    bool ok() const { return status == ZERVA_OK; }
};

// One engine context: the extensions opened through it are closed, in the reverse order, and
// the context freed when it goes. The functions it calls must have been bound.
class Context {
public:
    explicit Context(const Functions& functions);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    zerva_context* get() const { return context_; }

    void addHostFunction(const char* name, zerva_host_function function);
    // Their results are not examined: a data source that cannot be reached fails at the first
    // statement, with the line that ran it.
    void openAllExtensions(const std::string& dataSource);
    void openSqlExtension(const std::string& dataSource);
    void openFileExtension();
    void openStringExtension();

    // Stores a text into the variable, or into its item under the key; a later store
    // replaces an earlier one.
    void set(const std::string& variable, const std::string& value);
    void set(const std::string& variable, const std::string& key, const std::string& value);

    // Nothing when compiled, else the engine's error text.
    std::optional<std::string> compileString(const std::string& text);
    std::optional<std::string> compileFile(const std::filesystem::path& path);
    RunResult run();
    // The same, the result's text handed to write in blocks from where the engine holds it,
    // never copied whole; the result's own text is then nothing.
    RunResult run(const std::function<void(std::string_view)>& write);

private:
    std::string errorText() const;

    const Functions& f_;
    zerva_context* context_;
    std::vector<std::function<void()>> closes_;
};

} // namespace zerva::host
