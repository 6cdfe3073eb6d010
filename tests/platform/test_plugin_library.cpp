/*
 * Checks how a file name leads to a library: a name is refused for its text, or it is looked for
 * in the plugin folder and loaded. One test loads a real library and calls a function in it, two
 * keep a refused name apart from a plain name that fails to load, and the last compares the paths
 * given for names as descriptions write them. The tests need the library named below to lie in the
 * plugin folder beforehand.
 */
#include "platform/paths.h"
#include "platform/plugin_library.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tavelon::platform;

namespace {

constexpr const char* outside = "libtavelon_test_outside.so";

TEST(PluginLibrary, LoadsAFileOfThePluginFolderByItsName) {
    DynamicLibrary library = loadPlugin(outside);
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(library.path(), pluginFolder() / outside);
    auto check = library.function<void (*)(char*, const char*)>("tavelon_test_check");
    // Starts as "?", so the empty answer expected below shows that the loaded function wrote to
    // the buffer.
    char answer[1024] = "?";
    check(answer, "dobry");
    EXPECT_STREQ(answer, "");
}

TEST(PluginLibrary, NamesWithAFolderPartAreRefusedEvenWhenTheFileExists) {
    const std::string real = (pluginFolder() / outside).string();
    // The length 31 keeps the NUL inside the last name: 26 characters, the NUL and ".txt". Built
    // without a length, the string would end at the NUL and be the valid name.
    const std::string cases[] = {
        "",
        real,
        "../plugins/" + std::string(outside),
        "./" + std::string(outside),
        "podfolder/lib.so",
        "C:\\Biblioteki\\sprawdz.dll",
        "..",
        "lib..so",
        "lib'x.so",
        std::string("libtavelon_test_outside.so\0.txt", 31),
    };
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isPluginFileName(name));
        EXPECT_THROW(loadPlugin(name), PluginNameRefused);
    }
    EXPECT_TRUE(isPluginFileName(outside));
    EXPECT_TRUE(isPluginFileName("sprawdz.dll"));
}

TEST(PluginLibrary, AMissingFileIsALoadErrorAndTheSearchPathIsNotUsed) {
    // The system loader would find libc.so.6 by its bare name, so its failure here shows that the
    // plugin folder alone is searched.
    for (const char* name : {"libbrak_tavelon.so", "libc.so.6"}) {
        SCOPED_TRACE(name);
        try {
            loadPlugin(name);
            ADD_FAILURE() << "loaded";
        } catch (const PluginNameRefused&) {
            ADD_FAILURE() << "a plain name was refused";
        } catch (const DynamicLibraryError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

// Outside libraries named in descriptions load from the plugin folder, by base name only.
TEST(PluginLibrary, NamesMapToThePluginFolderOrAreRefused) {
    const auto plugins = programFolder() / "plugins";
    EXPECT_EQ(pluginFolder(), plugins);
    const struct {
        const char* name;
        const char* file;
    } mapped[] = {
        {"wybor.dll", "wybor.so"}, {"Wybor.DLL", "Wybor.so"},     {"wybor.so", "wybor.so"},
        {"wybor", "wybor.so"},     {"wybór 2.dll", "wybór 2.so"},
    };
    // A .dll ending in either case becomes .so, and a missing one is added; the rest keeps its
    // case, spaces and Polish letters.
    for (const auto& m : mapped) {
        SCOPED_TRACE(m.name);
        const auto file = pluginPath(m.name);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(*file, plugins / m.file);
    }
    // The dialog library, whose classification picker the descriptions name, lies beside the
    // program; another file of that folder stays out of reach.
    for (const char* name : {"libtavelon_ui.so", "libtavelon_ui.dll"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pluginPath(name), programFolder() / "libtavelon_ui.so");
    }
    EXPECT_EQ(pluginPath("tavelon"), plugins / "tavelon.so");
    for (const char* refused :
         {"", "a/wybor.dll", "a\\wybor.dll", "..", "../wybor.dll", "/usr/lib/wybor.so",
          "C:\\Program Files\\wybor.dll", "wy'bor.dll", "wy\"bor.dll", "wybor\n.dll"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(pluginPath(refused).has_value());
    }
}

} // namespace
