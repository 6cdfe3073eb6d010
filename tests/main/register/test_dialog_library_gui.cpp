// The library the project builds, bound from the program folder by the program's own code in a
// host that runs the toolkit, as the program does. Its start reaches the data source TAVELON of
// the test run and only reads from it.

#include "main/register/dialog_library.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace tavelon::assets;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

TEST(BuiltDialogLibrary, BindsFromTheProgramFolderAndUnbinds) {
    ASSERT_TRUE(std::filesystem::exists(tavelon::platform::programFolder() / dialogLibraryFile));
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);

    ASSERT_TRUE(bindDialogLibrary(DialogLibrary));
    EXPECT_TRUE(prompter.calls().empty());
    forEachDialogFunction(DialogLibrary, [](const char* name, auto entry) {
        EXPECT_NE(entry, nullptr) << name;
        return true;
    });

    // Calls that need no window reach the library's own code.
    const char* text = "Łódź";
    char out[16];
    DialogLibrary.convert_utf8_to_local(out, text);
    EXPECT_STREQ(out, text);
    std::uint16_t lastMonth = 0, lastYear = 0, fullMonth = 0, fullYear = 0;
    double accumulated = 0, cost = 0, depr = 0;
    // Linear, 1000.00 at 10 %, registered in March: 8.33 in April.
    ASSERT_EQ(DialogLibrary.depreciation(1, 3, 2026, 4, 2026, &lastMonth, &lastYear, &fullMonth,
                                         &fullYear, 1000.0, &accumulated, 0, 0, &cost, &depr, 10, 0,
                                         0),
              0);
    EXPECT_DOUBLE_EQ(depr, 8.33);
    EXPECT_EQ(lastMonth, 4);

    unbindDialogLibrary(DialogLibrary);
    EXPECT_FALSE(DialogLibrary.library.loaded());
    EXPECT_EQ(DialogLibrary.init_wx, nullptr);
    EXPECT_EQ(DialogLibrary.depreciation, nullptr);
    EXPECT_TRUE(prompter.calls().empty());
}

} // namespace
