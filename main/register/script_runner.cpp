#include "script_runner.h"

#include "engine/zerva.h"
#include "platform/dynamic_library.h"
#include "platform/prompter.h"

namespace tavelon::assets {

namespace {

void tell(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Information, "Tavelon", text);
}

// The eleven functions the runner uses.
struct ZervaFunctions {
    decltype(&zerva_context_create) contextCreate = nullptr;
    decltype(&zerva_context_free) contextFree = nullptr;
    decltype(&zerva_compile_file) compileFile = nullptr;
    decltype(&zerva_compile_error) compileError = nullptr;
    decltype(&zerva_interprete) interprete = nullptr;
    decltype(&zerva_ext_all_init) extAllInit = nullptr;
    decltype(&zerva_ext_all_close) extAllClose = nullptr;
    decltype(&zerva_value_create_string) valueCreateString = nullptr;
    decltype(&zerva_value_free) valueFree = nullptr;
    decltype(&zerva_variable_get_reference) variableGetReference = nullptr;
    decltype(&zerva_value_array_item_ref) valueArrayItemRef = nullptr;
};

template <typename F>
bool bind(const platform::DynamicLibrary& library, const char* name, F& function) {
    function = reinterpret_cast<F>(library.findSymbol(name));
    return function != nullptr;
}

// Binds in the engine's order; stops at the first one missing.
bool bindAll(const platform::DynamicLibrary& engine, const platform::DynamicLibrary& extensions,
             ZervaFunctions& f) {
    return bind(engine, "zerva_context_create", f.contextCreate) &&
           bind(engine, "zerva_context_free", f.contextFree) &&
           bind(engine, "zerva_compile_file", f.compileFile) &&
           bind(engine, "zerva_compile_error", f.compileError) &&
           bind(engine, "zerva_interprete", f.interprete) &&
           bind(extensions, "zerva_ext_all_init", f.extAllInit) &&
           bind(extensions, "zerva_ext_all_close", f.extAllClose) &&
           bind(engine, "zerva_value_create_string", f.valueCreateString) &&
           bind(engine, "zerva_value_free", f.valueFree) &&
           bind(engine, "zerva_variable_get_reference", f.variableGetReference) &&
           bind(engine, "zerva_value_array_item_ref", f.valueArrayItemRef);
}

// A context with its extensions, closed and freed when the run ends however it ends.
class ZervaRun {
public:
    explicit ZervaRun(const ZervaFunctions& f)
        : f_(f)
        , context_(f.contextCreate()) {
        f_.extAllInit(context_, kZervaDataSource, "", "");
    }
    ~ZervaRun() {
        f_.extAllClose(context_);
        f_.contextFree(context_);
    }
    ZervaRun(const ZervaRun&) = delete;
    ZervaRun& operator=(const ZervaRun&) = delete;

    zerva_context* context() const { return context_; }

private:
    const ZervaFunctions& f_;
    zerva_context* context_;
};

std::string errorText(const ZervaFunctions& f, zerva_context* context) {
    const char* text = f.compileError(context);
    return text ? text : "";
}

} // namespace

std::optional<std::string> runScriptFile(const std::filesystem::path& path,
                                         std::vector<ZervaArrayConst> records,
                                         const std::filesystem::path& libraryFolder) {
    // Declared in this order so that the engine is unloaded first, the extensions second.
    platform::DynamicLibrary extensions;
    platform::DynamicLibrary engine;
    try {
        engine.load(libraryFolder / kZervaEngineLibrary);
    } catch (const platform::DynamicLibraryError&) {
        tell(std::string("problem z zaladowaniem ") + kZervaEngineLibrary);
        return std::nullopt;
    }
    try {
        extensions.load(libraryFolder / kZervaExtensionsLibrary);
    } catch (const platform::DynamicLibraryError&) {
        tell(std::string("problem z zaladowaniem ") + kZervaExtensionsLibrary);
        return std::nullopt;
    }
    ZervaFunctions f;
    if (!bindAll(engine, extensions, f)) {
        tell(std::string("problem ze znalezieniem wymaganych funkcji w ") + kZervaEngineLibrary);
        return std::nullopt;
    }

    ZervaRun run(f);
    if (f.compileFile(run.context(), path.c_str()) != 0) {
        tell("blad kompilacji:\n" + errorText(f, run.context()));
        return std::nullopt;
    }
    for (const ZervaArrayConst& record : records) {
        zerva_value** variable = f.variableGetReference(run.context(), record.variable.c_str());
        zerva_value* key = f.valueCreateString(record.key.c_str());
        zerva_value** item = f.valueArrayItemRef(variable, key);
        f.valueFree(key);
        // The stored value belongs to the context from here on.
        *item = f.valueCreateString(record.value.c_str());
    }
    records.clear();
    const zerva_result* result = f.interprete(run.context());
    if (!result || result->status != ZERVA_OK) {
        tell("blad wykonania:\n" + errorText(f, run.context()));
        return std::nullopt;
    }
    return std::string(result->text ? result->text : "");
}

} // namespace tavelon::assets
