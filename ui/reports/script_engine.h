#pragma once

// The scripting engine for one caller at a time: both libraries loaded from the program folder,
// one context with all extensions open on a data source, and compile, variable, run and close
// operations. Failures are logged and answered with false.

#include <wx/string.h>

#include <filesystem>
#include <memory>

namespace tavelon::ui {

class ScriptEngine {
public:
    ScriptEngine();
    // The libraries from this folder in place of the program's.
    explicit ScriptEngine(const std::filesystem::path& libraryFolder);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    bool Init(const wxString& dataSource);
    bool CompileFile(const wxString& path);
    bool CompileString(const wxString& text);
    bool SetConstant(const wxString& name, const wxString& value);
    bool SetArrayConstant(const wxString& array, const wxString& key, const wxString& value);
    // The template's output ("" for none). False, with the engine's text logged and output
    // unchanged, when the run stopped on an error.
    bool Run(wxString& output);
    bool Close();

    bool initialized() const;

private:
    struct Data;
    std::unique_ptr<Data> d_;
};

} // namespace tavelon::ui
