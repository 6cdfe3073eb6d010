/*
 * Loads a small plugin from the build folder and checks lookup, unloading, moving and failure of
 * DynamicLibrary. The failure tests go through errorOf, which turns the exception into its message
 * so they can look for the path or symbol in it.
 */
#include "platform/dynamic_library.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

using tavelon::platform::DynamicLibrary;
using tavelon::platform::DynamicLibraryError;

namespace {

// Empty when nothing was thrown, so searching it for a name fails for a missing exception as well
// as for a message without the name. Other exception types pass through.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DynamicLibraryError& e) {
        return e.what();
    }
    return {};
}

TEST(DynamicLibrary, LoadsByPathAndCallsAFunction) {
    DynamicLibrary library(tavelon::test::buildPath("tests/platform/libtavelon_test_plugin.so"));
    ASSERT_TRUE(library.loaded());
    // A symbol carries no type, so int (*)(int) must match the plugin's function. The pointer
    // leads into the library and may be called only before unload().
    auto answer = library.function<int (*)(int)>("tavelon_test_answer");
    EXPECT_EQ(answer(20), 41);
    library.unload();
    EXPECT_FALSE(library.loaded());
    EXPECT_EQ(library.findSymbol("tavelon_test_answer"), nullptr);
}

TEST(DynamicLibrary, MissingLibraryIsReportedByName) {
    std::string message = errorOf([] { DynamicLibrary("/nonexistent/libmissing_tv.so"); });
    EXPECT_NE(message.find("/nonexistent/libmissing_tv.so"), std::string::npos) << message;
}

TEST(DynamicLibrary, BareNameIsNotSearchedOnTheLibraryPath) {
    // libc is on every search path; a bare name must still mean "in the working folder".
    std::string message = errorOf([] { DynamicLibrary("libc.so.6"); });
    EXPECT_NE(message.find("libc.so.6"), std::string::npos) << message;
}

TEST(DynamicLibrary, MissingSymbolIsReportedWithItsLibrary) {
    DynamicLibrary library(tavelon::test::buildPath("tests/platform/libtavelon_test_plugin.so"));
    EXPECT_EQ(library.findSymbol("no_such_function"), nullptr);
    std::string message = errorOf([&] { library.symbol("no_such_function"); });
    EXPECT_NE(message.find("no_such_function"), std::string::npos) << message;
    EXPECT_NE(message.find(tavelon::test::buildPath("tests/platform/libtavelon_test_plugin.so")),
              std::string::npos)
        << message;
}

TEST(DynamicLibrary, MovedLibraryStaysLoadedOnce) {
    DynamicLibrary first(tavelon::test::buildPath("tests/platform/libtavelon_test_plugin.so"));
    DynamicLibrary second(std::move(first));
    // Reading first after the move is intended: the library must now belong to second alone.
    EXPECT_FALSE(first.loaded());
    ASSERT_TRUE(second.loaded());
    EXPECT_NE(second.findSymbol("tavelon_test_answer"), nullptr);
}

} // namespace
