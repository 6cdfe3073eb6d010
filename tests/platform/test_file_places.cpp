// Paths as users type them ("~" for the home folder), the folder each kind of file went to last
// and opens at next, and the name each kind of output suggests.

#include "platform/last_folders.h"
#include "platform/typed_path.h"
#include "tavelon/test/environment_variable.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace tavelon::platform;
using tavelon::test::EnvironmentVariable;
using tavelon::test::TemporaryFolder;

namespace {

TEST(TypedPath, ATildeStandsForTheHomeFolderOnlyWhereAUserMeansIt) {
    const EnvironmentVariable home("HOME", "/home/anna");
    struct Case {
        const char* typed;
        const char* meant;
    };
    const Case cases[] = {
        {"~/rejestr.xlsx", "/home/anna/rejestr.xlsx"},
        {"~", "/home/anna"},
        {"~/", "/home/anna/"},
        {"~/Dokumenty/spis 2026.txt", "/home/anna/Dokumenty/spis 2026.txt"},
        // Another user's home, a tilde inside a name and plain paths stay as typed.
        {"~jan/x.csv", "~jan/x.csv"},
        {"/tmp/~/x.csv", "/tmp/~/x.csv"},
        {"kopia~.txt", "kopia~.txt"},
        {"/srv/dane/x.csv", "/srv/dane/x.csv"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandTypedPath(c.typed), c.meant) << c.typed;
    // A home written with a slash at its end gives no double slash.
    const EnvironmentVariable slashed("HOME", "/home/anna/");
    EXPECT_EQ(expandTypedPath("~/x.csv"), "/home/anna/x.csv");
}

class LastFolders : public ::testing::Test {
protected:
    TemporaryFolder base_{"tavelon-folders"};
    EnvironmentVariable home_{"HOME", (base_.path() / "home").string()};
    EnvironmentVariable config_{"XDG_CONFIG_HOME", (base_.path() / "config").string()};

    void SetUp() override { std::filesystem::create_directories(base_.path() / "home"); }
};

TEST_F(LastFolders, EachKindOpensWhereItWentLastElseInTheHomeFolder) {
    const std::filesystem::path home = base_.path() / "home";
    const std::filesystem::path labels = base_.path() / "etykiety";
    const std::filesystem::path exports = base_.path() / "eksporty";
    std::filesystem::create_directories(labels);
    std::filesystem::create_directories(exports);
    for (FileKind kind : {FileKind::Report, FileKind::Label, FileKind::Export, FileKind::Import,
                          FileKind::Stocktaking})
        EXPECT_EQ(chooserFolder(kind), home) << static_cast<int>(kind);

    rememberFolderOf(FileKind::Label, labels / "etykiety.pdf");
    rememberFolder(FileKind::Export, exports);
    EXPECT_EQ(chooserFolder(FileKind::Label), labels);
    EXPECT_EQ(chooserFolder(FileKind::Export), exports);
    // Each kind keeps its own: the others still open at home.
    EXPECT_EQ(chooserFolder(FileKind::Report), home);
    EXPECT_EQ(chooserFolder(FileKind::Stocktaking), home);
    // Kept in the user's configuration, one small file a kind, the report's under its old name.
    EXPECT_TRUE(std::filesystem::exists(base_.path() / "config" / "tavelon" / "label_folder"));
    rememberFolder(FileKind::Report, exports);
    EXPECT_TRUE(std::filesystem::exists(base_.path() / "config" / "tavelon" / "report_folder"));

    // A fallback stands in for a kind with none kept; a kept folder since removed opens at home.
    EXPECT_EQ(chooserFolder(FileKind::Import, labels), labels);
    std::filesystem::remove(labels);
    EXPECT_EQ(chooserFolder(FileKind::Label), home);
    // A relative folder is never kept.
    rememberFolder(FileKind::Stocktaking, "wzgledny");
    EXPECT_EQ(rememberedFolder(FileKind::Stocktaking), std::filesystem::path());
}

TEST(SuggestedFileName, EveryKindOfOutputHasANameOfItsOwn) {
    std::set<std::string> names;
    for (FileKind kind : {FileKind::Report, FileKind::Label, FileKind::Export, FileKind::Import,
                          FileKind::Stocktaking}) {
        const std::string name = suggestedFileName(kind);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_NE(suggestedFileName(FileKind::Label), suggestedFileName(FileKind::Report));
}

} // namespace
