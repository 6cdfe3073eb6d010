// The library started inside a host that runs the toolkit already (the program): it starts
// nothing of the toolkit, uses the host's boxes, and stops only its own connection. Reaches the
// data source TAVELON of the test run as the library does, and only reads from it.
#include "platform/prompter.h"
#include "platform/wx/wx_prompter.h"
#include "tavelon/test/temporary_folder.h"
#include "ui/core/database.h"
#include "ui/grids/view_manager.h"
#include "ui/library/library_start.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/intl.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace tavelon::platform;
using tavelon::ui::addCatalogues;
using tavelon::ui::Database;
using tavelon::ui::driverAdvice;

namespace {

TEST(LibraryInToolkitHost, UsesTheHostsToolkitAndStopsOnlyItsOwnConnection) {
    wxAppConsole* app = wxApp::GetInstance();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(wxGetLocale(), nullptr);
    RecordingPrompter hosts;
    ScopedPrompter installed(hosts);

    ASSERT_EQ(init_wx(), 1);
    EXPECT_EQ(wxApp::GetInstance(), app);
    // The host made no locale, and the library makes none in a host.
    EXPECT_EQ(wxGetLocale(), nullptr);
    ASSERT_NE(Database::get(), nullptr);
    EXPECT_TRUE(Database::get()->isOpen());
    EXPECT_EQ(Database::get()->aliasName(), "TAVELON");
    EXPECT_NE(dynamic_cast<WxPrompter*>(&Prompter::current()), nullptr);

    close_wx();
    EXPECT_EQ(Database::get(), nullptr);
    EXPECT_EQ(&Prompter::current(), &hosts);
    EXPECT_EQ(wxApp::GetInstance(), app);
    // No advice for the platform the library is tested with.
    EXPECT_TRUE(hosts.calls().empty());
}

// Notes whether the library's connection was still open when the view manager went.
struct ManagerEnd {
    void destroyed() {
        ended = true;
        databaseOpen = Database::get() && Database::get()->isOpen();
    }
    bool ended = false;
    bool databaseOpen = false;
};

TEST(LibraryInToolkitHost, ClosingEndsTheViewManagerWhileItsDatabaseIsOpen) {
    RecordingPrompter hosts;
    ScopedPrompter installed(hosts);
    ASSERT_EQ(init_wx(), 1);
    tavelon::ui::ViewManager& manager = tavelon::ui::ViewManager::ensureGlobal();
    EXPECT_EQ(tavelon::ui::ViewManager::get(), &manager);
    EXPECT_EQ(&tavelon::ui::ViewManager::ensureGlobal(), &manager);
    ManagerEnd end;
    manager.destroyed.connect(&end, &ManagerEnd::destroyed);

    close_wx();
    EXPECT_TRUE(end.ended);
    EXPECT_TRUE(end.databaseOpen);
    EXPECT_EQ(tavelon::ui::ViewManager::get(), nullptr);
    EXPECT_EQ(Database::get(), nullptr);
}

TEST(LibraryInToolkitHost, KeepsTheHostsLocale) {
    wxLocale hosts(wxLANGUAGE_POLISH, wxLOCALE_DONT_LOAD_DEFAULT);
    ASSERT_EQ(wxGetLocale(), &hosts);
    ASSERT_EQ(init_wx(), 1);
    EXPECT_EQ(wxGetLocale(), &hosts);
    close_wx();
    EXPECT_EQ(wxGetLocale(), &hosts);
}

// A message catalogue in the toolkit's file format, holding the given translations.
void writeCatalogue(const std::filesystem::path& file,
                    std::vector<std::pair<std::string, std::string>> entries) {
    entries.insert(entries.begin(), {"", "Content-Type: text/plain; charset=UTF-8\n"});
    const auto n = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28, translations = originals + 8 * n;
    std::uint32_t offset = translations + 8 * n;
    std::string table, strings;
    auto word = [](std::string& out, std::uint32_t value) {
        out.append(reinterpret_cast<const char*>(&value), 4);
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& entry : entries) {
            const std::string& text = pass == 0 ? entry.first : entry.second;
            word(table, static_cast<std::uint32_t>(text.size()));
            word(table, offset);
            strings += text + '\0';
            offset += static_cast<std::uint32_t>(text.size()) + 1;
        }
    std::string header;
    for (std::uint32_t value : {0x950412deu, 0u, n, originals, translations, 0u, offset})
        word(header, value);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << header << table << strings;
}

TEST(Catalogues, AreAddedToTheCurrentLocaleOnly) {
    const tavelon::test::TemporaryFolder folder("tavelon-catalogues");
    const char* format = "ODBC driver: %s\nCurrent version: %s\nRecommended version: %s";
    writeCatalogue(folder / "pl/LC_MESSAGES/fixed_assets.mo",
                   {{format, "Sterownik ODBC: %s\nWersja bieżąca: %s\nWersja zalecana: %s"}});
    const wxString prefix = wxString::FromUTF8(folder.path().string());

    // Without a locale nothing is added.
    ASSERT_EQ(wxGetLocale(), nullptr);
    addCatalogues(prefix);
    EXPECT_EQ(driverAdvice(0, 0, "02.00.0144", "FB", "1"),
              "ODBC driver: FB\nCurrent version: 1\nRecommended version: 02.00.0144");
    {
        wxLocale polish(wxLANGUAGE_POLISH, wxLOCALE_DONT_LOAD_DEFAULT);
        ASSERT_EQ(wxGetLocale(), &polish);
        addCatalogues(prefix);
        EXPECT_TRUE(polish.IsLoaded("fixed_assets"));
        EXPECT_EQ(driverAdvice(0, 0, "02.00.0144", "FB", "1"),
                  wxString::FromUTF8(
                      "Sterownik ODBC: FB\nWersja bieżąca: 1\nWersja zalecana: 02.00.0144"));
    }
}

} // namespace
