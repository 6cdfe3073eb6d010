/*
 * Runs scripts of the zerva engine for a caller that sets things up step by step. Init() loads the
 * libraries and opens a context on the data source; the compile, constant and run calls then work
 * on that one context until Close() or a new Init() drops it. Each of those calls, Close()
 * included, checks initialized() first and otherwise logs a message and answers false. Strings go
 * to the engine as UTF-8, and its messages and output come back through local_to_utf8().
 */
#include "ui/reports/script_engine.h"

#include "engine/zerva_host.h"
#include "platform/paths.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/code_pages.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <optional>

namespace tavelon::ui {

using zerva::host::Name;

struct ScriptEngine::Data {
    std::filesystem::path folder;
    zerva::host::Libraries libraries;
    // Declared after the libraries: closed and freed before they are unloaded.
    std::optional<zerva::host::Context> context;
};

namespace {

std::string utf8(const wxString& text) {
    return text.utf8_string();
}

// Gives false so that callers can log and leave with a single return.
bool refused() {
    wxLogError("%s", _("Script engine is not initialized."));
    return false;
}

} // namespace

ScriptEngine::ScriptEngine()
    : ScriptEngine(platform::programFolder()) {}

ScriptEngine::ScriptEngine(const std::filesystem::path& libraryFolder)
    : d_(std::make_unique<Data>()) {
    d_->folder = libraryFolder;
}

// Defined here, where Data is complete, because the header only declares it and unique_ptr needs
// the full type to delete it.
ScriptEngine::~ScriptEngine() = default;

bool ScriptEngine::initialized() const {
    return d_->libraries.loaded() && d_->context.has_value();
}

bool ScriptEngine::Init(const wxString& dataSource) {
    // The old context goes before the libraries are loaded again, as it works through their
    // functions. A load that fails then leaves no context, and initialized() stays false.
    d_->context.reset();
    switch (d_->libraries.loadFrom(
        d_->folder, {Name::context_create, Name::context_free, Name::set_debug_callback,
                     Name::compile_string, Name::compile_file, Name::compile_error,
                     Name::interprete, Name::add_extension, Name::ext_all_init, Name::ext_all_close,
                     Name::value_as_string, Name::value_as_number, Name::value_create_string,
                     Name::value_free, Name::variable_get_reference, Name::value_array_item_ref})) {
    case zerva::host::LoadResult::loaded:
        break;
    case zerva::host::LoadResult::engineMissing:
        wxLogError("%s", _("Error loading zerva library."));
        return false;
    case zerva::host::LoadResult::extensionsMissing:
        wxLogError("%s", _("Error loading zerva_extensions library."));
        return false;
    case zerva::host::LoadResult::functionMissing:
        wxLogError("%s", _("Error loading required functions from zerva library."));
        return false;
    }
    d_->context.emplace(d_->libraries.functions());
    d_->context->openAllExtensions(utf8(dataSource));
    return true;
}

bool ScriptEngine::CompileFile(const wxString& path) {
    if (!initialized())
        return refused();
    if (auto error = d_->context->compileFile(std::filesystem::path(utf8(path)))) {
        wxLogError(_("Zerva engine compilation error:\n%s"), fromUtf8(local_to_utf8(*error)));
        return false;
    }
    return true;
}

bool ScriptEngine::CompileString(const wxString& text) {
    if (!initialized())
        return refused();
    if (auto error = d_->context->compileString(utf8(text))) {
        wxLogError(_("Zerva engine compilation error:\n%s"), fromUtf8(local_to_utf8(*error)));
        return false;
    }
    return true;
}

bool ScriptEngine::SetConstant(const wxString& name, const wxString& value) {
    if (!initialized())
        return refused();
    d_->context->set(utf8(name), utf8(value));
    return true;
}

bool ScriptEngine::SetArrayConstant(const wxString& array, const wxString& key,
                                    const wxString& value) {
    if (!initialized())
        return refused();
    d_->context->set(utf8(array), utf8(key), utf8(value));
    return true;
}

bool ScriptEngine::Run(wxString& output) {
    if (!initialized())
        return refused();
    const zerva::host::RunResult result = d_->context->run();
    if (!result.ok()) {
        // Half a page must not pass for a finished one.
        wxLogError(_("Zerva engine run-time error:\n%s"), fromUtf8(local_to_utf8(result.error)));
        return false;
    }
    output = fromUtf8(local_to_utf8(result.text.value_or("")));
    return true;
}

bool ScriptEngine::Close() {
    if (!initialized())
        return refused();
    // Same order as in Init() and in Data's destruction: the context needs the library functions
    // to free itself, so unloading comes last.
    d_->context.reset();
    d_->libraries.unload();
    return true;
}

} // namespace tavelon::ui
