/*
 * Takes one script from library loading to its output in a single call. Each stage must succeed
 * before the next starts: load, compile, set the records, run. A stage that reports failure shows
 * its own message box and ends in nullopt, so a caller has nothing more to tell the user.
 */
#include "script_runner.h"

#include "engine/zerva_host.h"
#include "platform/prompter.h"

namespace tavelon::assets {

namespace {

void tell(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Information, "Tavelon", text);
}

} // namespace

std::optional<std::string> runScriptFile(const std::filesystem::path& path,
                                         std::vector<ZervaArrayConst> records,
                                         const std::filesystem::path& libraryFolder) {
    using zerva::host::Name;
    // Declared before the context, so it is destroyed after it: the context works through this
    // object's functions, also on the early returns.
    zerva::host::Libraries libraries;
    switch (libraries.load(
        libraryFolder / kZervaEngineLibrary, libraryFolder / kZervaExtensionsLibrary,
        {Name::context_create, Name::context_free, Name::compile_file, Name::compile_error,
         Name::interprete, Name::ext_all_init, Name::ext_all_close, Name::value_create_string,
         Name::value_free, Name::variable_get_reference, Name::value_array_item_ref})) {
    case zerva::host::LoadResult::loaded:
        break;
    case zerva::host::LoadResult::engineMissing:
        tell(std::string("problem z zaladowaniem ") + kZervaEngineLibrary);
        return std::nullopt;
    case zerva::host::LoadResult::extensionsMissing:
        tell(std::string("problem z zaladowaniem ") + kZervaExtensionsLibrary);
        return std::nullopt;
    case zerva::host::LoadResult::functionMissing:
        tell(std::string("problem ze znalezieniem wymaganych funkcji w ") + kZervaEngineLibrary);
        return std::nullopt;
    }

    zerva::host::Context run(libraries.functions());
    run.openAllExtensions(kZervaDataSource);
    if (auto error = run.compileFile(path)) {
        tell("blad kompilacji:\n" + *error);
        return std::nullopt;
    }
    for (const ZervaArrayConst& record : records)
        run.set(record.variable, record.key, record.value);
    // The list was passed by value, so this drops only this call's copy, before the script starts.
    records.clear();
    const zerva::host::RunResult result = run.run();
    if (!result.ok()) {
        tell("blad wykonania:\n" + result.error);
        return std::nullopt;
    }
    // A silent script gives "", since nullopt already means failure.
    return result.text.value_or("");
}

} // namespace tavelon::assets
