// The property form run modally on a real display, driven from inside its loop: sizes, colours,
// the OK check and what the units hold afterwards.
#include "platform/prompter.h"
#include "ui/widgets/button.h"
#include "ui/widgets/properties_colours.h"
#include "ui/widgets/properties_dialog_panel.h"
#include "ui/widgets/properties_dialog_window.h"
#include "ui/widgets/restricted_text_ctrl.h"

#include "platform/wx/polish_locale.h"
#include "tavelon/test/polish_locale.h"
#include "tests/ui/widgets/gui_support.h"
#include "tests/ui/widgets/typing.h"

#include <gtest/gtest.h>

#include <wx/datectrl.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace tavelon::ui;
using namespace tavelon::ui::testing;

namespace {

// A form and the means to act inside its modal run.
class Form : public ::testing::Test {
protected:
    // The form belongs to the fixture and outlives each run, so a test can run it again or read
    // its units afterwards.
    Form()
        : dialog(new PropertiesDialogWindow(nullptr)) {}
    // Deleted at once instead of through Destroy(), which waits for idle time. The members below
    // are still alive here, so the form goes while the log and the prompter are in place.
    ~Form() override { delete dialog; }

    // Runs execute(); once the form is shown, steps runs inside its loop. A form still open
    // after the steps, or fifteen seconds on, is cancelled and the test fails.
    bool run(const std::function<void()>& steps) {
        // The last argument hands the driver this very form, so it does not act on another window.
        // The steps are held by reference, which is enough because execute() returns only after
        // the loop has ended.
        tavelon::test::WhenShown<PropertiesDialogWindow> driver(
            {[&steps](PropertiesDialogWindow&) { steps(); }}, std::chrono::seconds(15), wxID_CANCEL,
            [this] { return dialog; });
        const bool result = dialog->execute();
        // Either flag means that the steps did not end the run themselves; the driver's cancel
        // would otherwise pass for an ordinary false result.
        EXPECT_FALSE(driver.timedOut || driver.leftOpen) << "the form was still open";
        return result;
    }

    void ok() { tavelon::test::clickButton(dialog->okButton()); }
    void cancel() { tavelon::test::clickButton(dialog->cancelButton()); }
    // Read right after a click to tell a refused OK or Cancel from one that ended the run.
    bool open() const { return dialog->IsModal() && dialog->IsShown(); }

    // Unchecked cast: only for rows whose control is a text entry, and only during a run, when the
    // rows exist.
    wxTextCtrl* text(const char* name) {
        return static_cast<wxTextCtrl*>(dialog->panelOf(name)->control());
    }
    // The user types the text (the entry raises its change event).
    void type(const char* name, const char* value) { text(name)->SetValue(utf8(value)); }
    wxColour colour(const char* name) {
        return dialog->panelOf(name)->control()->GetBackgroundColour();
    }
    // The unit is set up completely before it is handed to the form.
    void add(const char* name, FieldType type, const wxVariant& value = wxVariant(),
             bool required = false) {
        PropertiesDialogUnit unit(name, type, value);
        unit.setRequired(required);
        dialog->addProperty(unit);
    }
    // The result of the search is dereferenced without a check, so the name must be one that was
    // added.
    const PropertiesDialogUnit& unit(const char* name) {
        return *findByAlias(dialog->units(), name);
    }

    PropertiesDialogWindow* dialog;
    ErrorLog log;
    // Questions answered from a script; without one the default answer.
    tavelon::platform::RecordingPrompter prompter;
    // Declared after the prompter, so it is destroyed first and never refers to a prompter that is
    // gone.
    tavelon::platform::ScopedPrompter prompts{prompter};

private:
};

// The measurements are taken inside the loop, while the window has its real size, and compared
// once the run is over.
TEST_F(Form, WithoutUnitsItHoldsThreeEmptyRowsOrItsButtonsAndOkAcceptsAtOnce) {
    int clientHeight = 0;
    int statusHeight = 0;
    int buttonsHeight = 0;
    bool createdWhileShown = false;
    EXPECT_TRUE(run([&] {
        clientHeight = dialog->GetClientSize().GetHeight();
        buttonsHeight = dialog->FindWindow(wxID_OK)->GetBestSize().y +
                        dialog->FindWindow(wxID_CANCEL)->GetBestSize().y;
        // created() holds only for the length of the run; the check after it expects false again.
        createdWhileShown = dialog->created();
        statusHeight = wxWindow::FindWindowByName("fieldNote", dialog)->GetSize().y;
        ok();
    }));
    // Three empty rows of 30, or the button column where that is taller; the status line below.
    EXPECT_GT(statusHeight, 0);
    // With buttons 70 high in all the rows decide and the client area is 90 plus the status line;
    // with 100 the buttons decide.
    EXPECT_EQ(clientHeight, std::max(90, buttonsHeight) + statusHeight);
    EXPECT_TRUE(createdWhileShown);
    EXPECT_FALSE(dialog->created());
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(Form, TwoUnitsShowThreeRowsTwelveShowTenAndScroll) {
    struct Case {
        int strings;
        int withoutRow;
        int rows;
        bool scrolls;
    };
    // The height follows the number of units, held between 3 and 10: 2 give 3 rows, 3 strings and
    // one ftText give 4, and 12 give 10 with scrolling. An ftText unit counts towards the height
    // but gets no panel.
    const Case cases[] = {{2, 0, 3, false}, {3, 1, 4, false}, {12, 0, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings);
        // One form serves all the cases, so the units of the case before must be cleared first.
        dialog->setUnits({});
        for (int i = 0; i < c.strings; ++i)
            add(wxString::Format("Pole %d", i).utf8_str(), ftString);
        for (int i = 0; i < c.withoutRow; ++i)
            add(wxString::Format("Opis %d", i).utf8_str(), ftText);
        int clientHeight = 0;
        int rowHeight = 0;
        int buttonsHeight = 0;
        int statusHeight = 0;
        std::size_t panels = 0;
        bool scrollBar = false;
        std::vector<int> widths;
        run([&] {
            // Measured once the window manager has placed the form, as a user sees it.
            EXPECT_TRUE(tavelon::test::waitUntilPlaced(*dialog));
            clientHeight = dialog->GetClientSize().GetHeight();
            rowHeight = dialog->panels().front()->GetSize().GetHeight();
            buttonsHeight = dialog->FindWindow(wxID_OK)->GetBestSize().y +
                            dialog->FindWindow(wxID_CANCEL)->GetBestSize().y;
            panels = dialog->panels().size();
            statusHeight = wxWindow::FindWindowByName("fieldNote", dialog)->GetSize().y;
            const wxScrolledWindow* scrolled = dialog->scrolledWindow();
            // Content taller than the visible part is what makes the bar appear, so the sizes are
            // compared instead of asking for the bar itself.
            scrollBar = scrolled->GetVirtualSize().GetHeight() > scrolled->GetClientSize().y;
            for (PropertiesDialogPanel* panel : dialog->panels())
                widths.push_back(panel->valueArea()->GetSize().GetWidth());
            // Nothing was changed, so Cancel closes without a question and no answer has to be
            // scripted.
            cancel();
        });
        // Only the string units have panels, so the third unit type in the list must not be
        // counted here.
        EXPECT_EQ(panels, static_cast<std::size_t>(c.strings));
        // A short form is as tall as its button column, never cutting the buttons; the status
        // line below.
        EXPECT_EQ(clientHeight, std::max(c.rows * rowHeight, buttonsHeight) + statusHeight);
        EXPECT_GE(clientHeight, buttonsHeight + statusHeight);
        EXPECT_EQ(scrollBar, c.scrolls);
        for (int width : widths) {
            EXPECT_GE(width, 180);
            // All value areas are compared with the first, so a long label in one row cannot shift
            // its value out of line.
            EXPECT_EQ(width, widths.front()) << "value areas line up";
        }
    }
}

// The same row is refused and then let through within one run, the only difference being that it
// was disabled in between.
TEST_F(Form, AnEmptyRequiredNumberRefusesUntilItIsDisabled) {
    add("Nazwa", ftString, wxVariant("dom"));
    add("Kwota", ftCurrency, wxVariant(), true);
    bool openAfterOk = false;
    bool enabledAfter = true;
    EXPECT_TRUE(run([&] {
        EXPECT_EQ(colour("Kwota"), colourOf(RowColour::Required));
        ok();
        openAfterOk = open();
        // Disabling takes the row out of the required check and repaints it at once, Disabled
        // taking the place of Required.
        dialog->setEnabled("Kwota", false);
        enabledAfter = dialog->isEnabled("Kwota");
        EXPECT_EQ(colour("Kwota"), colourOf(RowColour::Disabled));
        ok();
    }));
    EXPECT_TRUE(openAfterOk);
    EXPECT_FALSE(enabledAfter);
    EXPECT_EQ(log.errors, std::vector<wxString>{"You must fill Kwota field"});
    EXPECT_EQ(unit("Nazwa").value().GetString(), "dom");
    // A disabled row leaves its unit null, not zero.
    EXPECT_TRUE(unit("Kwota").value().IsNull());
}

TEST_F(Form, AnEmptyRequiredDateOrTimeRefusesAsAnEmptyTextDoes) {
    add("Data", ftDate, wxVariant(), true);
    add("Godzina", ftTime, wxVariant(), true);
    std::vector<bool> openAfterOk;
    EXPECT_TRUE(run([&] {
        // OK stops at the first row it refuses, so each press reports one field: first Data, then
        // Godzina once Data is filled. That is why three presses leave two messages.
        ok();
        openAfterOk.push_back(open());
        dialog->setValue("Data", "05.03.2024");
        ok();
        openAfterOk.push_back(open());
        // The hour may be typed with one digit and without seconds; it is read as 08:30:00.
        dialog->setValue("Godzina", "8:30");
        ok();
    }));
    EXPECT_EQ(openAfterOk, (std::vector<bool>{true, true}));
    EXPECT_EQ(log.errors,
              (std::vector<wxString>{"You must fill Data field", "You must fill Godzina field"}));
    // The variant's type is asserted first, because a null value or a plain text would make the
    // reads below meaningless.
    ASSERT_EQ(unit("Data").value().GetType(), "datetime");
    ASSERT_EQ(unit("Godzina").value().GetType(), "datetime");
    EXPECT_EQ(unit("Data").value().GetDateTime(), wxDateTime(5, wxDateTime::Mar, 2024));
    EXPECT_EQ(unit("Godzina").value().GetDateTime().Format("%H:%M:%S"), "08:30:00");
}

TEST_F(Form, ANumberBeyondItsLimitKeepsTheFormOpenAndNeverReachesTheUnit) {
    PropertiesDialogUnit limited("Stawka", ftFloat, wxVariant());
    // The arguments are the lowest value, the highest value and the decimal places.
    limited.setNumberRestrictions(NumberRestrictions(0, 100, 2));
    dialog->addProperty(limited);
    bool openAfterOk = false;
    EXPECT_TRUE(run([&] {
        // ChangeValue raises no text event, so the refusal has to come from what OK reads in the
        // control, not from handling during typing.
        text("Stawka")->ChangeValue("100,5");
        ok();
        openAfterOk = open();
        text("Stawka")->ChangeValue("99,5");
        ok();
    }));
    EXPECT_TRUE(openAfterOk);
    // Only 100,5 is reported. The second value, 99,5, lies within 0 to 100 and is stored as the
    // double 99.5.
    EXPECT_EQ(log.errors,
              std::vector<wxString>{"The value in the field Stawka cannot be greater than 100."});
    ASSERT_EQ(unit("Stawka").value().GetType(), "double");
    EXPECT_DOUBLE_EQ(unit("Stawka").value().GetDouble(), 99.5);
}

// value() has two sources: the row while the form runs, and the unit before and after. getValue()
// and setValue() work on the row alone.
TEST_F(Form, ValueIsTheRowsDuringTheRunAndTheUnitsAfterIt) {
    add("Nazwa", ftString, wxVariant("przed"));
    EXPECT_EQ(dialog->value("Nazwa").GetString(), "przed");
    wxString during;
    wxString textDuring;
    EXPECT_TRUE(run([&] {
        type("Nazwa", "w trakcie");
        during = dialog->value("Nazwa").GetString();
        textDuring = dialog->getValue("Nazwa");
        ok();
    }));
    EXPECT_EQ(during, "w trakcie");
    EXPECT_EQ(textDuring, "w trakcie");
    EXPECT_EQ(dialog->value("Nazwa").GetString(), "w trakcie");
    // Outside a run a row operation does nothing.
    EXPECT_EQ(dialog->getValue("Nazwa"), "");
    // There is no row to write to now, so the unit must keep what the run left in it.
    dialog->setValue("Nazwa", "po");
    EXPECT_EQ(unit("Nazwa").value().GetString(), "w trakcie");
}

TEST_F(Form, SetRequiredFalseOnAChangedRowGivesTheNormalColour) {
    add("Nazwa", ftString, wxVariant(), true);
    wxColour afterTyping;
    wxColour afterRequired;
    EXPECT_TRUE(run([&] {
        type("Nazwa", "x");
        afterTyping = colour("Nazwa");
        // Lifting the requirement repaints the row as Normal although its text has been changed,
        // so the Changed colour is lost here.
        dialog->setRequired("Nazwa", false);
        afterRequired = colour("Nazwa");
        ok();
    }));
    EXPECT_EQ(afterTyping, colourOf(RowColour::Changed));
    EXPECT_EQ(afterRequired, colourOf(RowColour::Normal));
    EXPECT_FALSE(unit("Nazwa").required());
}

// OK takes the rows from top to bottom and stops at the first refusal. With C empty, A and B are
// already in their units when it stops, while D and E are not reached, and the later Cancel does
// not undo this.
TEST_F(Form, RowsBeforeARefusedOneKeepTheirNewValuesAfterCancel) {
    add("A", ftString, wxVariant("a0"));
    add("B", ftInteger, wxVariant(1L));
    add("C", ftString, wxVariant(), true);
    add("D", ftString, wxVariant("d0"));
    add("E", ftString, wxVariant("e0"));
    EXPECT_FALSE(run([&] {
        type("A", "a1");
        type("B", "2");
        type("D", "d1");
        ok();
        // The typed rows make Cancel ask a question; without this answer the default would keep
        // the form open and the run would fail.
        prompter.script({tavelon::platform::Answer::No});
        cancel();
    }));
    EXPECT_EQ(unit("A").value().GetString(), "a1");
    // An integer row gives its value back as a double, though the unit started with a long.
    EXPECT_DOUBLE_EQ(unit("B").value().GetDouble(), 2);
    EXPECT_TRUE(unit("C").value().IsNull());
    EXPECT_EQ(unit("D").value().GetString(), "d0");
    // The mark is set by the typing, not by the taking of the value, so D is marked while it still
    // holds "d0".
    EXPECT_TRUE(unit("D").modified()) << "the mark stays";
    EXPECT_EQ(log.errors, std::vector<wxString>{"You must fill C field"});

    // The next run starts from the units as they are, the marks kept.
    wxString shownA;
    wxString shownB;
    // No answer is scripted here: marks left from the earlier run do not count as changes of this
    // one, so Cancel closes straight away.
    EXPECT_FALSE(run([&] {
        shownA = dialog->getValue("A");
        shownB = dialog->getValue("B");
        cancel();
    }));
    EXPECT_EQ(shownA, "a1");
    EXPECT_EQ(shownB, "2");
    EXPECT_TRUE(unit("A").modified());
    EXPECT_FALSE(unit("E").modified());
}

// Cancel, Escape or the close box on a changed form asks; the default answer keeps the form
// as typed, No closes it without taking anything. An untouched form closes without a question.
TEST_F(Form, CancelOnAChangedFormAsksAndTheDefaultKeepsIt) {
    add("Nazwa", ftString, wxVariant("Stół"));
    // No change, so no question; the empty call list is checked before the second run adds to it.
    EXPECT_FALSE(run([&] { cancel(); }));
    EXPECT_TRUE(prompter.calls().empty());

    bool keptByCancel = false;
    bool keptByEscape = false;
    wxString kept;
    EXPECT_FALSE(run([&] {
        type("Nazwa", "Krzesło");
        cancel();
        keptByCancel = open();
        // Escape goes to the entry that was typed in, so it has to find its way from there to the
        // form's cancelling.
        tavelon::test::pressKey(*text("Nazwa"), WXK_ESCAPE);
        keptByEscape = open();
        kept = text("Nazwa")->GetValue();
        // Scripted only now, so that the two attempts before it get the default answer, which
        // keeps the form.
        prompter.script({tavelon::platform::Answer::No});
        dialog->Close();
    }));
    EXPECT_TRUE(keptByCancel);
    EXPECT_TRUE(keptByEscape);
    EXPECT_EQ(kept, utf8("Krzesło"));
    // One question each for the button, the Escape key and the close box.
    ASSERT_EQ(prompter.calls().size(), 3u);
    for (const auto& call : prompter.calls())
        EXPECT_TRUE(call.isQuestion);
    EXPECT_EQ(prompter.calls()[0].text, "The form Properties has unsaved changes.\nGo back to the "
                                        "form?\n(\"No\" closes it without saving the changes.)");
    EXPECT_EQ(unit("Nazwa").value().GetString(), utf8("Stół"));
}

// A date its month lacks stays as typed, and OK refuses it with the reason and the focus on it;
// a minus typed into a field of no negative values stays, and OK says why it is refused.
TEST_F(Form, ADateThatDoesNotExistAndANegativeAmountAreRefusedWithTheReason) {
    // The library runs under the Polish locale, set as the program sets it (the toolkit's own
    // too, which its calendar reads dates with): dd.mm.yyyy.
    wxLocale locale;
    // Done before the units are added and the form is run, so that the date row is made and read
    // under this locale.
    tavelon::platform::initPolishLocale(locale);
    add("Data Nabycia", ftDate, wxVariant(wxDateTime(5, wxDateTime::Jan, 2026)));
    PropertiesDialogUnit amount("Kwota", ftCurrency, wxVariant());
    amount.setNumberRestrictions(NumberRestrictions(0, 1000000, 2));
    dialog->addProperty(amount);
    wxString shownAmount;
    EXPECT_TRUE(run([&] {
        auto* date = dynamic_cast<PropertiesDialogDatePanel*>(dialog->panelOf("Data Nabycia"));
        // A failed assertion here leaves only the lambda; the form then stays open and the driver
        // cancels it.
        ASSERT_NE(date, nullptr);
        ASSERT_NE(date->textPart(), nullptr);
        date->textPart()->SetFocus();
        date->textPart()->SelectAll();
        date->textPart()->WriteText("31.02.2026");
        text("Kwota")->SetFocus();
        // Lets queued events of the focus change be handled before OK is pressed, so that the date
        // row has had its chance to alter the text.
        tavelon::test::processPending();
        ok();
        // The refused date is still in the entry, so it is selected whole and typed over.
        date->textPart()->SelectAll();
        date->textPart()->WriteText("28.02.2026");
        text("Kwota")->SetFocus();
        type("Kwota", "-10");
        // Read before OK to show that the minus is not swallowed while typing; the lower limit of
        // 0 is applied only by the check.
        shownAmount = text("Kwota")->GetValue();
        ok();
        text("Kwota")->SetValue("10");
        ok();
    }));
    EXPECT_EQ(shownAmount, "-10");
    // The first OK reports the date and the second the amount, since the date is valid by then.
    // The third passes and reports nothing.
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(log.errors[0], utf8("The date 31.02.2026 in the field Data Nabycia nie istnieje: "
                                  "luty 2026 ma 28 dni."));
    EXPECT_EQ(log.errors[1], "The value in the field Kwota cannot be negative.");
    EXPECT_EQ(unit("Data Nabycia").value().GetDateTime(), wxDateTime(28, wxDateTime::Feb, 2026));
}

// Puts a text into another row whenever the watched one changes, as the updater's rules do.
struct Rule {
    PropertiesDialogWindow* dialog;
    std::vector<wxString> heard;
    // Every name is recorded, not just A, so a change signal caused by the rule's own text would
    // show up as B in the list.
    void changed(const wxString& name) {
        heard.push_back(name);
        if (name == "A")
            dialog->setValue("B", "z reguły");
    }
};

TEST_F(Form, ATextPutByAHandlerNeitherPaintsNorMarksNorEmits) {
    Rule rule{dialog, {}};
    for (const char* name : {"A", "B"}) {
        PropertiesDialogUnit unit(name, ftString, wxVariant());
        // Connected before the unit is handed over, so the form's unit carries the connection.
        unit.valueChanged.connect(&rule, &Rule::changed);
        dialog->addProperty(unit);
    }
    wxColour colourB;
    wxString textB;
    EXPECT_TRUE(run([&] {
        // Typing in A raises its signal, the rule writes into B inside that call, and B can be
        // read on the next line.
        type("A", "x");
        colourB = colour("B");
        textB = dialog->getValue("B");
        ok();
    }));
    EXPECT_EQ(textB, utf8("z reguły"));
    EXPECT_NE(colourB, colourOf(RowColour::Changed));
    EXPECT_EQ(rule.heard, std::vector<wxString>{"A"});
    EXPECT_FALSE(unit("B").modified());
    // The text is taken by OK although B is not marked, so an unmarked unit may still hold a new
    // value.
    EXPECT_EQ(unit("B").value().GetString(), utf8("z reguły"));
}

TEST_F(Form, StartingValuesAreNoChangeAndNumbersStartInThePolishForm) {
    // One counter is shared by all the units, so a signal from any of them while the rows are
    // filled makes the final count differ from zero.
    struct Listener {
        int heard = 0;
        void changed(const wxString&) { ++heard; }
    } listener;
    struct Start {
        const char* name;
        FieldType type;
        wxVariant value;
        const char* shown;
    };
    // Each entry pairs a starting value with the text its row must show. The double 12.5 gets a
    // comma and two places, the integer gets neither, and the time is padded to two digits in each
    // part.
    const Start starts[] = {
        {"Kwota", ftCurrency, wxVariant(12.5), "12,50"},
        {"Ilosc", ftInteger, wxVariant(7L), "7"},
        {"Nazwa", ftString, wxVariant(utf8("Łódź")), "Łódź"},
        {"Data", ftDate, wxVariant(wxDateTime(5, wxDateTime::Mar, 2024)), "05.03.2024"},
        {"Godzina", ftTime, wxVariant(wxDateTime(7, 5, 9)), "07:05:09"},
        {"Plik", ftFileName, wxVariant("/tmp/a.txt"), "/tmp/a.txt"},
    };
    for (const Start& start : starts) {
        PropertiesDialogUnit unit(start.name, start.type, start.value);
        unit.valueChanged.connect(&listener, &Listener::changed);
        dialog->addProperty(unit);
    }
    // A list unit is built without a field type and gets its choices afterwards; the starting
    // value "b" has to be one of them.
    PropertiesDialogUnit list("Rodzaj", {}, {}, wxVariant("b"));
    wxArrayString values;
    values.Add("a");
    values.Add("b");
    list.setValues(values);
    list.valueChanged.connect(&listener, &Listener::changed);
    dialog->addProperty(list);

    std::vector<wxString> shown;
    std::vector<wxColour> colours;
    EXPECT_TRUE(run([&] {
        for (const Start& start : starts) {
            shown.push_back(dialog->getValue(start.name));
            colours.push_back(colour(start.name));
        }
        shown.push_back(dialog->getValue("Rodzaj"));
        ok();
    }));
    // The rows are compared by position, so the texts and colours must have been gathered in the
    // order of the starts. The list's text comes last and is checked separately.
    for (std::size_t i = 0; i < std::size(starts); ++i) {
        EXPECT_EQ(shown[i], utf8(starts[i].shown)) << starts[i].name;
        EXPECT_NE(colours[i], colourOf(RowColour::Changed)) << starts[i].name;
        EXPECT_FALSE(unit(starts[i].name).modified()) << starts[i].name;
    }
    EXPECT_EQ(shown.back(), "b");
    EXPECT_EQ(listener.heard, 0);
    // Taking the values by OK reads the shown text back: "12,50" must become 12.5 again.
    EXPECT_DOUBLE_EQ(unit("Kwota").value().GetDouble(), 12.5);
    EXPECT_DOUBLE_EQ(unit("Ilosc").value().GetDouble(), 7);
}

TEST_F(Form, ListRowsTakeNewChoicesAndRowOperationsOnMissingRowsDoNothing) {
    PropertiesDialogUnit list("Rodzaj", {}, {}, wxVariant("b"));
    wxArrayString values;
    values.Add("a");
    values.Add("b");
    list.setValues(values);
    list.setRequired(true);
    dialog->addProperty(list);
    add("Opis", ftText, wxVariant("bez wiersza"));
    add("Nazwa", ftString);
    std::vector<wxString> seen;
    bool openAfterOk = false;
    EXPECT_TRUE(run([&] {
        wxArrayString labels;
        labels.Add("Jeden");
        labels.Add("Dwa");
        wxArrayString newValues;
        newValues.Add("1");
        newValues.Add("2");
        // The old choice "b" is not among the new values 1 and 2, so the row is left without a
        // choice and reads as empty.
        dialog->SetValues("Rodzaj", newValues, labels);
        seen.push_back(dialog->getValue("Rodzaj"));
        // Neither a row without a panel, a missing name nor a list operation on a text row.
        dialog->setValue("Opis", "x");
        dialog->setEnabled("Brak", false);
        dialog->SetValues("Nazwa", newValues, labels);
        seen.push_back(dialog->getValue("Nazwa"));
        ok();
        openAfterOk = open();
        // The row is set by value, not by label: "2" selects the choice labelled "Dwa", and
        // getValue() gives back "2".
        dialog->setValue("Rodzaj", "2");
        seen.push_back(dialog->getValue("Rodzaj"));
        ok();
    }));
    EXPECT_EQ(seen, (std::vector<wxString>{"", "", "2"}));
    EXPECT_TRUE(openAfterOk) << "a required list must be chosen again";
    EXPECT_EQ(unit("Rodzaj").value().GetString(), "2");
    EXPECT_EQ(unit("Opis").value().GetString(), "bez wiersza");
    // New choices reach only the row of this run; a later run would start from the unit's own a
    // and b.
    EXPECT_EQ(wxJoin(unit("Rodzaj").values(), ','), "a,b") << "the unit keeps its own list";
}

TEST_F(Form, OkAndCancelAreDrawnButtonsThatEndTheRun) {
    EXPECT_EQ(dialog->okButton()->GetId(), wxID_OK);
    EXPECT_EQ(dialog->cancelButton()->GetId(), wxID_CANCEL);
    EXPECT_EQ(dialog->okButton()->GetLabel(), "&OK");
    EXPECT_EQ(dialog->cancelButton()->GetLabel(), "&Cancel");
    EXPECT_EQ(dialog->GetTitle(), "Properties");
    // The title is changed before the run, after the default one has been checked.
    dialog->setTitle(utf8("Dodaj środek"));
    EXPECT_EQ(dialog->GetTitle(), utf8("Dodaj środek"));
    EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
    add("Nazwa", ftString);
    EXPECT_FALSE(run([&] { cancel(); }));
    // As with Cancel, an untouched form closes without a question, so no answer is scripted.
    EXPECT_FALSE(run([&] { dialog->Close(); })) << "the close box cancels";
    EXPECT_TRUE(unit("Nazwa").value().IsNull()) << "nothing taken on Cancel";
}

// Enter moves on to the next row that takes a value, past the "..." button beside a row and
// past a disabled row; Enter in the last one is OK. Enter on a button is the button's.
TEST_F(Form, EnterMovesToTheNextEntryAndAfterTheLastIsOk) {
    add("Symbol", ftString);
    add("Stawka", ftFloat);
    add("Konto", ftString);
    add("Opis", ftString);
    struct Chooser {
        void choose(const wxString&) {}
    } chooser;
    // The handler does nothing; it is connected before the run so that the row gets its "..."
    // button, which the first assertion in the steps checks.
    dialog->units()[0].chooseClicked.connect(&chooser, &Chooser::choose);
    std::vector<std::string> focused;
    bool openAfterLast = true;
    // Names the row whose own control has the focus. The focus on a "..." button or on OK gives
    // "elsewhere", so a wrong stop shows in the comparison.
    const auto focusIn = [&] {
        const wxWindow* focus = wxWindow::FindFocus();
        for (PropertiesDialogPanel* panel : dialog->panels())
            if (panel->control() == focus)
                return panel->unit().displayName().utf8_string();
        return std::string("elsewhere");
    };
    const bool accepted = run([&] {
        ASSERT_NE(dialog->panelOf("Symbol")->chooseButton(), nullptr);
        dialog->setEnabled("Konto", false);
        wxWindow* first = dialog->panelOf("Symbol")->control();
        first->SetFocus();
        // The focus can arrive later than the call that asks for it, and a key sent too early
        // would start from another row.
        EXPECT_TRUE(tavelon::test::waitFor([&] { return wxWindow::FindFocus() == first; }));
        // The first Enter goes from Symbol past its button to Stawka, the second from Stawka past
        // the disabled Konto to Opis.
        for (int step = 0; step < 2; ++step) {
            tavelon::test::pressKey(*dialog, WXK_RETURN);
            focused.push_back(focusIn());
        }
        tavelon::test::pressKey(*dialog, WXK_RETURN);
        openAfterLast = open();
        // Ends the run if Enter did not, so that the test fails on its own checks instead of being
        // left to the driver.
        if (open())
            cancel();
    });
    EXPECT_EQ(focused, (std::vector<std::string>{"Stawka", "Opis"}));
    EXPECT_FALSE(openAfterLast) << "Enter in the last row did not press OK";
    EXPECT_TRUE(accepted);
}

} // namespace
