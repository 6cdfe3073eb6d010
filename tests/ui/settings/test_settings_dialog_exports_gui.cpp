// settings_dialog as the program calls it: the built library loaded by its absolute path into a
// host that runs the toolkit under the Polish catalogues, the dialog driven through its controls
// while the export runs it, and the settings table read back afterwards.
#include "platform/wx/polish_locale.h"
#include "tavelon/test/library_host_fixture.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"
#include "ui/tavelon_ui.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using tavelon::test::clickButton;
using tavelon::test::pressKey;

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Expected texts in these tests are UTF-8 literals, so toolkit strings pass through here before
// they are compared or printed.
std::string utf8(const wxString& text) {
    return text.utf8_string();
}

// The dialog's controls as the user sees them, "name: state" each: check boxes "1" or "0",
// choices their selected text ("<none>" without one), text fields their text, check lists
// their items with "+" when marked.
Lines shownState(wxDialog* dialog) {
    // The order of the names below is the order of the result, and the test of the defaults
    // compares the list position by position. A control that is absent or of another class gives
    // "?" instead of ending the run, so one comparison shows it beside the others.
    Lines lines;
    const auto find = [&](const char* name) { return dialog->FindWindow(name); };
    for (const char* name : {"inventNoIdCheck", "sysPrintDialogCheck", "sortedLookupsCheck",
                             "caseSensitiveFiltersCheck", "updateLookupsCheck", "checkUpdatesCheck",
                             "collectorLeadingZerosCheck", "scannerLeadingZerosCheck",
                             "valChangeOnlyAfterCalcCheck", "showDocAfterGenCheck"}) {
        auto* box = dynamic_cast<wxCheckBox*>(find(name));
        lines.push_back(std::string(name) + ": " + (!box ? "?" : box->GetValue() ? "1" : "0"));
    }
    for (const char* name :
         {"confirmationMethodChoice", "labelDeviceChoice", "itemLabelTypeChoice",
          "placeLabelTypeChoice", "collectorTypeChoice", "calculationDayChoice"}) {
        auto* choice = dynamic_cast<wxChoice*>(find(name));
        lines.push_back(std::string(name) + ": " +
                        (!choice ? "?"
                         : choice->GetSelection() == wxNOT_FOUND
                             ? "<none>"
                             : utf8(choice->GetStringSelection())));
    }
    for (const char* name :
         {"scannerPrefixCtrl", "itemCodePrefixText", "placeCodePrefixText", "onceDeprMonthsText"}) {
        auto* text = dynamic_cast<wxTextCtrl*>(find(name));
        lines.push_back(std::string(name) + ": " + (text ? utf8(text->GetValue()) : "?"));
    }
    for (const char* name : {"changeLocDocFieldsList", "changeOtherDocFieldsList"}) {
        auto* list = dynamic_cast<wxCheckListBox*>(find(name));
        std::string items;
        // The pointer is tested in the loop condition, so a list that was not found skips the loop
        // and ends as "?". Two items with the first marked give "Budynek+,Pomieszczenie".
        for (unsigned i = 0; list && i < list->GetCount(); ++i)
            items += (i ? "," : "") + utf8(list->GetString(i)) + (list->IsChecked(i) ? "+" : "");
        lines.push_back(std::string(name) + ": " + (list ? items : "?"));
    }
    return lines;
}

// Reports a control that is absent or of another class by its name and returns null. The check is
// an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
template <class Control>
Control* control(wxDialog* dialog, const char* name) {
    auto* found = dynamic_cast<Control*>(dialog->FindWindow(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The callback handed to settings_dialog is a plain function without a context argument, so its
// count lives at namespace scope and SetUp sets it back to zero for each test.
int refreshCalls = 0;
void countRefresh() {
    ++refreshCalls;
}

// The host's environment for one run: the language the user's session names.
class SettingsDialogInHost : public tavelon::test::LibraryHostTest,
                             public ::testing::WithParamInterface<const char*> {
protected:
    // This static function hides the one of the base class, so the base's is called by name, and
    // first.
    static void SetUpTestSuite() {
        LibraryHostTest::SetUpTestSuite();
        keepTables({"_SETTINGS"});
    }
    fs::path libraryPath() const override { return tavelon::test::builtFile("libtavelon_ui.so"); }

    void SetUp() override {
        // The text getenv returns may change with the next setenv, so it is copied before LANG is
        // overwritten. An unset LANG is kept as nullopt, apart from an empty one, so that TearDown
        // can unset it again.
        const char* lang = std::getenv("LANG");
        previousLang_ = lang ? std::optional<std::string>(lang) : std::nullopt;
        ::setenv("LANG", GetParam(), 1);
        // Runs after LANG is set, so whatever the base starts already sees the session language of
        // this parameter.
        LibraryHostTest::SetUp();
        // As the program does: Polish texts whatever LANG says, the library's catalogues added
        // to this locale by init_wx.
        tavelon::platform::initPolishLocale(locale_);
        refreshCalls = 0;
        // The header gives only the signature here; the function called is the one bound by name
        // from the loaded library. If it does not return 1, the fatal check ends SetUp, and the
        // framework skips the test body but still runs TearDown.
        ASSERT_EQ(bound<decltype(init_wx)>("init_wx")(), 1);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the library's toolkit side is closed while the base's set-up
        // still stands, and LANG goes back last.
        bound<decltype(close_wx)>("close_wx")();
        LibraryHostTest::TearDown();
        if (previousLang_)
            ::setenv("LANG", previousLang_->c_str(), 1);
        else
            ::unsetenv("LANG");
    }

    // Runs the dialog to its end against the steps already in script_, so a test must add its
    // steps before calling this. The result is 1 after a saved OK and 0 after a cancelled dialog.
    // The checks are not fatal, so the caller still gets the result and can go on to compare the
    // table.
    int runDialog() {
        const int result = bound<decltype(settings_dialog)>("settings_dialog")(&countRefresh);
        EXPECT_FALSE(script_.timedOut);
        // A step left over means that a window the test expected did not open.
        EXPECT_EQ(script_.stepsLeft(), 0u);
        // Neither saving nor cancelling calls the caller's refresh function in these tests.
        EXPECT_EQ(refreshCalls, 0);
        return result;
    }

    Lines settingsRows() { return tableLines("_SETTINGS"); }
    std::string stored(const std::string& section, const std::string& key) {
        const auto rs =
            db().query("SELECT \"Value\" FROM \"_SETTINGS\" WHERE \"Section\" = ? AND \"Key\" = ?",
                       {section, key});
        return rs.empty() ? "<none>" : rs.at(0, 0).toString();
    }

    std::optional<std::string> previousLang_;
    // Only constructed here; SetUp initialises it once LANG has its value for the test.
    wxLocale locale_;
    tavelon::test::HostFrame host_;
    tavelon::test::QuietHostLog log_;
    tavelon::test::ModalScript script_;
};

// A second item template beside the shipped one, for the length of a test.
class ExtraItemTemplate {
public:
    // The template folder is found beside the running executable, which here is the test host and
    // not the library. The object has to exist before the dialog opens; the dialog then offers the
    // file by its name without the extension, as "Nalepka 40x20".
    ExtraItemTemplate()
        : path_(fs::read_symlink("/proc/self/exe").parent_path() / "labels" / "item" /
                "Nalepka 40x20.lbt") {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the dialog can read it.
        std::ofstream(path_) << "[###PREFIX]\n";
    }
    ~ExtraItemTemplate() {
        // The error_code overload keeps the destructor from throwing when the file cannot be
        // removed.
        std::error_code ignored;
        fs::remove(path_, ignored);
    }

private:
    fs::path path_;
};

TEST_P(SettingsDialogInHost, AnEmptyTableShowsTheDefaultsAndOkAtOnceStoresEveryKey) {
    // With no rows left, what the dialog shows comes from its own defaults, and the rows counted
    // afterwards are the ones it wrote.
    db().execute("DELETE FROM \"_SETTINGS\"");
    ExtraItemTemplate extra;
    Lines shown;
    Lines itemTemplates;
    wxString title;
    // The step runs inside runDialog and fills locals captured by reference. The comparisons wait
    // until the dialog has ended, because its controls can be read only while it is open.
    script_.add([&](wxDialog* dialog) {
        title = dialog->GetTitle();
        shown = shownState(dialog);
        if (auto* choice = control<wxChoice>(dialog, "itemLabelTypeChoice"))
            for (const wxString& item : choice->GetStrings())
                itemTemplates.push_back(utf8(item));
        clickButton(dialog, wxID_OK);
    });
    EXPECT_EQ(runDialog(), 1);
    // The title and the choices are expected in Polish for both parameters, so this also holds
    // under "C.UTF-8".
    EXPECT_EQ(utf8(title), "Ustawienia programu");
    EXPECT_EQ(shown, (Lines{
                         "inventNoIdCheck: 0",
                         "sysPrintDialogCheck: 1",
                         "sortedLookupsCheck: 0",
                         "caseSensitiveFiltersCheck: 0",
                         "updateLookupsCheck: 0",
                         "checkUpdatesCheck: 1",
                         "collectorLeadingZerosCheck: 1",
                         "scannerLeadingZerosCheck: 1",
                         "valChangeOnlyAfterCalcCheck: 1",
                         "showDocAfterGenCheck: 0",
                         "confirmationMethodChoice: Operacje dwuetapowe",
                         "labelDeviceChoice: Klasyczna drukarka atramentowa lub laserowa",
                         "itemLabelTypeChoice: Ink or laser default",
                         "placeLabelTypeChoice: Ink or laser default",
                         "collectorTypeChoice: Pliki tekstowe",
                         "calculationDayChoice: 1",
                         "scannerPrefixCtrl: F9",
                         "itemCodePrefixText: it",
                         "placeCodePrefixText: pl",
                         "onceDeprMonthsText: 0",
                         "changeLocDocFieldsList: Budynek+,Pomieszczenie",
                         "changeOtherDocFieldsList: Nazwa+,Rodzaj,Wydzial,Konto Kosztow,Zrodlo "
                         "Finans.,Dostawca",
                     }));
    // The shipped template comes first and the extra one second, which is why index 1 picks the
    // extra one in the next test.
    EXPECT_EQ(itemTemplates, (Lines{"Ink or laser default", "Nalepka 40x20"}));
    const Lines rows = settingsRows();
    // One row for each key the dialog knows, including those without a control of their own, such
    // as the label width below.
    EXPECT_EQ(rows.size(), 35u);
    // The table keeps a fixed English or technical form and not the shown translation: "Operacje
    // dwuetapowe" on screen is "Two-stage operations" here. Numbers are stored with a point, as in
    // 52.5.
    EXPECT_EQ(stored("Other", "Operations confirmation method"), "Two-stage operations");
    EXPECT_EQ(stored("Labels", "Label comm type"), "ink_laser");
    EXPECT_EQ(stored("CPT", "Type"), "");
    EXPECT_EQ(stored("Labels", "Item label type"), "Ink or laser default");
    EXPECT_EQ(stored("Labels", "Label width"), "52.5");
    EXPECT_EQ(stored("Documents", "ChangeLocDocFields"), "Budynek");
    EXPECT_EQ(stored("Documents", "ChangeOtherDocFields"), "Nazwa");
    // The streamed part is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(log_.records.empty()) << utf8(log_.records.front());
}

TEST_P(SettingsDialogInHost, OkStoresWhatTheUserChanged) {
    // Gives itemLabelTypeChoice its entry at index 1; the shipped template alone fills only index
    // 0.
    ExtraItemTemplate extra;
    script_.add([&](wxDialog* dialog) {
        // SetValue on a check box, SetSelection on a choice and Check on a list send no events.
        // The values expected below can therefore arrive only if the dialog reads its controls
        // when OK is pressed.
        control<wxCheckBox>(dialog, "inventNoIdCheck")->SetValue(true);
        control<wxCheckBox>(dialog, "sysPrintDialogCheck")->SetValue(false);
        control<wxCheckBox>(dialog, "collectorLeadingZerosCheck")->SetValue(false);
        control<wxChoice>(dialog, "confirmationMethodChoice")->SetSelection(2);
        control<wxChoice>(dialog, "labelDeviceChoice")->SetSelection(2);
        control<wxChoice>(dialog, "itemLabelTypeChoice")->SetSelection(1);
        control<wxChoice>(dialog, "collectorTypeChoice")->SetSelection(2);
        // The entries begin with day 1, so index 14 is day 15.
        control<wxChoice>(dialog, "calculationDayChoice")->SetSelection(14);
        // A letter outside ASCII shows that the text keeps its encoding on the way from the
        // control to the table.
        control<wxTextCtrl>(dialog, "itemCodePrefixText")->SetValue(wxString::FromUTF8("Ś-"));
        control<wxTextCtrl>(dialog, "onceDeprMonthsText")->SetValue("12");
        // Marked in the other order than the table's.
        auto* lists = control<wxCheckListBox>(dialog, "changeOtherDocFieldsList");
        // Index 0 is Nazwa, 1 is Rodzaj and 5 is Dostawca. Dostawca is marked before Rodzaj, yet
        // "Rodzaj,Dostawca" is expected, because the stored order follows the list and not the
        // clicks.
        lists->Check(0, false);
        lists->Check(5, true);
        lists->Check(1, true);
        clickButton(dialog, wxID_OK);
    });
    EXPECT_EQ(runDialog(), 1);
    // Saving must leave alone a row whose key the dialog does not know, hence one more than the 35
    // written into an emptied table.
    EXPECT_EQ(settingsRows().size(), 36u) << "the table's own row beside the 35 keys";
    EXPECT_EQ(stored("Reports", "InwentNoID"), "1");
    EXPECT_EQ(stored("Reports", "SysPrintDialog"), "0");
    EXPECT_EQ(stored("CPT", "LeadingZeros"), "0");
    EXPECT_EQ(stored("Other", "Operations confirmation method"), "No confirmation");
    EXPECT_EQ(stored("Labels", "Label comm type"), "printer_driver");
    EXPECT_EQ(stored("Labels", "Item label type"), "Nalepka 40x20");
    EXPECT_EQ(stored("CPT", "Type"), "CPT-720");
    EXPECT_EQ(stored("Calculations", "CalculationDay"), "15");
    EXPECT_EQ(stored("Scanner", "ItemCodePrefix"), "Ś-");
    EXPECT_EQ(stored("Calculations", "OnceDeprMonths"), "12");
    EXPECT_EQ(stored("Documents", "ChangeOtherDocFields"), "Rodzaj,Dostawca");
    // The values without a control of their own go back as they were.
    EXPECT_EQ(stored("CPT", "Transmisja"), "COM2,115200,N,8,1,Brak,IR");
}

TEST_P(SettingsDialogInHost, CancelEscapeAndTheCloseBoxWriteNothing) {
    enum class Ending { cancel, escape, close };
    for (const Ending ending : {Ending::cancel, Ending::escape, Ending::close}) {
        // The trace shows the number of the ending: 0 for Cancel, 1 for Escape, 2 for the close
        // box.
        SCOPED_TRACE(static_cast<int>(ending));
        const Lines before = settingsRows();
        // Three controls are changed first, so an ending wrongly taken as OK would show in the
        // table. Each pass runs a new dialog and needs a step of its own.
        script_.add([&](wxDialog* dialog) {
            control<wxCheckBox>(dialog, "inventNoIdCheck")->SetValue(true);
            control<wxChoice>(dialog, "collectorTypeChoice")->SetSelection(1);
            control<wxTextCtrl>(dialog, "placeCodePrefixText")->SetValue("xx");
            if (ending == Ending::cancel)
                clickButton(dialog, wxID_CANCEL);
            else if (ending == Ending::escape)
                pressKey(*dialog, WXK_ESCAPE);
            else
                dialog->Close();
        });
        EXPECT_EQ(runDialog(), 0);
        EXPECT_EQ(settingsRows(), before);
    }
}

// Stored values the choices match without regard to case, names that are gone, a day no month
// has, and an emptied months field.
TEST_P(SettingsDialogInHost, StoredValuesAreShownAsTheirChoiceAndStoredInTheirOneForm) {
    // A single UPDATE plants the odd values, and ELSE keeps the other rows as they are. The CASE
    // looks at the key alone, not at the section.
    db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = CASE \"Key\" "
                 "WHEN 'Type' THEN 'cpt-720' WHEN 'Label comm type' THEN 'COM_LPT' "
                 "WHEN 'Item label type' THEN 'Usunięta' WHEN 'CalculationDay' THEN '40' "
                 "WHEN 'ChangeLocDocFields' THEN 'Pomieszczenie,Nazwa' "
                 "WHEN 'OnceDeprMonths' THEN '7' "
                 "WHEN 'Operations confirmation method' THEN 'confirmation DIALOG' "
                 "WHEN 'ScannerPrefix' THEN '113' ELSE \"Value\" END");
    Lines shown;
    script_.add([&](wxDialog* dialog) {
        // Read before the months field is emptied, so the state still holds the stored 7.
        shown = shownState(dialog);
        control<wxTextCtrl>(dialog, "onceDeprMonthsText")->SetValue("");
        clickButton(dialog, wxID_OK);
    });
    EXPECT_EQ(runDialog(), 1);
    const auto line = [&](const std::string& start) {
        for (const std::string& l : shown)
            if (l.rfind(start + ": ", 0) == 0)
                return l.substr(start.size() + 2);
        return std::string("<missing>");
    };
    EXPECT_EQ(line("collectorTypeChoice"), "CPT-720");
    // Unlike the collector type, the device type in capitals is not recognised: "COM_LPT" shows
    // the first device, and OK stores ink_laser.
    EXPECT_EQ(line("labelDeviceChoice"), "Klasyczna drukarka atramentowa lub laserowa");
    // The template "Usunięta" does not exist, so nothing is selected, and OK stores an empty value
    // instead of the old name.
    EXPECT_EQ(line("itemLabelTypeChoice"), "<none>");
    // Day 40 is not among the entries, so day 1 is shown and then stored.
    EXPECT_EQ(line("calculationDayChoice"), "1");
    // Nazwa belongs to the other list. It has no item to mark here and drops out of the value on
    // OK.
    EXPECT_EQ(line("changeLocDocFieldsList"), "Budynek,Pomieszczenie+");
    EXPECT_EQ(line("confirmationMethodChoice"), "Okno potwierdzenia");
    // The table holds the key as the number 113 while the field shows its name, F2; the number
    // itself goes back unchanged.
    EXPECT_EQ(line("scannerPrefixCtrl"), "F2");
    EXPECT_EQ(line("onceDeprMonthsText"), "7");

    EXPECT_EQ(stored("CPT", "Type"), "CPT-720");
    EXPECT_EQ(stored("Labels", "Label comm type"), "ink_laser");
    EXPECT_EQ(stored("Labels", "Item label type"), "");
    EXPECT_EQ(stored("Calculations", "CalculationDay"), "1");
    EXPECT_EQ(stored("Documents", "ChangeLocDocFields"), "Pomieszczenie");
    // An emptied months field does not store an empty value or 0: the previous 7 stays.
    EXPECT_EQ(stored("Calculations", "OnceDeprMonths"), "7");
    EXPECT_EQ(stored("Other", "Operations confirmation method"), "Confirmation dialog");
    EXPECT_EQ(stored("Scanner", "ScannerPrefix"), "113");
}

// A write the server refuses (of a key the user changed: a key left as stored is not written):
// nothing of the pass is kept, the user is told which key failed and the dialog stays open.
TEST_P(SettingsDialogInHost, ARefusedWriteKeepsEveryRowAndTheDialogOpen) {
    // The trigger refuses only the key InwentNoID. The collector type changed in the same pass
    // would be accepted, so an unchanged table shows that the accepted writes are undone together
    // with the refused one.
    db().execute("CREATE OR REPLACE FUNCTION refuse_width() RETURNS trigger AS $$ BEGIN "
                 "IF NEW.\"Key\" = 'InwentNoID' THEN RAISE EXCEPTION 'refused'; END IF; "
                 "RETURN NEW; END $$ LANGUAGE plpgsql");
    db().execute("CREATE TRIGGER refuse_width BEFORE INSERT OR UPDATE ON \"_SETTINGS\" "
                 "FOR EACH ROW EXECUTE FUNCTION refuse_width()");
    const Lines before = settingsRows();
    bool openAfterOk = false;
    Lines logged;
    script_.add([&](wxDialog* dialog) {
        control<wxCheckBox>(dialog, "inventNoIdCheck")->SetValue(true);
        control<wxChoice>(dialog, "collectorTypeChoice")->SetSelection(1);
        clickButton(dialog, wxID_OK);
        // Asked right after the click: a successful OK would already have ended the modal state.
        openAfterOk = dialog->IsModal();
        // Copied before Cancel is pressed, so the message must have been logged while the dialog
        // was still open.
        for (const wxString& record : log_.records)
            logged.push_back(utf8(record));
        // The refused OK leaves the dialog running, so the step has to end it or runDialog would
        // not return normally.
        clickButton(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(runDialog(), 0);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(settingsRows(), before);
    bool named = false;
    // The message names the key as a path of section and key. It is searched for as a part of the
    // record, so further text around it does no harm.
    for (const std::string& record : logged)
        named = named || record.find("Błąd zapisu klucza \"/Reports/InwentNoID\" ustawień "
                                     "programu.") != std::string::npos;
    EXPECT_TRUE(named) << ::testing::PrintToString(logged);
    // The trigger depends on the function and must go first, or the server refuses to drop the
    // function. The checks above are not fatal, so a failed one does not leave the trigger behind
    // for later tests.
    db().execute("DROP TRIGGER refuse_width ON \"_SETTINGS\"");
    db().execute("DROP FUNCTION refuse_width()");
}

// The texts of the form's entries, in row order: text fields, then the yes/no combo boxes.
Lines formEntries(wxDialog* form) {
    Lines lines;
    // A text control whose parent is a combo box is that box's own edit field. It is skipped here,
    // or the yes/no entries would be listed twice.
    for (wxTextCtrl* text : tavelon::test::controlsOf<wxTextCtrl>(form))
        if (!dynamic_cast<wxComboBox*>(text->GetParent()))
            lines.push_back(utf8(text->GetValue()));
    for (wxComboBox* combo : tavelon::test::controlsOf<wxComboBox>(form))
        lines.push_back(utf8(combo->GetValue()));
    return lines;
}

// The ASSERT leaves only this function: without the button the test fails, but the calling step
// carries on with its next line.
void clickNamed(wxDialog* dialog, const char* name) {
    wxWindow* button = dialog->FindWindow(name);
    ASSERT_NE(button, nullptr) << name;
    tavelon::test::clickButton(button);
}

TEST_P(SettingsDialogInHost, TheLabelLayoutFormChangesTheRecordOnlyUntilOk) {
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "OK" : "Cancel");
        db().execute("DELETE FROM \"_SETTINGS\"");
        Lines shown;
        wxString title;
        script_.add([&](wxDialog* dialog) {
            // The click returns only when the form it opens has closed. The second step therefore
            // runs inside this one, and the OK or Cancel below decides about a record the form has
            // already changed.
            clickNamed(dialog, "labelSettingsButton");
            clickButton(dialog, saved ? wxID_OK : wxID_CANCEL);
        });
        script_.add([&](wxDialog* form) {
            title = form->GetTitle();
            shown = formEntries(form);
            // Entry 0 is the number of labels in a row and entry 2 the label width. The form takes
            // a decimal comma, so "60,25" typed here is stored as 60.25.
            std::vector<wxTextCtrl*> texts = tavelon::test::controlsOf<wxTextCtrl>(form);
            ASSERT_GE(texts.size(), 3u);
            texts[0]->SetValue("4");
            texts[2]->SetValue("60,25");
            clickButton(form, wxID_OK);
        });
        EXPECT_EQ(runDialog(), saved ? 1 : 0);
        EXPECT_EQ(utf8(title), "Ustawienia wydruku etykiet");
        // Counts are shown as whole numbers and sizes with two decimals and a comma, so the
        // default 52.5 reads "52,50". The two yes/no boxes come last.
        EXPECT_EQ(shown, (Lines{"3", "6", "52,50", "29,70", "10,00", "5,00", "0,30", "15,00", "tak",
                                "tak"}));
        EXPECT_EQ(stored("Labels", "Labels in row"), saved ? "4" : "<none>");
        EXPECT_EQ(stored("Labels", "Label width"), saved ? "60.25" : "<none>");
        // The height was not edited, but it is written too, because the table was emptied and OK
        // stores the defaults along with the changes.
        EXPECT_EQ(stored("Labels", "Label height"), saved ? "29.7" : "<none>");
    }
}

TEST_P(SettingsDialogInHost, TheLabelLayoutFormRefusesCountsBelowOneAndNegativeSizes) {
    // Entry number and the text typed there.
    const std::pair<std::size_t, const char*> refused[] = {
        {0, "0"}, {1, "0"}, {1, "2,5"}, {2, "-1"}, {7, "-0,1"}};
    // Zero is refused for both counts and "2,5" because a count must be whole; the two sizes are
    // refused for being negative, even by as little as 0,1.
    for (const auto& [entry, typed] : refused) {
        SCOPED_TRACE(typed);
        bool stayedOpen = false;
        script_.add([&](wxDialog* dialog) {
            clickNamed(dialog, "labelSettingsButton");
            clickButton(dialog, wxID_OK);
        });
        // Names from a structured binding cannot be captured by a default reference capture in
        // C++17, so both are copied by init-captures.
        script_.add([&, entry = entry, typed = typed](wxDialog* form) {
            std::vector<wxTextCtrl*> texts = tavelon::test::controlsOf<wxTextCtrl>(form);
            ASSERT_GT(texts.size(), entry);
            texts[entry]->SetValue(wxString::FromUTF8(typed));
            clickButton(form, wxID_OK);
            stayedOpen = form->IsModal();
            // Ended as by code: Cancel on the changed form would ask first (tested with the form
            // itself), which is not what this test is about.
            if (stayedOpen)
                form->EndModal(wxID_CANCEL);
        });
        // The settings dialog itself still ends with OK. The values below must therefore be the
        // ones from before the form opened, since nothing of the refused form reached the record.
        EXPECT_EQ(runDialog(), 1);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(stored("Labels", "Labels in row"), "3");
        EXPECT_EQ(stored("Labels", "Rows in page"), "6");
        EXPECT_EQ(stored("Labels", "Label width"), "52.5");
        EXPECT_EQ(stored("Labels", "Barcode module width"), "0.3");
    }
}

TEST_P(SettingsDialogInHost, TheCollectorLinkTextGoesBackUnchangedOrAsEdited) {
    struct Case {
        const char* what;
        const char* before;
        bool change;
        bool saved;
        const char* after;
    };
    const Case cases[] = {
        {"OK without change", "COM2,115200,N,8,1,Brak,IR", false, true,
         "COM2,115200,N,8,1,Brak,IR"},
        {"a changed port", "COM2,115200,N,8,1,Brak,IR", true, true, "COM1,115200,N,8,1,Brak,IR"},
        {"a changed port, then Cancel", "COM2,115200,N,8,1,Brak,IR", true, false,
         "COM2,115200,N,8,1,Brak,IR"},
        {"an empty text opens the defaults", "", false, true, "COM1,9600,N,8,1,RTS/CTS,RS"},
    };
    // Each pass plants its own starting text, because the pass before may have stored another one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = ? WHERE \"Section\" = 'CPT' AND "
                     "\"Key\" = 'Transmisja'",
                     {std::string(c.before)});
        Lines ports;
        script_.add([&](wxDialog* dialog) {
            clickNamed(dialog, "collectorCommSettingsButton");
            clickButton(dialog, c.saved ? wxID_OK : wxID_CANCEL);
        });
        script_.add([&](wxDialog* port) {
            std::vector<wxChoice*> choices = tavelon::test::controlsOf<wxChoice>(port);
            ASSERT_FALSE(choices.empty());
            for (wxChoice* choice : choices)
                ports.push_back(utf8(choice->GetStringSelection()));
            if (c.change) {
                // Index 0 is COM1. SetSelection sends no event, so the choice event is built and
                // sent by hand, as a click in the list would do, for handlers that react to it.
                choices[0]->SetSelection(0);
                wxCommandEvent event(wxEVT_CHOICE, choices[0]->GetId());
                event.SetEventObject(choices[0]);
                event.SetInt(0);
                choices[0]->GetEventHandler()->ProcessEvent(event);
            }
            // The port window is accepted in each case; only the ending of the settings dialog
            // decides what is stored. With an empty text the window opens with its defaults, so OK
            // in both stores "COM1,9600,N,8,1,RTS/CTS,RS" although nothing was typed.
            clickButton(port, wxID_OK);
        });
        EXPECT_EQ(runDialog(), c.saved ? 1 : 0);
        // An empty list would mean that the port window did not open, and an unchanged text would
        // then prove nothing.
        EXPECT_FALSE(ports.empty());
        EXPECT_EQ(stored("CPT", "Transmisja"), c.after);
    }
}

TEST_P(SettingsDialogInHost, AnUnreadablePortTextOpensTheDefaultsWithAWarningAndCancelKeepsIt) {
    db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = 'nie port' WHERE \"Section\" = 'Labels' "
                 "AND \"Key\" = 'CommSettings'");
    // The device type decides what labelSettingsButton opens: the layout form for ink_laser, the
    // port window for com_lpt.
    db().execute("UPDATE \"_SETTINGS\" SET \"Value\" = 'com_lpt' WHERE \"Section\" = 'Labels' "
                 "AND \"Key\" = 'Label comm type'");
    bool portShown = false;
    script_.add([&](wxDialog* dialog) {
        clickNamed(dialog, "labelSettingsButton");
        clickButton(dialog, wxID_OK);
    });
    script_.add([&](wxDialog* port) {
        // The window is recognised by its choices.
        portShown = !tavelon::test::controlsOf<wxChoice>(port).empty();
        clickButton(port, wxID_CANCEL);
    });
    EXPECT_EQ(runDialog(), 1);
    EXPECT_TRUE(portShown);
    // Cancelling the port window keeps even a text that could not be read, although the settings
    // dialog is then saved with OK.
    EXPECT_EQ(stored("Labels", "CommSettings"), "nie port");
    bool warned = false;
    // The warning must quote the stored text, so the user can see which value was not understood.
    for (const wxString& record : log_.records)
        warned = warned || record.Contains("nie port");
    EXPECT_TRUE(warned);
}

TEST_P(SettingsDialogInHost, TheTableButtonsOpenTheirEditorsAndAPickerCancelOpensNothing) {
    Lines titles;
    script_.add([&](wxDialog* dialog) {
        // Each click waits until its window has closed, so the windows open one after another and
        // the titles arrive in the order of the clicks.
        clickNamed(dialog, "editDocumentStrategiesButton");
        clickNamed(dialog, "editBalanceReportsButton");
        clickNamed(dialog, "editTablesButton");
        clickButton(dialog, wxID_CANCEL);
    });
    for (int i = 0; i < 3; ++i)
        script_.add([&](wxDialog* window) {
            titles.push_back(utf8(window->GetTitle()));
            window->EndModal(wxID_CANCEL);
        });
    EXPECT_EQ(runDialog(), 0);
    // The settings dialog and three windows. An editor opened after the cancelled picker would
    // make it five.
    EXPECT_EQ(script_.windows, 4);
    // The picker ended with Cancel: no editor follows it.
    EXPECT_EQ(titles, (Lines{"Strategia dokumentow", "Raporty bilansowe", "Wybierz tabelę"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsDialogInHost,
                         ::testing::Values("pl_PL.UTF-8", "C.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, which
                             // "pl_PL.UTF-8" does not satisfy, so the first letter selects a plain
                             // name.
                             return std::string(info.param[0] == 'p' ? "Polish" : "C");
                         });

} // namespace
