// Every top-level window of the dialog library, opened under the Polish catalogues as the
// running program loads them, shown and laid out, then looked over as a user sees it under a
// window manager: within the screen's work area, no control outside the visible part of what
// holds it or over its neighbour, none smaller than its best size, no English text left where the
// catalogues hold a Polish one, dates as dd.mm.yyyy, numbers with a decimal comma, and not a
// warning from the toolkit meanwhile. With TAVELON_WALK_SHOTS set to a folder, each window is
// also saved there as a picture.
#include "platform/wx/polish_locale.h"
#include "platform/wx/wx_prompter.h"
#include "tavelon/test/picture_keys.h"
#include "tavelon/test/toolkit_warnings.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_escape.h"
#include "tavelon/test/window_look.h"
#include "tavelon/test/window_reading.h"
#include "tavelon/test/window_stacking.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/file_helpers.h"
#include "ui/windows/progress.h"
#include "ui/core/properties_dialog.h"
#include "ui/core/table_definition.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/classification_dialog.h"
#include "ui/dialogs/item_choices_dialog.h"
#include "ui/grids/db_editor.h"
#include "ui/grids/db_editor_dialog.h"
#include "ui/grids/db_grid_details_window.h"
#include "ui/grids/filter_dialog.h"
#include "ui/grids/sql_producer.h"
#include "ui/grids/sql_unit_def.h"
#include "ui/grids/table_picker_dialog.h"
#include "ui/grids/view_manager.h"
#include "ui/grids/view_manager_window.h"
#include "ui/labels/label_dialog.h"
#include "ui/ports/comm_settings_dialog.h"
#include "ui/reports/operation_documents_dialog.h"
#include "ui/reports/report_document_dialog.h"
#include "ui/reports/report_style_dialog.h"
#include "ui/settings/settings_dialog.h"
#include "ui/stocktaking/collector_exchange_dialog.h"
#include "ui/transfer/export_import_dialog.h"
#include "ui/users/login_dialog.h"
#include "ui/users/permission_choice_dialog.h"
#include "ui/widgets/properties_dialog_window.h"
#include "ui/widgets/select_item_dialog.h"
#include "ui/widgets/tool_bar.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <wx/generic/msgdlgg.h>
#include <wx/notebook.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstddef>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::faultsOf;
using tavelon::test::Strings;
using tavelon::test::ToolkitWarnings;
using tavelon::test::WhenShown;

namespace {

// The Polish locale first, then the library's catalogues beside the program, as the program
// loads them.
void loadPolishCatalogues(wxLocale& locale) {
    tavelon::platform::initPolishLocale(locale);
    wxLocale::AddCatalogLookupPathPrefix(applicationDir() + "/translations");
    ASSERT_TRUE(locale.AddCatalog("fixed_assets"));
    ASSERT_TRUE(locale.AddCatalog("wxextensions"));
}

class WindowWalk;

// One window: its name and how it is made and shown with the least fixture; the builder calls
// look() on each state of the window worth seeing.
struct WindowCase {
    const char* name;
    bool numbers; // whether the window shows numbers that must carry a decimal comma
    std::function<void(WindowWalk&)> open;
};

// Named in the test's output by the window it opens.
void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowWalk : public tavelon::test::OpenLibraryDatabaseTest,
                   public ::testing::WithParamInterface<WindowCase> {
public:
    // Lays the shown window out, lets the toolkit draw it and notes what is wrong with it.
    void look(wxTopLevelWindow& window, const std::string& state = "") {
        window.Layout();
        // Placed by the window manager first: on a busy machine it takes its time.
        tavelon::test::waitUntilPlaced(window);
        // Drawn as it stands before it is read.
        window.Refresh();
        window.Update();
        const std::string name = GetParam().name + (state.empty() ? "" : "_" + state);
        for (const std::string& fault : faultsOf(window, GetParam().numbers))
            faults.push_back(name + ": " + fault);
        for (const std::string& fault : tavelon::test::pictureKeyFaults(window))
            faults.push_back(name + ": " + fault);
        std::cout << "window " << name << " " << tavelon::test::sizeOnScreen(window) << std::endl;
        readings.read(window, name, name);
        ++looked;
    }

    // Runs the modal window that run() opens and looks at it once it is on screen.
    template <class T>
    void whileModal(const std::function<void()>& run, const std::function<void(T&)>& before = {}) {
        WhenShown<T> driver({[&](T& window) {
            if (before)
                before(window);
            look(window);
            boxOver(window);
            leave(window);
        }});
        run();
        EXPECT_FALSE(driver.timedOut) << "the window never came up";
    }

    // A message box shown over the dialog and closed: the dialog must stay above the program's
    // main window, not fall behind a window it keeps disabled.
    void boxOver(wxDialog& dialog) {
        if (dialog.GetTitle().empty())
            return;
        if (!tavelon::test::windowManagerRuns()) {
            faults.push_back("no window manager stacks the windows (scripts/lib/gui_display)");
            return;
        }
        WhenShown<wxGenericMessageDialog> close({[](wxGenericMessageDialog& box) {
            tavelon::test::waitUntilPlaced(box);
            box.EndModal(wxID_OK);
        }});
        tavelon::platform::WxPrompter().message(tavelon::platform::MessageKind::Information,
                                                "Tavelon", "Dane zapisano");
        // The box let go by the window manager: the stacking it leaves is the one read.
        tavelon::test::waitFor([] { return tavelon::test::letGo("Tavelon"); });
        if (!tavelon::test::stackedAbove(dialog.GetTitle(), main_->GetTitle()))
            faults.push_back(std::string(GetParam().name) +
                             ": below the main window after a message box closed");
    }

    // Leaves the dialog as a user does: by Escape when it offers Cancel or Close, which must
    // close it; any dialog still up is then cancelled (or hidden, shown without a loop).
    void leave(wxDialog& dialog) {
        if (tavelon::test::offersWayOut(dialog))
            if (const std::string fault = tavelon::test::escapeFault(dialog); !fault.empty())
                faults.push_back(std::string(GetParam().name) + ": " + fault);
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
        else if (dialog.IsShown())
            dialog.Hide();
    }

    Database& libraryDatabase() { return database(); }

    Strings faults;
    int looked = 0;
    // The pictures are read while the walk goes on.
    tavelon::test::WindowReadings readings;
    tavelon::test::NoToolTips noTips;

protected:
    void SetUp() override {
        OpenLibraryDatabaseTest::SetUp();
        loadPolishCatalogues(locale_);
        // The program's main window, maximised as the program shows it, under every window.
        main_ = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("Rejestr Tavelon"));
        main_->Maximize();
        main_->Show();
        wxTheApp->SetTopWindow(main_);
        tavelon::test::waitUntilPlaced(*main_);
    }

    void TearDown() override {
        wxTheApp->SetTopWindow(nullptr);
        main_->Destroy();
        tavelon::test::processPending();
        OpenLibraryDatabaseTest::TearDown();
    }

    wxLocale locale_;
    wxFrame* main_ = nullptr;
};

const char* const columnPage =
    "<html><head><meta charset=\"utf-8\"><style>\n"
    "// Column styles begin\n"
    "td.C1 { text-align: left; white-space: normal }\n"
    "td.C2 { text-align: right; white-space: nowrap }\n"
    "td.C3 { text-align: center; white-space: nowrap }\n"
    "// Column styles end\n"
    "</style></head><body>\n"
    "<table class=\"global_font\" style=\"font-family: serif; font-size: 12pt\">\n"
    "<tr><td class=\"header\" id=\"H1\">Nazwa</td><td class=\"header\" id=\"H2\">Wartość "
    "początkowa</td><td class=\"header\" id=\"H3\">Data przyjęcia</td></tr>\n"
    "<tr><td class=\"C1\">Zestaw komputerowy</td><td class=\"C2\">12\u00a0345,67</td>"
    "<td class=\"C3\">05.01.2026</td></tr>\n"
    "</table></body></html>";

// A producer with a column of each kind the filter panels show, one date bound already set.
void filterDialog(WindowWalk& walk) {
    SqlProducer producer;
    producer.units().reserve(8);
    const auto add = [&](const char* name, FieldType type, int precision) -> SqlUnitDef& {
        SqlUnitDef unit(walk.libraryDatabase());
        unit.setDisplayName(wxString::FromUTF8(name));
        unit.setSql("\"" + wxString::FromUTF8(name) + "\"");
        unit.setType(type);
        unit.numberRestrictions().setPrecision(precision);
        return producer.units().emplace_back(unit);
    };
    add("Nazwa", ftString, 0);
    SqlUnitDef& date = add("Data przyjęcia", ftDate, 0);
    date.filterSettings()->setFromChecked(true);
    date.filterSettings()->setDateFrom(wxDateTime(5, wxDateTime::Jan, 2026));
    SqlUnitDef& amount = add("Wartość", ftCurrency, 2);
    amount.filterSettings()->setFromChecked(true);
    amount.filterSettings()->setRangeFrom(1234.5);
    FilterDialog dialog(nullptr, wxID_ANY);
    dialog.setSqlProducer(producer);
    walk.whileModal<FilterDialog>([&] { dialog.execute(); });
}

void reportWindow(WindowWalk& walk, int browserKind) {
    ReportDialog dialog(nullptr, browserKind);
    dialog.setPage(wxString::FromUTF8(columnPage));
    dialog.Show();
    walk.look(dialog);
    walk.leave(dialog);
}

// A report of many pages: the row that moves through them shown too, its count complete.
void reportWindowPages(WindowWalk& walk) {
    ReportDialog dialog(nullptr, 0);
    std::string page = "<html><head><meta charset=\"utf-8\"></head><body><table>";
    for (int i = 1; i <= 2000; ++i)
        page += "<tr><td>Środek trwały " + std::to_string(i) + "</td></tr>";
    dialog.setPage(wxString::FromUTF8(page + "</table></body></html>"));
    dialog.Show();
    EXPECT_TRUE(tavelon::test::waitFor([&] { return dialog.pagesComplete(); }));
    EXPECT_GT(dialog.pageCount(), 1u);
    walk.look(dialog);
    walk.leave(dialog);
}

void reportSettings(WindowWalk& walk) {
    ReportSettingsDialog dialog(nullptr);
    wxString page = wxString::FromUTF8(columnPage);
    walk.whileModal<ReportSettingsDialog>([&] { dialog.execute(page, true); });
}

void portSettings(WindowWalk& walk) {
    CommSettingsDialog dialog(nullptr, {CommSettingsDialog::infraredAvailable});
    dialog.applyFlags();
    dialog.Show();
    walk.look(dialog);
    walk.leave(dialog);
}

void exportImport(WindowWalk& walk) {
    ExportImportDialog dialog(nullptr, walk.libraryDatabase(), "SELECT 1", "wymiana");
    dialog.Show();
    walk.look(dialog, "export");
    if (auto book = tavelon::test::controlsOf<wxNotebook>(&dialog); !book.empty()) {
        book.front()->SetSelection(1);
        walk.look(dialog, "import");
    }
    walk.leave(dialog);
}

void aboutBox(WindowWalk& walk) {
    AboutDialog dialog(nullptr, "Tavelon", wxString::FromUTF8("Ewidencja środków trwałych"), "1.0");
    dialog.setCopyrightYears("2024-2026");
    walk.whileModal<AboutDialog>([&] { dialog.executeAbout(); });
}

// As the view strip asks for a view's name.
void selectItem(WindowWalk& walk) {
    SelectItemDialog dialog(nullptr);
    dialog.SetTitle(_("Save View As"));
    wxArrayString items;
    for (const char* item : {"Budynki i lokale", "Maszyny i urządzenia", "Środki transportu"})
        items.push_back(wxString::FromUTF8(item));
    dialog.setItems(items);
    walk.whileModal<SelectItemDialog>([&] { dialog.ShowModal(); });
}

void login(WindowWalk& walk) {
    wxArrayString logins;
    logins.push_back("ADMIN");
    logins.push_back(wxString::FromUTF8("księgowa"));
    LoginDialog dialog(nullptr, logins);
    walk.whileModal<LoginDialog>([&] { dialog.execute(); });
}

void permission(WindowWalk& walk) {
    UserManagerPermissionDialog dialog(1, nullptr, wxID_ANY, _("Permission change"));
    walk.whileModal<UserManagerPermissionDialog>([&] { dialog.ShowModal(); });
}

void progress(WindowWalk& walk) {
    ProgressWindow window;
    window.begin("Amortyzacja", "Przeliczanie środków...", 10, true);
    window.update(3, "");
    ASSERT_NE(window.dialog(), nullptr);
    walk.look(*window.dialog());
    window.end();
}

void addItem(WindowWalk& walk) {
    AddItemDialog dialog(nullptr);
    walk.whileModal<AddItemDialog>([&] { dialog.execute(); });
}

void editItem(WindowWalk& walk) {
    EditItemDialog dialog(nullptr);
    walk.whileModal<EditItemDialog>([&] { dialog.execute(); });
}

// The classification picker over the shipped file, on a group with two rates.
void classification(WindowWalk& walk) {
    GusDialog dialog(nullptr, "101", 2.5);
    walk.whileModal<GusDialog>([&] { dialog.ShowModal(); });
}

// A form of each kind of field the library asks for: text, list, date, amount, more fields than
// its rows so that it scrolls.
void properties(WindowWalk& walk) {
    PropertiesDialogWindow dialog(nullptr);
    dialog.setTitle(wxString::FromUTF8("Przyjęcie środka trwałego"));
    wxArrayString places;
    places.push_back(wxString::FromUTF8("Magazyn główny"));
    places.push_back(wxString::FromUTF8("Biuro zarządu"));
    dialog.addProperty(PropertiesDialogUnit(wxString::FromUTF8("Nazwa"), ftString,
                                            wxVariant(wxString::FromUTF8("Zestaw komputerowy"))));
    dialog.addProperty(PropertiesDialogUnit(wxString::FromUTF8("Miejsce użytkowania"), places,
                                            wxArrayString(), wxVariant(places[0])));
    dialog.addProperty(PropertiesDialogUnit(wxString::FromUTF8("Data przyjęcia"), ftDate,
                                            wxVariant(wxDateTime(13, wxDateTime::Dec, 2026))));
    dialog.addProperty(PropertiesDialogUnit(wxString::FromUTF8("Wartość początkowa"), ftCurrency,
                                            wxVariant(1850000.0)));
    for (int i = 1; i <= 8; ++i)
        dialog.addProperty(PropertiesDialogUnit(
            wxString::FromUTF8("Uwagi ") + wxString::Format("%d", i), ftString, wxVariant()));
    walk.whileModal<PropertiesDialogWindow>([&] { dialog.execute(); });
}

void labelDialog(WindowWalk& walk) {
    // The default settings: the sheet printer, with the first label's position.
    LabelDialog dialog(nullptr, "SELECT * FROM \"Tavelon\"", 1);
    walk.whileModal<LabelDialog>([&] { dialog.ShowModal(); });
}

void documentDialog(WindowWalk& walk) {
    DocumentDialog dialog(nullptr, "SELECT * FROM \"Tavelon\"", "SELECT * FROM \"Historia\"");
    walk.whileModal<DocumentDialog>([&] { dialog.ShowModal(); });
}

// The settings as db/ starts them, each page in turn (chosen before the window is shown, so
// that its picture shows it too).
void settingsDialog(WindowWalk& walk) {
    for (int page = 0; page < 3; ++page) {
        SettingsDialog dialog(nullptr, walk.libraryDatabase(), nullptr, [](bool) {});
        auto books = tavelon::test::controlsOf<wxNotebook>(&dialog);
        ASSERT_EQ(books.size(), 1u);
        ASSERT_EQ(books.front()->GetPageCount(), 3u);
        books.front()->SetSelection(page);
        dialog.Show();
        EXPECT_TRUE(books.front()->GetPage(page)->IsShownOnScreen());
        walk.look(dialog, "page" + std::to_string(page + 1));
        walk.leave(dialog);
    }
}

// The view strip with a long view name shown, in a frame of its own.
void viewPanel(WindowWalk& walk) {
    Database& database = walk.libraryDatabase();
    ASSERT_TRUE(database.execQuery("INSERT INTO \"_VIEWS\" VALUES (?, 'FieldCount', '0')",
                                   {wxString::FromUTF8("Srodki#Środki trwałe według grup 2026")}));
    {
        ViewManager manager(database);
        SqlProducer producer;
        producer.disableUpdating();
        manager.setViewsGroup(&producer, "Srodki");
        wxFrame frame(nullptr, wxID_ANY, wxString::FromUTF8("Widoki"));
        auto* panel = new ViewPanel(&frame);
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->Add(panel);
        frame.SetSizer(box);
        panel->viewCombo()->setSqlProducer(&producer);
        frame.SetClientSize(box->CalcMin());
        frame.Show();
        // The bold label measures its own font only once it is on screen, and the window
        // manager frames the window meanwhile: the client size is set again then.
        tavelon::test::waitUntilPlaced(frame);
        frame.SetClientSize(box->CalcMin());
        walk.look(frame);
        frame.Hide();
    }
    database.execQuery("DELETE FROM \"_VIEWS\"");
}

// With a stocktaking, so that all four choices show.
void communication(WindowWalk& walk) {
    CommunicationDialog dialog(nullptr, "", "", "SELECT 1", false,
                               wxString::FromUTF8("Spis z natury 2026"), nullptr, nullptr);
    walk.whileModal<CommunicationDialog>([&] { dialog.ShowModal(); });
}

// The sending exchange's progress window with a six-digit count.
void sendProgress(WindowWalk& walk) {
    ProgressWindow window;
    const std::string title = "Wysyłanie danych do urządzenia przenośnego";
    tavelon::platform::ProgressScope run(window, title, title + " (000000) ...", -1, false);
    run.update(100000, title + " (100000) ...");
    auto* shown = tavelon::test::shownWindow<wxProgressDialog>();
    ASSERT_NE(shown, nullptr);
    walk.look(*shown);
}

// The report window's own progress windows, the save's and the sheets' to the printer, with the
// catalogue's texts and the count of the million-asset report's last page.
void reportProgress(WindowWalk& walk) {
    for (const auto& [title, message] : {std::pair{_("Save report"), _("Saving the report")},
                                         std::pair{_("Report"), _("Printing the pages")}}) {
        ProgressWindow window;
        tavelon::platform::ProgressScope run(window, title.utf8_string(), message.utf8_string(),
                                             2251, true);
        run.update(2250,
                   wxString::Format(_("Page %ld of %zu"), 2250L, std::size_t(2251)).utf8_string());
        auto* shown = tavelon::test::shownWindow<wxProgressDialog>();
        ASSERT_NE(shown, nullptr);
        walk.look(*shown, message.utf8_string());
    }
}

// The table picker over every table of the schema, the asset register among them.
void tablePicker(WindowWalk& walk) {
    TablePickerDialog dialog(nullptr, &walk.libraryDatabase(), nullptr);
    walk.whileModal<TablePickerDialog>([&] { dialog.ShowModal(); });
}

// A table editor as the settings dialog opens one, with its rows, then the details view of
// the first row.
void tableEditor(WindowWalk& walk) {
    Database& database = walk.libraryDatabase();
    for (const char* sql :
         {"CREATE TABLE \"Konta\" (\"Numer\" INTEGER PRIMARY KEY, \"Nazwa\" VARCHAR(60), "
          "\"Limit\" NUMERIC(15,2))",
          "CREATE TABLE \"_KontaD\" (\"Section\" VARCHAR(32), \"Key\" VARCHAR(32), "
          "\"Value\" VARCHAR(200))",
          "INSERT INTO \"_KontaD\" VALUES ('Numer', 'Type', 'integer'), "
          "('Numer', 'PrimaryKey', '1'), ('Nazwa', 'Type', 'string'), "
          "('Limit', 'Type', 'currency'), ('Limit', 'Precision', '2')"})
        ASSERT_TRUE(database.execQuery(sql)) << sql;
    ASSERT_TRUE(database.execQuery(
        wxString::FromUTF8("INSERT INTO \"Konta\" VALUES (401, 'Zużycie materiałów', 1234.5), "
                           "(402, 'Usługi obce', 300)")));
    TableDefinition table(database, "Konta");
    {
        wxFrame frame(nullptr, wxID_ANY, "Tavelon");
        DbEditorDialog editor(&frame, table);
        WhenShown<DbEditorDialog> driver(
            {[&](DbEditorDialog& shown) {
                EXPECT_TRUE(tavelon::test::waitFor(
                    [&] { return shown.GetDbGridWindow()->numberOfRows() > 0; }, 30000));
                walk.look(shown);
                shown.GetDbGridWindow()->showDetails();
                walk.look(shown, "details");
                walk.leave(shown);
            }},
            std::chrono::seconds(60));
        editor.execute();
        EXPECT_FALSE(driver.timedOut) << "the window never came up";
    }
    ViewManager::destroyGlobal();
    database.execQuery("DROP TABLE \"_KontaD\"");
}

// The asset register's table editor, which keeps a history, and its history window opened from
// the editor's tool bar.
void tableHistory(WindowWalk& walk) {
    TableDefinition table(walk.libraryDatabase(), "Tavelon");
    {
        DbEditorDialog editor(wxTheApp->GetTopWindow(), table);
        bool historyShown = false;
        WhenShown<DbEditorDialog> driver(
            {[&](DbEditorDialog& shown) {
                WhenShown<DbEditorDialog> history(
                    {[&](DbEditorDialog& window) {
                        historyShown = true;
                        walk.look(window, "history");
                        walk.leave(window);
                    }},
                    std::chrono::seconds(30), wxID_ABORT, [&shown]() -> DbEditorDialog* {
                        for (wxWindow* window : wxTopLevelWindows)
                            if (auto* found = dynamic_cast<DbEditorDialog*>(window);
                                found && found != &shown && found->IsModal())
                                return found;
                        return nullptr;
                    });
                ASSERT_NE(shown.toolBar(), nullptr);
                tavelon::test::clickTool(shown.toolBar()->toolBar(), idHistoryTool);
                EXPECT_FALSE(history.timedOut);
                walk.leave(shown);
            }},
            std::chrono::seconds(60));
        editor.execute();
        EXPECT_FALSE(driver.timedOut) << "the window never came up";
        EXPECT_TRUE(historyShown) << "the history window never came up";
    }
    ViewManager::destroyGlobal();
}

const std::vector<WindowCase> windows = {
    {"FilterDialog", true, filterDialog},
    {"ReportWindowHtml", true, [](WindowWalk& walk) { reportWindow(walk, 1); }},
    {"ReportWindowWeb", true, [](WindowWalk& walk) { reportWindow(walk, 0); }},
    {"ReportWindowPages", true, reportWindowPages},
    {"ReportSettings", true, reportSettings},
    {"PortSettings", false, portSettings},
    {"ExportImport", true, exportImport},
    {"AboutBox", false, aboutBox},
    {"SelectItem", true, selectItem},
    {"Login", false, login},
    {"Permission", false, permission},
    {"Progress", false, progress},
    {"AddItem", false, addItem},
    {"EditItem", false, editItem},
    {"Classification", true, classification},
    {"Properties", true, properties},
    {"LabelDialog", false, labelDialog},
    {"DocumentDialog", false, documentDialog},
    {"ViewPanel", false, viewPanel},
    {"Communication", false, communication},
    {"SendProgress", false, sendProgress},
    {"ReportProgress", false, reportProgress},
    {"TablePicker", false, tablePicker},
    {"TableEditor", true, tableEditor},
    {"TableHistory", true, tableHistory},
    {"SettingsDialog", true, settingsDialog},
};

TEST_P(WindowWalk, ShowsWholePolishTextsAndPolishForms) {
    ToolkitWarnings warnings;
    GetParam().open(*this);
    EXPECT_GT(looked, 0) << "the window was never looked at";
    for (std::string& fault : readings.faults())
        faults.push_back(std::move(fault));
    EXPECT_EQ(faults, Strings{});
    EXPECT_EQ(warnings.messages(), Strings{});
}

// The look itself finds each kind of fault it is there for.
TEST(WindowWalkLook, FindsCutCoveredOutsideEnglishAndNonPolishForms) {
    wxLocale locale;
    loadPolishCatalogues(locale);
    wxDialog dialog(nullptr, wxID_ANY, wxString::FromUTF8("Próba"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // A text the catalogue translates, left in English.
    sizer->Add(new wxButton(&dialog, wxID_ANY, "Export data"));
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, wxString::FromUTF8("Zapłacono 2026-01-05")));
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, "Kwota 1234.50"));
    auto* cut = new wxButton(&dialog, wxID_ANY, wxString::FromUTF8("Długi przycisk z opisem"));
    sizer->Add(cut);
    auto* first = new wxStaticText(&dialog, wxID_ANY, wxString::FromUTF8("Pierwszy"));
    auto* second = new wxStaticText(&dialog, wxID_ANY, wxString::FromUTF8("Drugi"));
    auto* beyond = new wxStaticText(&dialog, wxID_ANY, wxString::FromUTF8("Poza oknem"));
    sizer->Add(first);
    sizer->Add(second);
    sizer->Add(beyond);
    dialog.SetSizerAndFit(sizer);
    dialog.Show();
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(dialog));
    cut->SetSize(wxSize(20, cut->GetSize().y));
    second->Move(first->GetPosition() + wxPoint(4, 4));
    beyond->Move(wxPoint(4, dialog.GetClientSize().y - 4));
    const Strings faults = faultsOf(dialog, true);
    const auto found = [&](const std::string& start) {
        for (const std::string& fault : faults)
            if (fault.rfind(start, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(found("cut: wxButton")) << ::testing::PrintToString(faults);
    EXPECT_TRUE(found("untranslated: wxButton 'Export data'")) << ::testing::PrintToString(faults);
    EXPECT_TRUE(found("date not dd.mm.yyyy")) << ::testing::PrintToString(faults);
    EXPECT_TRUE(found("decimal point")) << ::testing::PrintToString(faults);
    EXPECT_TRUE(found("overlap: wxStaticText 'Pierwszy'")) << ::testing::PrintToString(faults);
    EXPECT_TRUE(found("outside: wxStaticText 'Poza oknem'")) << ::testing::PrintToString(faults);
    EXPECT_FALSE(found("outside: wxStaticText 'Pierwszy'")) << ::testing::PrintToString(faults);
    dialog.Hide();
}

// The window manager's stacking is read as the user sees it: of two windows, the one raised
// last stands above.
TEST(WindowWalkLook, ReadsWhichWindowTheWindowManagerStacksAbove) {
    if (!tavelon::test::windowManagerRuns())
        GTEST_SKIP() << "no window manager (the GUI pass runs under scripts/lib/gui_display)";
    wxFrame first(nullptr, wxID_ANY, wxString::FromUTF8("Okno pierwsze"));
    wxFrame second(nullptr, wxID_ANY, wxString::FromUTF8("Okno drugie"));
    first.Show();
    second.Show();
    // Both mapped and managed before either is raised.
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(first));
    ASSERT_TRUE(tavelon::test::waitUntilPlaced(second));
    for (wxFrame* top : {&first, &second}) {
        top->Raise();
        wxFrame* other = top == &first ? &second : &first;
        tavelon::test::waitFor(
            [&] { return tavelon::test::stackedAbove(top->GetTitle(), other->GetTitle()); });
        EXPECT_TRUE(tavelon::test::stackedAbove(top->GetTitle(), other->GetTitle()))
            << top->GetTitle().utf8_string();
        EXPECT_FALSE(tavelon::test::stackedAbove(other->GetTitle(), top->GetTitle()));
    }
    first.Hide();
    second.Hide();
}

INSTANTIATE_TEST_SUITE_P(Library, WindowWalk, ::testing::ValuesIn(windows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
