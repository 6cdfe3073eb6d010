// The inventory-number script runner against the real engine libraries: values reach the
// script as data under their names, failures are told apart from an empty result and name
// their line, and the libraries are found by path whatever the working folder.

#include "main/register/script_runner.h"
#include "platform/prompter.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tavelon::assets;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// Fixture that gives the runner a private folder of engine libraries and a private folder for the
// script, and records the messages it shows. A test writes a script, runs it by path, then checks
// both the returned value and the messages.
class ScriptRunner : public ::testing::Test {
protected:
    // Links the built libraries under the names the runner looks for, so that a test can hand over
    // a folder with a different set instead.
    void SetUp() override {
        fs::create_symlink(tavelon::test::builtFile(kZervaEngineLibrary),
                           libraries_ / kZervaEngineLibrary);
        fs::create_symlink(tavelon::test::builtFile(kZervaExtensionsLibrary),
                           libraries_ / kZervaExtensionsLibrary);
    }

    // The file name is fixed, so a second call overwrites the first script. The stream is a
    // temporary, closed at the end of its statement, and the text is therefore on disk before the
    // path is returned.
    fs::path script(const std::string& text) {
        const fs::path path = scripts_ / "gen_ozn_inw.zrv";
        std::ofstream(path) << text;
        return path;
    }
    // An empty optional means failure, while an empty string is a valid result; callers must test
    // has_value before reading.
    std::optional<std::string> run(const fs::path& path, std::vector<ZervaArrayConst> records,
                                   const fs::path& libraries) {
        return runScriptFile(path, std::move(records), libraries);
    }
    Lines shown() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    tavelon::test::TemporaryFolder libraries_{"tavelon-zerva"};
    tavelon::test::TemporaryFolder scripts_{"tavelon-script"};
    // Must stay declared before installed_, so that it outlives its own installation.
    tavelon::platform::RecordingPrompter prompter_;
    tavelon::platform::ScopedPrompter installed_{prompter_};
};

TEST_F(ScriptRunner, ValuesArriveAsTextUnderTheirPolishNamesAndTheLaterRecordWins) {
    const fs::path path = script("{return values[\"Nazwa\"] .. '|' .. values[\"Wartość "
                                 "Początkowa\"] .. '|' .. values[\"Ozn Inwent\"]}");
    // Quotes, closing brackets, braces and a backslash would end or alter a literal if values were
    // pasted into the script's source. Coming back unchanged shows that they travel as data; the
    // backslash and the "n" stay two characters.
    const std::string hostile = "a\"b']]c{x}\\n";
    const auto result = run(path,
                            {{"values", "Nazwa", hostile},
                             {"values", "Wartość Początkowa", "1 234,56"},
                             {"values", "Ozn Inwent", "pierwsza"},
                             {"values", "Ozn Inwent", "druga"}},
                            libraries_.path());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, hostile + "|1 234,56|druga");
    EXPECT_EQ(shown(), Lines{});
}

TEST_F(ScriptRunner, AnEmptyResultIsNoFailure) {
    // Covers an explicit empty return, a script that returns nothing and an empty file.
    for (const char* text : {"{return ''}", "{local x = 1}", ""}) {
        SCOPED_TRACE(text);
        const auto result = run(script(text), {}, libraries_.path());
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, "");
    }
    EXPECT_EQ(shown(), Lines{});
}

TEST_F(ScriptRunner, RunsByItsPathFromAnotherWorkingFolder) {
    const fs::path path = script("{return 'INW-' .. values['ID Przedmiotu']}");
    tavelon::test::TemporaryFolder elsewhere{"tavelon-cwd"};
    // A file of the same name in the working folder must not be the one run.
    std::ofstream(elsewhere / "gen_ozn_inw.zrv") << "{return 'wrong'}";
    // The working folder belongs to the whole process. It is put back before the first ASSERT,
    // which could otherwise leave the test early with it still changed.
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere.path());
    const auto result = run(path, {{"values", "ID Przedmiotu", "17"}}, libraries_.path());
    fs::current_path(before);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "INW-17");
}

// Both faults sit on the second line of their script, so finding ":2:" in the message shows that
// the real line is reported.
TEST_F(ScriptRunner, ScriptFailuresAreToldWithTheirLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* prefix;
    };
    const Case cases[] = {
        {"compile error", "{local a = 1}\n{return (}", "blad kompilacji:\n"},
        {"run-time error", "{local a = 1}\n{return values.x.y}", "blad wykonania:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompter gathers messages over the whole test; without clearing, the second case
        // would count two.
        prompter_.clear();
        const auto result = run(script(c.text), {}, libraries_.path());
        EXPECT_FALSE(result.has_value());
        const Lines messages = shown();
        ASSERT_EQ(messages.size(), 1u);
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // a prefix.
        EXPECT_EQ(messages[0].rfind(c.prefix, 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find("gen_ozn_inw.zrv:2:"), std::string::npos) << messages[0];
    }
}

// In the third case the extensions library stands under the engine's name, so it loads but lacks
// the engine's functions. This separates a failed load from a failed lookup.
TEST_F(ScriptRunner, AMissingLibraryOrFunctionIsToldOnce) {
    const fs::path path = script("{return 'x'}");
    struct Case {
        const char* name;
        const char* engine;     // what libzerva.so is, or null when absent
        const char* extensions; // what libzerva_extensions.so is, or null when absent
        const char* message;
    };
    // Kept as named strings because the cases below hold plain pointers into them.
    const std::string engine = tavelon::test::builtFile(kZervaEngineLibrary);
    const std::string extensions = tavelon::test::builtFile(kZervaExtensionsLibrary);
    const Case cases[] = {
        {"no engine", nullptr, extensions.c_str(), "problem z zaladowaniem libzerva.so"},
        {"no extensions", engine.c_str(), nullptr, "problem z zaladowaniem libzerva_extensions.so"},
        {"engine without its functions", extensions.c_str(), extensions.c_str(),
         "problem ze znalezieniem wymaganych funkcji w libzerva.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        // A new folder for each case, so no link from the previous one remains.
        tavelon::test::TemporaryFolder folder{"tavelon-zerva"};
        if (c.engine)
            fs::create_symlink(c.engine, folder / kZervaEngineLibrary);
        if (c.extensions)
            fs::create_symlink(c.extensions, folder / kZervaExtensionsLibrary);
        // The script itself is valid, so the failure comes from the libraries.
        EXPECT_FALSE(run(path, {{"values", "a", "b"}}, folder.path()).has_value());
        EXPECT_EQ(shown(), Lines{c.message});
    }
}

} // namespace
