// The main window's buttons in the real main window over the sample data, the dialog library
// answered by the recording stand-in: a purchase and a location change entered in the real
// properties dialog, and what the other buttons hand the library.

#include "Kestrel/KestrelBase/ASUserManager.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/ifileutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.h"
#include "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.h"
#include "Kestrel/KestrelSqlGui/ASNumberEdit.h"
#include "Kestrel/KestrelSqlGui/ASRestrictedStringEdit.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"
#include "Kestrel/KestrelSqlGui/PropertiesDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/RestrictedComboBox.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/idbgrid.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "Kestrel/KestrelSqlGui/ipropertiesdialogwx.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "main/register/MainModuleUnit.h"
#include "main/register/attachments.h"
#include "main/register/dialog_library.h"
#include "main/register/register_context.h"
#include "platform/prompter.h"
#include "platform/wx/modal_focus.h"
#include "tavelon/test/dialog_library_standin.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using namespace tavelon::test;
using Lines = std::vector<std::string>;

namespace {

// The shown button of that caption (the window's own hidden edit button has the same one).
TASToolbarButton* findButton(wxWindow& window, const std::string& caption) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* button = dynamic_cast<TASToolbarButton*>(child);
            button && button->Caption() == caption && button->IsShown())
            return button;
        if (TASToolbarButton* found = findButton(*child, caption))
            return found;
    }
    return nullptr;
}

// Every shown button of the window's bar, in the order of creation.
void shownButtons(wxWindow& window, std::vector<TASToolbarButton*>& found) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* button = dynamic_cast<TASToolbarButton*>(child);
            button && button->IsShownOnScreen() && !button->Separator())
            found.push_back(button);
        shownButtons(*child, found);
    }
}

// Enters the text in the named field of the shown form through its control.
void enter(TPropertiesDialogForm& form, const std::string& name, const std::string& text) {
    for (wxWindow* child : form.panelArea().GetChildren()) {
        auto* panel = dynamic_cast<IPropertiesDialogPanel*>(child);
        if (!panel || panel->caption() != name)
            continue;
        if (auto* string = dynamic_cast<IPropertiesDialogStringPanel*>(panel))
            string->editor().putText(text);
        else if (auto* number = dynamic_cast<IPropertiesDialogNumberPanel*>(panel))
            number->editor().putText(text);
        else
            panel->setValue(text);
        return;
    }
    ADD_FAILURE() << "no field " << name;
}

Lines fieldsOf(TPropertiesDialogForm& form) {
    Lines out;
    for (wxWindow* child : form.panelArea().GetChildren())
        if (auto* panel = dynamic_cast<IPropertiesDialogPanel*>(child))
            out.push_back(panel->caption() + "=" + panel->valueAsString());
    return out;
}

class MainWindowCommands : public ProgramDatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        for (const char* script : {"010_vocabularies.sql", "020_assets.sql", "030_operations.sql",
                                   "040_stocktaking.sql", "050_settings.sql"})
            loadScript(
                (std::filesystem::path(tavelon::test::sourcePath("db/sample")) / script).string());
    }
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        ASSERT_TRUE(bindDialogLibrary(DialogLibrary, DialogLibraryStandIn::folder()));
        standIn_.reset();
        // The user may do everything.
        standIn_.script("check_object_access", "1");
        module_ = std::make_unique<TMainModule>(nullptr);
        MainModule = module_.get();
        IDbEditorDialog& window = *module_->TavelonDb;
        window.Open();
        window.dbGrid()->setBlank(false);
        window.sqlProducer()->enableUpdating();
        settle();
        standIn_.reset();
        standIn_.script("check_object_access", "1");
    }
    void TearDown() override {
        if (module_ && module_->TavelonDb->hasForm())
            module_->TavelonDb->Close();
        processPending();
        MainModule = nullptr;
        module_.reset();
        unbindDialogLibrary(DialogLibrary);
        ProgramDatabaseTest::TearDown();
    }

    void settle() {
        if (module_->TavelonDb->hasForm()) {
            EXPECT_TRUE(
                waitFor([&] { return module_->TavelonDb->form()->producer().state() == 0; }, 60000))
                << "the view's run never ended";
        }
        processPending();
    }
    void click(const std::string& caption) {
        TASToolbarButton* button = findButton(*module_->TavelonDb->form(), caption);
        ASSERT_NE(button, nullptr) << caption;
        button->Click();
        settle();
    }
    // Makes the row of the item the main window's current one.
    void selectItem(const std::string& id) {
        TDataSet& data = *module_->TavelonDb->query();
        for (data.First(); !data.Eof(); data.Next())
            if (data.FieldByName("ID Przedmiotu").AsString() == id)
                return;
        FAIL() << "no row " << id;
    }
    bool showsItem(const std::string& id) {
        TDataSet& data = *module_->TavelonDb->query();
        for (data.First(); !data.Eof(); data.Next())
            if (data.FieldByName("ID Przedmiotu").AsString() == id)
                return true;
        return false;
    }
    // The library's dialogs called, without the access manager's traffic.
    Lines dialogCalls() const {
        Lines out;
        for (const std::string& call : standIn_.calls())
            if (call.find("access_manager_object(") == std::string::npos &&
                call.rfind("check_object_access(", 0) != 0)
                out.push_back(call);
        return out;
    }
    Lines shown() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    DialogLibraryStandIn standIn_{DialogLibraryStandIn::folder()};
    tavelon::platform::RecordingPrompter prompter_;
    tavelon::platform::ScopedPrompter prompts_{prompter_};
    IPropertiesDialogWxFactory dialogs_;
    ScopedPropertiesDialogFactory installedDialogs_{dialogs_};
    std::unique_ptr<TMainModule> module_;
};

TEST_F(MainWindowCommands, APurchaseAndALocationChangeThroughTheButtons) {
    module_->Settings->WriteString("Documents", "ShowDocAfterGen", "1");
    Lines fields;
    standIn_.script("show_add_item_dialog", "0");
    {
        WhenShown<TPropertiesDialogForm> driver({[&](TPropertiesDialogForm& form) {
                                                    fields = fieldsOf(form);
                                                    enter(form, "ID Przedmiotu", "1001");
                                                    enter(form, "Nazwa", "Regał magazynowy");
                                                    enter(form, "Kategoria", "Środki trwałe");
                                                    // Dated before today: the purchase and
                                                    // registration dates with it.
                                                    enter(form, "Data Nabycia", "2024-03-15");
                                                    enter(form, "Data Ewidencji", "2024-03-15");
                                                    enter(form, "Data Danych", "2024-03-15");
                                                    enter(form, "Wartosc Poczatkowa", "1234,56");
                                                    enter(form, "Wartosc Pocz. Bil.", "1234,56");
                                                    form.okButton().Click();
                                                }},
                                                std::chrono::seconds(20), wxID_CANCEL);
        click("&Dodaj Przedmiot");
        EXPECT_EQ(driver.stepsRun(), 1u);
        EXPECT_FALSE(driver.leftOpen) << ::testing::PrintToString(fields);
    }
    EXPECT_EQ(rows("SELECT \"Nazwa\", \"Typ Operacji\", \"Wartosc Poczatkowa\"::text FROM "
                   "\"Tavelon\" WHERE \"ID Przedmiotu\"=1001"),
              (std::vector<Lines>{{"Regał magazynowy", "zakup", "1234.56"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Historia\" WHERE \"ID Przedmiotu\"=1001"),
              (std::vector<Lines>{{"1"}}));
    EXPECT_EQ(dialogCalls(),
              (Lines{"show_add_item_dialog()",
                     "print_documents(" + recordedText(itemQueryByLiteralId("1001")) + ", 0)"}));
    ASSERT_NE(module_->NewItemOp, nullptr);

    // The new row, shown after the refresh, relocated.
    selectItem("1001");
    standIn_.reset();
    standIn_.script("check_object_access", "1");
    standIn_.script("show_edit_item_dialog", "1");
    {
        WhenShown<TPropertiesDialogForm> driver({[&](TPropertiesDialogForm& form) {
                                                    fields = fieldsOf(form);
                                                    enter(form, "Budynek", "Magazyn centralny");
                                                    enter(form, "Data Danych", "2024-04-02");
                                                    form.okButton().Click();
                                                }},
                                                std::chrono::seconds(20), wxID_CANCEL);
        click("&Edycja");
        EXPECT_EQ(driver.stepsRun(), 1u);
        EXPECT_FALSE(driver.leftOpen) << ::testing::PrintToString(fields);
    }
    EXPECT_EQ(module_->CurrentItemId, "1001");
    EXPECT_EQ(rows("SELECT \"Budynek\", \"Typ Operacji\" FROM \"Tavelon\" WHERE \"ID "
                   "Przedmiotu\"=1001"),
              (std::vector<Lines>{{"Magazyn centralny", "zmiana lokalizacji"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Historia\" WHERE \"ID Przedmiotu\"=1001"),
              (std::vector<Lines>{{"2"}}));
    EXPECT_EQ(dialogCalls(),
              (Lines{"show_edit_item_dialog()",
                     "print_documents(" + recordedText(itemQueryByLiteralId("1001")) + ", 0)"}));
    EXPECT_EQ(shown(), Lines{"Lokalizacja przedmiotu została zmieniona."});
    module_->Settings->WriteString("Documents", "ShowDocAfterGen", "0");
}

// The purchase form offers the classification picker on "Symbol GUS" and "Stawka".
TEST_F(MainWindowCommands, ThePurchaseFormOffersTheClassificationPicker) {
    standIn_.script("show_add_item_dialog", "0");
    Lines choosers;
    {
        WhenShown<TPropertiesDialogForm> driver(
            {[&](TPropertiesDialogForm& form) {
                for (wxWindow* child : form.panelArea().GetChildren())
                    if (auto* panel = dynamic_cast<IPropertiesDialogPanel*>(child);
                        panel && panel->chooseButton())
                        choosers.push_back(panel->caption());
                form.EndModal(wxID_CANCEL);
            }},
            std::chrono::seconds(20), wxID_CANCEL);
        click("&Dodaj Przedmiot");
        EXPECT_EQ(driver.stepsRun(), 1u);
    }
    EXPECT_EQ(choosers, (Lines{"Symbol GUS", "Stawka"}));
}

TEST_F(MainWindowCommands, TheOtherButtonsHandTheLibraryTheirArguments) {
    selectItem("3");
    const std::string windowSql = module_->TavelonDb->query()->SQL();
    const std::string conditions = module_->TavelonDb->sqlProducer()->generateWhereParams();
    click("&Wydruk Etykiet");
    click("D&okumenty");
    click("Ko&munikacja");
    click("&Użytkownicy");
    click("Pr&awa");
    click("O Pro&gramie");
    EXPECT_EQ(standIn_.calls(),
              (Lines{"label_dialog(" + recordedText(windowSql) + ", 3)",
                     "document_dialog(" + recordedText(itemQueryByLiteralId("3")) + ", " +
                         recordedText(conditions.empty()
                                          ? "SELECT * FROM \"Tavelon\""
                                          : "SELECT * FROM \"Tavelon\" WHERE " + conditions) +
                         ")",
                     "communication_dialog(\"\", \"COM2,115200,N,8,1,Brak,IR\", " +
                         recordedText(windowSql) + ", 1, \"\", function, function)",
                     "user_manager_dialog()", "access_manager_dialog()", "show_about_dialog()"}));
}

TEST_F(MainWindowCommands, TheSettingsDialogAppliesThePrintDialogAndSortedLookupsAtOnce) {
    IDbEditorDialog::setShowSysPrintDialog(true);
    module_->TavelonDef->setSortedLookups(false);
    module_->Settings->WriteString("Reports", "SysPrintDialog", "0");
    module_->Settings->WriteString("Other", "SortedLookups", "1");
    standIn_.script("settings_dialog", "0");
    click("Us&tawienia");
    EXPECT_TRUE(IDbEditorDialog::showSysPrintDialog());
    EXPECT_FALSE(module_->TavelonDef->sortedLookups());
    standIn_.forget("settings_dialog");
    standIn_.script("settings_dialog", "1");
    click("Us&tawienia");
    EXPECT_FALSE(IDbEditorDialog::showSysPrintDialog());
    EXPECT_TRUE(module_->TavelonDef->sortedLookups());
    module_->Settings->WriteString("Reports", "SysPrintDialog", "1");
    module_->Settings->WriteString("Other", "SortedLookups", "0");
    IDbEditorDialog::setShowSysPrintDialog(true);
}

TEST_F(MainWindowCommands, AttachmentsWithoutTheProgramExplainWhatItAdds) {
    TemporaryFolder empty("tavelon-path");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", empty.path().c_str(), 1);
    selectItem("3");
    click("&Załączniki");
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(shown(), Lines{kAttachmentsInformation});
}

TEST_F(MainWindowCommands, PomocHandsTheManualBesideTheProgramToTheDesktopsViewer) {
    // A stand-in viewer that notes what it was asked to open.
    TemporaryFolder bin("tavelon-viewer");
    const std::filesystem::path opened = bin.path() / "opened";
    {
        std::ofstream script(bin.path() / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    }
    std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
    const std::filesystem::path manual =
        std::filesystem::path(tavelon::kestrel::programFolder()) / "Tavelon.pdf";
    ASSERT_TRUE(std::filesystem::is_regular_file(manual)) << "the build makes the manual";
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.path().c_str(), 1);
    click("&Pomoc");
    ::setenv("PATH", path.c_str(), 1);
    // The opener runs on its own: the window is not kept waiting for it.
    const auto openedText = [&] {
        std::ifstream in(opened, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(tavelon::test::waitFor([&] { return openedText() == manual.string(); }))
        << openedText();
    EXPECT_EQ(shown(), Lines{});
}

TEST_F(MainWindowCommands, TheCollectorDialogsRefreshShowsRowsWrittenMeanwhile) {
    ASSERT_TRUE(database_->execQuery(
        "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Nazwa\") VALUES "
        "(2001,'tavelon','Skaner')"));
    EXPECT_FALSE(showsItem("2001"));
    standIn_.script("communication_dialog:callbacks", "refresh");
    click("Ko&munikacja");
    EXPECT_TRUE(showsItem("2001"));
    ASSERT_TRUE(database_->execQuery("DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=2001"));
}

// Another user deletes the item under the cursor; the refresh button brings only what changed
// and the status bar names the item the cursor left, as the grid showed it.
TEST_F(MainWindowCommands, TheStatusBarNamesTheItemAnotherUserDeletedFromUnderTheCursor) {
    TDbEditorForm& form = *module_->TavelonDb->form();
    // Taken anew after each refresh: a whole read puts another data set in its place.
    auto data = [&]() -> TDataSet& { return *module_->TavelonDb->query(); };
    const int rows = data().RecordCount();
    anotherUserCommits({"INSERT INTO \"Tavelon\" (\"ID Przedmiotu\",\"Kategoria\",\"Ozn Inwent\","
                        "\"Nazwa\") VALUES (2002,'tavelon','ST/2002','Regał magazynowy')"});
    clickButton(&form.refreshButton());
    settle();
    ASSERT_EQ(data().RecordCount(), rows + 1);
    selectItem("2002");
    const int place = data().RecNo();
    // The item the cursor goes to: the one after, or before the last row.
    data().setRecNo(place + 1 < data().RecordCount() ? place + 1 : place - 1);
    const std::string neighbour = data().FieldByName("ID Przedmiotu").AsString();
    selectItem("2002");
    EXPECT_EQ(form.statusBar().GetStatusText(), wxString());

    anotherUserCommits({"DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=2002"});
    clickButton(&form.refreshButton());
    settle();

    EXPECT_EQ(form.statusBar().GetStatusText().utf8_string(),
              "Inny użytkownik usunął środek „ST/2002 Regał magazynowy”; kursor stoi teraz na "
              "sąsiednim wierszu.");
    EXPECT_TRUE(form.statusBar().IsShownOnScreen());
    EXPECT_EQ(data().RecordCount(), rows);
    EXPECT_EQ(data().FieldByName("ID Przedmiotu").AsString(), neighbour);

    // The next read says nothing more of it.
    clickButton(&form.refreshButton());
    settle();
    EXPECT_EQ(form.statusBar().GetStatusText(), wxString());
}

// What Alt and a letter of a bar button's caption do, typed on the keyboard in the register on
// the screen as a user types them, starting with the focus in its table.
class MainWindowKeys : public MainWindowCommands {
protected:
    static int logInAsJan(char* user, char* password) {
        std::strcpy(user, "jan");
        std::strcpy(password, "x");
        return 1;
    }
    void SetUp() override {
        MainWindowCommands::SetUp();
        // A user who may do everything is logged in: the bar's buttons are enabled for them.
        ASSERT_TRUE(module_->UserManager->LoginDialog(&logInAsJan));
        module_->TavelonDb->applyAccess();
        settle();
        TDbEditorForm& form = *module_->TavelonDb->form();
        form.Show();
        form.Raise();
        ASSERT_TRUE(waitUntilPlaced(form));
        ASSERT_TRUE(waitFor([&form] { return form.IsActive(); }));
        shownButtons(form, bar_);
        for (TASToolbarButton* button : bar_) {
            const std::string caption = button->Caption();
            const std::size_t at = caption.find('&');
            ASSERT_TRUE(at != std::string::npos && at + 1 < caption.size()) << caption;
            const unsigned char letter = static_cast<unsigned char>(caption[at + 1]);
            ASSERT_LT(letter, 0x80) << caption << ": a letter the simulator cannot type";
            sharing_[static_cast<char>(std::tolower(letter))].push_back(caption);
            faces_[caption] = &button->Face();
            ASSERT_TRUE(button->IsEnabled()) << caption;
        }
        // The keys reach the window: its own key handler, bound first, sees each of them.
        form.Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            if (event.GetModifiers() == wxMOD_ALT && event.GetKeyCode() != WXK_ALT)
                ++reached_;
            event.Skip();
        });
        focusTheTable();
    }

    // Each press of a button is noted and goes no further: its command does not run.
    void catchPresses() {
        for (const auto& [caption, face] : faces_)
            face->Bind(wxEVT_BUTTON,
                       [this, caption = caption](wxCommandEvent&) { pressed_.push_back(caption); });
    }
    void focusTheTable() {
        module_->TavelonDb->form()->grid().GetGridWindow()->SetFocus();
        ASSERT_TRUE(waitFor([this] { return wxWindow::FindFocus() && focused() == "the table"; }));
    }
    std::string focused() const {
        const wxWindow* focus = wxWindow::FindFocus();
        for (const auto& [caption, face] : faces_)
            if (face == focus)
                return caption;
        return "the table";
    }
    // Alt and the letter, once the window has seen it and handled what it brings (done by the
    // time the Alt key comes up).
    void typeAlt(char letter) {
        const int before = reached_;
        EXPECT_TRUE(released_.typed([&] { keys_.Char(letter, wxMOD_ALT); }, WXK_ALT)) << letter;
        EXPECT_TRUE(waitFor([&] { return reached_ > before; }, 5000)) << letter;
    }

    std::vector<TASToolbarButton*> bar_;
    std::map<char, Lines> sharing_; // letter -> captions, in the bar's order
    std::map<std::string, wxButton*> faces_;
    Lines pressed_;
    int reached_ = 0;
    wxUIActionSimulator keys_;
    KeyReleases released_;
};

// Every button of the bar has a letter of its own, as the manual lists them, and Alt with it
// presses that button. (A letter two buttons marked would move the focus among them, pressing
// none: the bar holds no such letter.)
TEST_F(MainWindowKeys, AltAndALetterPressesItsButtonOrMovesTheFocusAmongThoseSharingIt) {
    ASSERT_GE(bar_.size(), 17u);
    for (const auto& [letter, captions] : sharing_)
        EXPECT_EQ(captions.size(), 1u) << "Alt+" << letter << " marks " << captions.size();
    EXPECT_EQ(sharing_['e'], (Lines{"&Edycja"}));
    EXPECT_EQ(sharing_['w'], (Lines{"&Wydruk Etykiet"}));
    EXPECT_EQ(sharing_['i'], (Lines{"Eksport / &Import"}));
    EXPECT_EQ(sharing_['k'], (Lines{"&Księgowość"}));
    EXPECT_EQ(sharing_['o'], (Lines{"D&okumenty"}));
    EXPECT_EQ(sharing_['g'], (Lines{"O Pro&gramie"}));
    catchPresses();

    // What a key did: the buttons it pressed, else where the focus is.
    const auto outcome = [this](std::size_t before) {
        if (pressed_.size() == before)
            return "focus on " + focused();
        std::string out = "pressed";
        for (std::size_t i = before; i < pressed_.size(); ++i)
            out += " " + pressed_[i];
        return out;
    };
    Lines expected, got;
    for (const auto& [letter, captions] : sharing_) {
        const std::string key = std::string("Alt+") + letter + ": ";
        if (captions.size() == 1) {
            const std::size_t before = pressed_.size();
            typeAlt(letter);
            expected.push_back(key + "pressed " + captions.front());
            got.push_back(key + outcome(before));
            continue;
        }
        focusTheTable();
        for (const std::string& caption : {captions[0], captions[1], captions[0]}) {
            const std::size_t before = pressed_.size();
            typeAlt(letter);
            expected.push_back(key + "focus on " + caption);
            got.push_back(key + outcome(before));
        }
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(dialogCalls(), Lines{});
}

// Alt with a button's letter runs its command, among them the two whose letters used to be
// shared with another button; Enter, or the space bar, presses a button the focus is on.
TEST_F(MainWindowKeys, EnterOrSpacePressesTheButtonASharedLetterFocused) {
    selectItem("3");
    const std::string windowSql = module_->TavelonDb->query()->SQL();
    typeAlt('w');
    EXPECT_TRUE(waitFor([this] { return !dialogCalls().empty(); }, 5000));
    EXPECT_EQ(dialogCalls(), Lines{"label_dialog(" + recordedText(windowSql) + ", 3)"});

    standIn_.reset();
    standIn_.script("check_object_access", "1");
    faces_.at("O Pro&gramie")->SetFocus();
    ASSERT_TRUE(waitFor([this] { return focused() == "O Pro&gramie"; }));
    keys_.Char(' ');
    EXPECT_TRUE(waitFor([this] { return !dialogCalls().empty(); }, 5000));
    EXPECT_EQ(dialogCalls(), Lines{"show_about_dialog()"});

    standIn_.reset();
    standIn_.script("check_object_access", "1");
    focusTheTable();
    typeAlt('g');
    EXPECT_TRUE(waitFor([this] { return !dialogCalls().empty(); }, 5000));
    EXPECT_EQ(dialogCalls(), Lines{"show_about_dialog()"});

    // A unique letter's command runs at once.
    standIn_.reset();
    standIn_.script("check_object_access", "1");
    typeAlt('a');
    EXPECT_EQ(dialogCalls(), Lines{"access_manager_dialog()"});
}

// While a form of the register is open over it, Alt keys are the form's: the register beneath
// presses nothing, and the form's own letter presses its button.
TEST_F(MainWindowKeys, AltKeysInAFormOverTheRegisterAreTheFormsOnly) {
    catchPresses();
    standIn_.script("show_add_item_dialog", "0");
    int reachedForm = 0;
    bool endedByItsKey = false;
    {
        WhenShown<TPropertiesDialogForm> driver(
            {[&](TPropertiesDialogForm& form) {
                ASSERT_TRUE(waitUntilPlaced(form));
                ASSERT_TRUE(waitFor([&form] { return form.IsActive(); }));
                form.Bind(wxEVT_CHAR_HOOK, [&reachedForm](wxKeyEvent& event) {
                    if (event.GetModifiers() == wxMOD_ALT && event.GetKeyCode() != WXK_ALT)
                        ++reachedForm;
                    event.Skip();
                });
                // Letters of the register's bar, none of the form's.
                const int altsBefore = released_.of(WXK_ALT);
                for (const char letter : {'e', 'e', 'm', 'u', 'p'})
                    keys_.Char(letter, wxMOD_ALT);
                EXPECT_TRUE(waitFor([&] { return reachedForm == 5; }, 5000)) << reachedForm;
                // Whatever the keys bring is done once the last Alt is up.
                EXPECT_TRUE(waitFor([&] { return released_.of(WXK_ALT) == altsBefore + 5; }))
                    << "Alt came up " << released_.of(WXK_ALT) - altsBefore << " times of 5";
                EXPECT_TRUE(form.IsModal());
                // "&Anuluj": the register's "Pr&awa" has the letter too.
                keys_.Char('a', wxMOD_ALT);
                endedByItsKey = waitFor([&form] { return !form.IsModal(); }, 5000);
            }},
            std::chrono::seconds(20), wxID_CANCEL);
        click("&Dodaj Przedmiot");
        EXPECT_EQ(driver.stepsRun(), 1u);
        EXPECT_FALSE(driver.leftOpen);
    }
    EXPECT_TRUE(endedByItsKey);
    EXPECT_EQ(pressed_, Lines{});
    EXPECT_EQ(reached_, 0);
    EXPECT_EQ(dialogCalls(), Lines{"show_add_item_dialog()"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM \"Tavelon\" WHERE \"ID Przedmiotu\">=1000"),
              (std::vector<Lines>{{"0"}}));
}

// After an operation on an asset, its box and the refresh of the grid, the register's keyboard
// position, its highlight and the row the next operation acts on are one, and the keys are in
// the table: each operation below is begun by keys on the row below the one the previous
// operation acted on, as a user works down the list.
class TheRowActedOn : public MainWindowKeys {
protected:
    struct Operation {
        std::string name;
        int choice; // the answer of the choice of operations; -1: a purchase
        std::vector<std::pair<std::string, std::string>> fields;
        std::string operationType;
        // The forms of the document's further fields after the operation's own.
        int documentForms = 0;
    };

    // The grid as the user meets it: "cursor=<row> selected=<rows> current=<row> focus=<where>".
    std::string gridState() {
        IDbGrid& grid = *module_->TavelonDb->dbGrid();
        std::string selected;
        for (int row = 0; row < grid.GetNumberRows(); ++row)
            if (grid.IsInSelection(row, 0))
                selected += (selected.empty() ? "" : ",") + std::to_string(row);
        const wxWindow* focus = wxWindow::FindFocus();
        // The keys reach the grid only once the server gives them to its window too: the
        // toolkit's focus alone stands while a closed box's keyboard has not come back.
        auto* window = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&grid));
        const bool inGrid = focus && (focus == &grid || focus->GetParent() == &grid) && window &&
                            window->IsActive();
        return "cursor=" + std::to_string(grid.GetGridCursorRow()) +
               " selected=" + (selected.empty() ? "none" : selected) +
               " current=" + std::to_string(module_->TavelonDb->query()->RecNo()) +
               " focus=" + (inGrid ? "grid" : "elsewhere");
    }
    std::string itemAt(int row) {
        const TField* id = module_->TavelonDb->query()->FindField("ID Przedmiotu");
        return id ? id->DisplayTextAt(row) : std::string();
    }
    // The grid with its keys taken in: one row everywhere and the focus in it.
    bool settled(int row) {
        const std::string one = "cursor=" + std::to_string(row) +
                                " selected=" + std::to_string(row) +
                                " current=" + std::to_string(row) + " focus=grid";
        return waitFor([&] { return gridState() == one; }, 5000);
    }
    // Down, typed into the register as the user types it.
    void typeDown() {
        EXPECT_TRUE(released_.typed([&] { keys_.Char(WXK_DOWN); }, WXK_DOWN));
        processPending();
    }
    // Runs the operation through the register's keys: Alt+D for a purchase, Alt+E twice for
    // "Edycja" (the letter is shared with "Wydruk Etykiet") and Enter; the form filled in and
    // OK (and the document's further fields), then the box of what was done closed by Enter.
    void run(const Operation& operation) {
        if (operation.choice < 0) {
            standIn_.forget("show_add_item_dialog");
            standIn_.script("show_add_item_dialog", "0");
        } else {
            standIn_.forget("show_edit_item_dialog");
            standIn_.script("show_edit_item_dialog", std::to_string(operation.choice));
        }
        bool boxClosed = false;
        std::vector<WhenShown<wxDialog>::Step> steps = {[&](wxDialog& window) {
            auto* form = dynamic_cast<TPropertiesDialogForm*>(&window);
            if (auto* box = dynamic_cast<TASMessageBoxForm*>(&window))
                ADD_FAILURE() << operation.name << ": " << box->Label->GetLabel();
            ASSERT_NE(form, nullptr) << operation.name << ": " << window.GetTitle();
            for (const auto& [field, text] : operation.fields)
                enter(*form, field, text);
            form->okButton().Click();
        }};
        // The document's further fields, as they come.
        for (int i = 0; i < operation.documentForms; ++i)
            steps.push_back([&](wxDialog& window) {
                auto* form = dynamic_cast<TPropertiesDialogForm*>(&window);
                ASSERT_NE(form, nullptr) << operation.name << ": " << window.GetTitle();
                form->okButton().Click();
            });
        // A purchase tells nothing when it is done: the new row shows it.
        if (operation.choice >= 0)
            steps.push_back([&](wxDialog& window) {
                ASSERT_NE(dynamic_cast<TASMessageBoxForm*>(&window), nullptr)
                    << operation.name << ": " << window.GetTitle();
                ASSERT_TRUE(waitFor([&window] { return window.IsActive(); }));
                keys_.Char(WXK_RETURN);
                boxClosed = waitFor([&window] { return !window.IsModal(); }, 10000);
            });
        WhenShown<wxDialog> driver(steps, std::chrono::seconds(20), wxID_CANCEL);
        if (operation.choice < 0) {
            EXPECT_TRUE(released_.typed([&] { keys_.Char('d', wxMOD_ALT); }, WXK_ALT));
        } else {
            // The letter of its own presses "Edycja" at once.
            EXPECT_TRUE(released_.typed([&] { keys_.Char('e', wxMOD_ALT); }, WXK_ALT));
        }
        EXPECT_TRUE(
            waitFor([&] { return driver.stepsRun() == steps.size() && !driver.timedOut; }, 60000))
            << operation.name << ": steps " << driver.stepsRun();
        if (operation.choice >= 0) {
            EXPECT_TRUE(waitFor([&] { return boxClosed; }, 10000)) << operation.name;
        }
        EXPECT_FALSE(driver.leftOpen) << operation.name;
        settle();
    }

    tavelon::kestrel::TASMessageBoxPrompter boxes_;
    tavelon::platform::ScopedPrompter boxesShown_{boxes_};
    const tavelon::platform::ModalFocusReturn focusReturn_;
};

TEST_F(TheRowActedOn, AfterEachOperationTheGridsRowsAreOneAndTheKeysInIt) {
    const std::vector<Operation> operations = {
        {"zmiana lokalizacji", 1, {{"Budynek", "Magazyn centralny"}}, "zmiana lokalizacji"},
        {"likwidacja", 4, {}, "likwidacja", 1},
        {"zmiana właściwości", 3, {{"Dostawca", "Hurtownia Biurowa"}}, "zmiana właściwości"},
        {"zakup",
         -1,
         {{"ID Przedmiotu", "1001"},
          {"Nazwa", "Regał magazynowy"},
          {"Kategoria", "Środki trwałe"},
          {"Wartosc Poczatkowa", "1234,56"},
          {"Wartosc Pocz. Bil.", "1234,56"}},
         "zakup"},
        {"zmiana lokalizacji po zakupie", 1, {{"Budynek", "Biurowiec"}}, "zmiana lokalizacji"},
    };
    // Liquidations and value changes on any day, not only in the month last booked.
    module_->Settings->WriteString("Calculations", "ValChangeOnlyAfterCalc", "0");
    // The user starts on the sixth row (the first five hold a liquidated asset), reached by
    // keys.
    for (int i = 0; i < 5; ++i)
        typeDown();
    ASSERT_TRUE(settled(5)) << gridState();
    Lines expected, got;
    for (const Operation& operation : operations) {
        const int row = module_->TavelonDb->dbGrid()->GetGridCursorRow();
        const std::string item = operation.choice < 0 ? "1001" : itemAt(row);
        run(operation);
        // The row operated on: the new one after a purchase.
        const bool one = waitFor(
            [&] {
                const int at = module_->TavelonDb->dbGrid()->GetGridCursorRow();
                return itemAt(at) == item && settled(at);
            },
            5000);
        const int at = module_->TavelonDb->dbGrid()->GetGridCursorRow();
        expected.push_back(operation.name + ": " + item + " one row, keys in the grid");
        got.push_back(operation.name + ": " + itemAt(at) + " " +
                      (one ? "one row, keys in the grid" : gridState()));
        EXPECT_EQ(rows("SELECT \"Typ Operacji\" FROM \"Tavelon\" WHERE \"ID Przedmiotu\"=" + item),
                  (std::vector<Lines>{{operation.operationType}}))
            << operation.name;
        if (operation.choice >= 0) {
            EXPECT_EQ(module_->CurrentItemId, item) << operation.name;
        }
        // The next one down, reached at once by the arrow.
        typeDown();
        const int next = std::min(at + 1, module_->TavelonDb->dbGrid()->GetNumberRows() - 1);
        EXPECT_TRUE(settled(next)) << operation.name << ": Down left " << gridState();
    }
    EXPECT_EQ(got, expected);
    module_->Settings->WriteString("Calculations", "ValChangeOnlyAfterCalc", "1");
}

// F1 typed anywhere in the register opens the manual, as "Pomoc" does.
TEST_F(MainWindowKeys, F1OpensTheManualAsPomocDoes) {
    TemporaryFolder bin("tavelon-viewer");
    const std::filesystem::path opened = bin.path() / "opened";
    {
        std::ofstream script(bin.path() / "xdg-open");
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    }
    std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
    const std::filesystem::path manual =
        std::filesystem::path(tavelon::kestrel::programFolder()) / "Tavelon.pdf";
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.path().c_str(), 1);
    EXPECT_TRUE(released_.typed([&] { keys_.Char(WXK_F1); }, WXK_F1));
    const auto openedText = [&] {
        std::ifstream in(opened, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(waitFor([&] { return openedText() == manual.string(); })) << openedText();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(shown(), Lines{});
}

} // namespace
