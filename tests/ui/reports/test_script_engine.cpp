// The engine's binding as the library uses it, against stand-in engine libraries and the
// engine built here: what a missing library or function does, what an engine that is not
// initialised refuses, how variables and outputs reach the host, and the host functions
// "translate" and "progress" of a report's script.

#include "tavelon/test/log_capture.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "ui/reports/script_engine.h"
#include "ui/reports/scripted_report.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using tavelon::test::LogCapture;
using tavelon::test::TemporaryFolder;
using namespace tavelon::ui;
namespace fs = std::filesystem;

namespace {

// The stand-in engine libraries, built beside this program: one whole, one without a function.
const std::string stubLibrary = tavelon::test::builtFile("libzerva_stub.so");
// The stub built without zerva_value_free. Its other functions are there, so the failure it
// provokes comes from looking up that one function, after the file itself has opened.
const std::string partialStubLibrary = tavelon::test::builtFile("libzerva_stub_partial.so");

// Whether the process still has the library loaded.
bool stillLoaded(const std::string& path) {
    // RTLD_NOLOAD loads nothing: it gives a handle if the library is already resident and null
    // otherwise. A handle gained this way raises the loader's count, so it is closed again at
    // once; without that the check itself would keep the library loaded and spoil the checks after
    // it.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

// Keeps the error-level messages in the order they were logged, so tests can compare the whole
// list and notice an extra message as well as a missing one.
std::vector<wxString> errors(const LogCapture& log) {
    std::vector<wxString> out;
    for (const auto& [level, message] : log.records())
        if (level == wxLOG_Error)
            out.push_back(message);
    return out;
}

// A folder holding what the host will load as the engine and as its extensions.
struct LibraryFolder {
    // A null argument leaves that link out, which is how a test stages a missing library. Links
    // serve better than copies here: the loader recognises a file by its identity, so
    // stillLoaded() asked about the stub's own path also sees a copy opened through the link.
    LibraryFolder(const char* engine, const char* extensions) {
        if (engine)
            fs::create_symlink(engine, folder / "libzerva.so");
        if (extensions)
            fs::create_symlink(extensions, folder / "libzerva_extensions.so");
    }
    // Initialised before the constructor's body although it is declared after it, so the links
    // have a folder to go into. Engines are declared after their LibraryFolder and so are
    // destroyed before it.
    TemporaryFolder folder{"tavelon-zerva-stub"};
};

// Keeps each percentage with its message. whenShown is called from inside update(), while the
// script that reported the progress is still running; OneReportAtATime uses this to start a second
// report in the middle of the first.
class Recorded : public tavelon::platform::SilentProgress {
public:
    bool update(long percent, const std::string& message) override {
        shown.emplace_back(static_cast<int>(percent), wxString::FromUTF8(message));
        if (whenShown)
            whenShown();
        return true;
    }
    std::vector<std::pair<int, wxString>> shown;
    std::function<void()> whenShown;
};

struct LoadCase {
    const char* name;
    const char* engine;
    const char* extensions;
    const char* message;
};

// The pointers come from the two strings at the top, which must stay defined above this table:
// within one source file such objects are initialised in order of definition, and c_str() of a
// string not yet built would be useless.
const LoadCase loadCases[] = {
    {"no engine", nullptr, stubLibrary.c_str(), "Error loading zerva library."},
    {"no extensions", stubLibrary.c_str(), nullptr, "Error loading zerva_extensions library."},
    {"one function missing", partialStubLibrary.c_str(), stubLibrary.c_str(),
     "Error loading required functions from zerva library."},
};

// Each case is tried twice, directly on ScriptEngine and through runReportScript, with a separate
// log for each, so the expected lists hold just the messages of that half.
TEST(ScriptEngineBinding, AMissingLibraryOrFunctionLeavesNothingLoaded) {
    for (const LoadCase& c : loadCases) {
        SCOPED_TRACE(c.name);
        LibraryFolder libraries(c.engine, c.extensions);
        {
            LogCapture log;
            ScriptEngine engine(libraries.folder.path());
            EXPECT_FALSE(engine.Init("TAVELON"));
            // The engine object is still alive here, so the unloading has to be done by the failed
            // Init itself and not by the destructor.
            EXPECT_FALSE(stillLoaded(stubLibrary));
            EXPECT_FALSE(stillLoaded(partialStubLibrary));
            // Not usable afterwards.
            EXPECT_FALSE(engine.SetConstant("a", "b"));
            // Two errors in this order: the reason Init failed, then the refusal of SetConstant.
            EXPECT_EQ(errors(log),
                      (std::vector<wxString>{c.message, "Script engine is not initialized."}));
        }
        {
            LogCapture log;
            Recorded progress;
            EXPECT_FALSE(
                runReportScript("x", "TAVELON", {}, {}, progress, libraries.folder.path()));
            EXPECT_FALSE(stillLoaded(stubLibrary));
            EXPECT_FALSE(stillLoaded(partialStubLibrary));
            // One error here against two above: the report stops at the failed Init and does not
            // go on to calls that would add "Script engine is not initialized.".
            EXPECT_EQ(errors(log), std::vector<wxString>{c.message});
        }
    }
}

TEST(ScriptEngineBinding, AnEngineNotInitialisedRefusesEveryCall) {
    LibraryFolder libraries(stubLibrary.c_str(), stubLibrary.c_str());
    ScriptEngine engine(libraries.folder.path());
    // The closures hold the engine by reference and run later in the loop, each under its own log.
    // Run is tested apart from them because its output argument must also be shown to stay
    // untouched.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"CompileFile", [&] { return engine.CompileFile("a.zrv"); }},
        {"CompileString", [&] { return engine.CompileString("x"); }},
        {"SetConstant", [&] { return engine.SetConstant("a", "b"); }},
        {"SetArrayConstant", [&] { return engine.SetArrayConstant("a", "b", "c"); }},
        {"Close", [&] { return engine.Close(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(call());
        EXPECT_EQ(errors(log), std::vector<wxString>{"Script engine is not initialized."});
    }
    LogCapture log;
    wxString output = "unchanged";
    EXPECT_FALSE(engine.Run(output));
    EXPECT_EQ(output, "unchanged");
    EXPECT_EQ(errors(log), std::vector<wxString>{"Script engine is not initialized."});
    // The folder does hold working libraries, so this shows that neither the constructor nor a
    // refused call loads them.
    EXPECT_FALSE(stillLoaded(stubLibrary));
}

// The stub prints its variables from sorted maps, so the expected text follows name and key order,
// not the order of the calls: "j" was set after "k" yet comes first, and "k" shows "y", which
// replaced "x".
TEST(ScriptEngineBinding, VariablesReachTheScriptAndTheLaterValueOfAKeyWins) {
    LibraryFolder libraries(stubLibrary.c_str(), stubLibrary.c_str());
    LogCapture log;
    ScriptEngine engine(libraries.folder.path());
    ASSERT_TRUE(engine.Init("TAVELON"));
    EXPECT_TRUE(engine.SetConstant("a", wxString::FromUTF8("pierwsza")));
    EXPECT_TRUE(engine.SetConstant("a", wxString::FromUTF8("Łódź")));
    EXPECT_TRUE(engine.SetArrayConstant("m", "k", "x"));
    EXPECT_TRUE(engine.SetArrayConstant("m", "j", "z"));
    EXPECT_TRUE(engine.SetArrayConstant("m", "k", "y"));
    // "vars" has no special meaning to the stub; a text other than "null", "fail" or one starting
    // with "!" makes it list the variables.
    ASSERT_TRUE(engine.CompileString("vars"));
    wxString output;
    ASSERT_TRUE(engine.Run(output));
    EXPECT_EQ(output.utf8_string(), "a=Łódź;m[j]=z;m[k]=y;");
    EXPECT_TRUE(engine.Close());
    // Both links lead to the same stub file, so a handle left open for either of them would keep
    // it loaded and fail this check.
    EXPECT_FALSE(stillLoaded(stubLibrary));
    EXPECT_EQ(errors(log), std::vector<wxString>{});
    // Checked after the error list was compared, since the refusal logs an error of its own.
    EXPECT_FALSE(engine.SetConstant("a", "b"));
}

TEST(ScriptEngineBinding, OutputsAndFailuresOfTheEngine) {
    LibraryFolder libraries(stubLibrary.c_str(), stubLibrary.c_str());
    // One engine serves all the blocks below, so each block also shows that the one before it left
    // the engine usable.
    ScriptEngine engine(libraries.folder.path());
    ASSERT_TRUE(engine.Init("TAVELON"));
    {
        // A null output text is an empty page.
        LogCapture log;
        wxString output = "before";
        ASSERT_TRUE(engine.CompileString("null"));
        EXPECT_TRUE(engine.Run(output));
        EXPECT_EQ(output, "");
        EXPECT_EQ(errors(log), std::vector<wxString>{});
    }
    {
        LogCapture log;
        // The stub refuses the leading "!" with "stub:1: refused"; the binding puts its own
        // heading and a line break before that text.
        EXPECT_FALSE(engine.CompileString("!broken"));
        EXPECT_EQ(errors(log),
                  std::vector<wxString>{"Zerva engine compilation error:\nstub:1: refused"});
    }
    {
        // A run stopped by an error hands back no half page.
        LogCapture log;
        wxString output = "before";
        // For "fail" the stub returns the text "half" along with the error, so there is a partial
        // page that Run could wrongly hand over.
        ASSERT_TRUE(engine.CompileString("fail"));
        EXPECT_FALSE(engine.Run(output));
        EXPECT_EQ(output, "before");
        EXPECT_EQ(errors(log),
                  std::vector<wxString>{"Zerva engine run-time error:\nstub:1: failed"});
    }
    // Still initialised after a failed compilation or run.
    EXPECT_TRUE(engine.initialized());
}

TEST(ScriptEngineBinding, DestroyingAnOpenEngineUnloadsIt) {
    LibraryFolder libraries(stubLibrary.c_str(), stubLibrary.c_str());
    {
        ScriptEngine engine(libraries.folder.path());
        ASSERT_TRUE(engine.Init("TAVELON"));
        // Without this check the one after the block would also pass for an engine that had loaded
        // nothing.
        EXPECT_TRUE(stillLoaded(stubLibrary));
    }
    EXPECT_FALSE(stillLoaded(stubLibrary));
}

// The engine built here, from its own folder.
fs::path engineFolder() {
    return tavelon::test::builtFile();
}

TEST(ReportScript, ProgressIsAWholePercentWithinTheBarAndTranslateGivesUnknownTextBack) {
    LogCapture log;
    Recorded progress;
    // progress() adds nothing to the page, so only the translated text remains. The fraction is
    // cut, not rounded (57.9 gives 57), and values outside the bar are brought to its ends: 150
    // gives 100 and -3 gives 0.
    const auto page =
        runReportScript(wxString::FromUTF8("{progress(57.9)}{progress(150)}{progress(-3)}"
                                           "{translate('Nieznany tekst: zażółć')}"),
                        "TAVELON", {}, {}, progress, engineFolder());
    ASSERT_TRUE(page) << (errors(log).empty() ? wxString() : errors(log).front());
    EXPECT_EQ(page->utf8_string(), "Nieznany tekst: zażółć");
    // An ASSERT, because the lines below index three entries.
    ASSERT_EQ(progress.shown.size(), 3u);
    EXPECT_EQ(progress.shown[0],
              std::make_pair(57, wxString("Generating report, please wait ...\n57 percent "
                                          "completed.")));
    EXPECT_EQ(progress.shown[1].first, 100);
    EXPECT_TRUE(progress.shown[1].second.Contains("\n100 percent"));
    EXPECT_EQ(progress.shown[2].first, 0);
}

TEST(ReportScript, ConstantsAreVariablesAndTheLaterItemWins) {
    Recorded progress;
    // Values reach the page as they are: the markup of HEADER is not escaped, and the braces in
    // "code" are printed, not run as script. For masked['a'] the item "1" is followed by "2", so
    // "2" is shown, while 'b' keeps "1".
    const auto page = runReportScript(
        "{HEADER}|{masked['a']}|{masked['b']}|{code}", "TAVELON",
        {{"HEADER", wxString::FromUTF8("<b>Nagłówek</b>")}, {"code", "{os.exit()}"}},
        {{"masked", "a", "1"}, {"masked", "b", "1"}, {"masked", "a", "2"}}, progress,
        engineFolder());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->utf8_string(), "<b>Nagłówek</b>|2|1|{os.exit()}");
    EXPECT_TRUE(progress.shown.empty());
}

TEST(ReportScript, FailuresOfTheScriptGiveNoPage) {
    struct Case {
        const char* name;
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"compilation", "a\n{for}", "Zerva engine compilation error:\ntemplate:2:"},
        {"run time", "a\n{error('stop')}", "Zerva engine run-time error:\ntemplate:2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Recorded progress;
        EXPECT_FALSE(runReportScript(c.script, "TAVELON", {}, {}, progress, engineFolder()));
        const auto logged = errors(log);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_TRUE(logged[0].StartsWith(c.message)) << logged[0];
    }
}

TEST(ReportScript, OneReportAtATime) {
    LogCapture log;
    Recorded progress;
    // Starts with a value, so finding it empty at the end proves that the hook ran and that the
    // inner call gave no page.
    std::optional<wxString> inner = wxString("not run");
    // progress(10) leads to update(), which calls this while the outer report is still being
    // generated. The inner call is refused with one logged error, and the outer script then goes
    // on to print "y". The last report of the test uses the same recorder, but "z" reports no
    // progress, so the hook does not fire again.
    progress.whenShown = [&] {
        Recorded other;
        inner = runReportScript("x", "TAVELON", {}, {}, other, engineFolder());
    };
    const auto page =
        runReportScript("{progress(10)}y", "TAVELON", {}, {}, progress, engineFolder());
    ASSERT_TRUE(page);
    EXPECT_EQ(*page, "y");
    EXPECT_FALSE(inner);
    EXPECT_EQ(errors(log), std::vector<wxString>{"Another report is being generated."});
    // And the next one runs again.
    EXPECT_TRUE(runReportScript("z", "TAVELON", {}, {}, progress, engineFolder()));
}

} // namespace
