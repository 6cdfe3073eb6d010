/*
 * Tests the built shared library from outside, as a host that binds functions by name sees it. The
 * symbols nm reports are compared with the linker's export map, a few functions are called through
 * pointers looked up at run time, and the raw bytes of the library are searched for the shared
 * schema names. The last test needs no library and checks the name table itself.
 */
#include "platform/dynamic_library.h"
#include "platform/schema_names.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

using tavelon::platform::DynamicLibrary;
using tavelon::test::readFile;

namespace {

std::set<std::string> exportedFunctions() {
    std::set<std::string> names;
    std::string command =
        "nm -D --defined-only '" + tavelon::test::builtFile("libtavelon_ui.so").string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        // T marks a global symbol in the code section, so exported data and weak symbols are left
        // out.
        if (type == "T")
            names.insert(name);
    }
    EXPECT_EQ(::pclose(pipe), 0);
    return names;
}

std::set<std::string> namesInExportMap() {
    const std::string text = readFile(tavelon::test::sourcePath("ui/tavelon_ui.map"));
    std::set<std::string> names;
    // The multiline flag lets ^ match at the start of each line of the map, not just of the text.
    // Names are lower-case letters, digits and underscores followed by a semicolon, so a line such
    // as "*;" is not taken.
    std::regex entry(R"(^\s*([a-z_0-9]+);)", std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

TEST(LibraryExports, ExactlyTheListedFunctionsAreExported) {
    std::set<std::string> listed = namesInExportMap();
    ASSERT_TRUE(listed.count("depreciation"));
    ASSERT_TRUE(listed.count("deprec_args_test"));
    EXPECT_EQ(listed.size(), 34u);
    // Comparing whole sets catches both a listed function that is not exported and an exported one
    // that is not listed.
    EXPECT_EQ(exportedFunctions(), listed);
}

TEST(LibraryExports, FunctionsAreBoundByNameFromTheBuiltLibrary) {
    // Has to outlive the function pointers taken from it. Their types are spelled out by hand, and
    // the compiler cannot check them against the library.
    DynamicLibrary library(tavelon::test::builtFile("libtavelon_ui.so"));
    using Depreciation =
        int (*)(unsigned, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                std::uint16_t*, std::uint16_t*, std::uint16_t*, std::uint16_t*, double, double*,
                double, double, double*, double*, double, double, double);
    auto depreciation = library.function<Depreciation>("depreciation");
    std::uint16_t lastMonth = 0, lastYear = 0, fullMonth = 0, fullYear = 0;
    double accumulated = 0, cost = 0, depr = 0;
    ASSERT_EQ(depreciation(1, 3, 2026, 4, 2026, &lastMonth, &lastYear, &fullMonth, &fullYear,
                           1234.56, &accumulated, 0, 0, &cost, &depr, 20, 0, 0),
              0);
    // 20 per cent of 1234.56 spread over twelve months is 20.576, rounded to 20.58.
    EXPECT_EQ(depr, 20.58);
    EXPECT_EQ(lastMonth, 4);

    auto argsTest = library.function<void (*)(char*, const char*)>("deprec_args_test");
    char message[64];
    argsTest(message, "tavelon\n49");
    EXPECT_STREQ(message, "GUS ma za mało znaków");
}

TEST(LibraryExports, ExportsThatNeedNoWindowAnswerThroughTheBuiltLibrary) {
    DynamicLibrary library(tavelon::test::builtFile("libtavelon_ui.so"));

    auto convert = library.function<void (*)(char*, const char*)>("convert_utf8_to_local");
    char out[32];
    // The filler makes a write past the end visible. The input is 12 bytes, and its invalid byte
    // becomes a single question mark, so the zero lands at index 12 and index 13 must still hold
    // X.
    std::memset(out, 'X', sizeof out);
    convert(out, "Zażółć\xff!");
    EXPECT_STREQ(out, "Zażółć?!");
    // Exactly the text's length and its zero: nothing beyond.
    EXPECT_EQ(out[std::strlen("Zażółć\xff!") + 1], 'X');
    convert(out, nullptr);
    EXPECT_STREQ(out, "");

    // Without a user manager nobody is logged in: the buffers are filled all the same, and
    // rights fail closed.
    auto login = library.function<int (*)(char*, char*)>("login_dialog");
    char user[1024] = "poprzedni";
    char password[1024] = "hasło";
    EXPECT_EQ(login(user, password), 0);
    EXPECT_STREQ(user, "");
    EXPECT_STREQ(password, "");
    auto access = library.function<int (*)(const char*)>("check_object_access");
    EXPECT_EQ(access("Ustawienia"), 0);
    EXPECT_EQ(access(nullptr), 0);

    // No choice made: the caller's rate and symbol stay as they were.
    auto gus = library.function<int (*)(double*, char*)>("gus_dialog");
    double rate = 4.5;
    char symbol[4] = "491";
    EXPECT_EQ(gus(&rate, symbol), 0);
    EXPECT_EQ(rate, 4.5);
    EXPECT_STREQ(symbol, "491");

    // Progress without a dialog: the caller's work goes on.
    auto update = library.function<int (*)(int, const char*)>("update_progress_dialog");
    EXPECT_EQ(update(5, "Pozycja 5"), 1);
}

TEST(LibraryExports, LibraryHoldsEverySharedNameByteForByte) {
    const std::string image = readFile(tavelon::test::builtFile("libtavelon_ui.so"));
    ASSERT_FALSE(image.empty());
    int inLibrary = 0;
    for (const auto& name : tavelon::schema::allNames) {
        if (!name.inLibrary)
            continue;
        ++inLibrary;
        std::string withZero(name.text);
        // With the closing zero in the search, a name that is merely the beginning of a longer
        // text does not count as found.
        withZero.push_back('\0');
        EXPECT_NE(image.find(withZero), std::string::npos) << name.text;
    }
    EXPECT_EQ(inLibrary, 80);
}

TEST(SchemaNames, LookAlikesStayDistinctAndMethodsKeepTheirCodes) {
    using namespace tavelon::schema;
    EXPECT_NE(loanLent, opLending);
    EXPECT_EQ(loanLent, "użyczony k.");
    EXPECT_EQ(opLending, "użyczenie k.");
    EXPECT_NE(colDegressiveCoefficient, colDegressiveCoefficientBal);
    EXPECT_EQ(methodNames[5], "30%-degresywna");
    EXPECT_EQ(allNames[16].text, methodNames[5]);
    EXPECT_EQ(allNames[83].text, "Czas zakończenia");
    // Duplicates collapse in the set, so equal sizes mean that no two entries share a text.
    std::set<std::string_view> unique;
    for (const auto& n : allNames)
        unique.insert(n.text);
    EXPECT_EQ(unique.size(), allNames.size());
}

} // namespace
