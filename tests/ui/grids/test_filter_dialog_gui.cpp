// The filter dialog run modally on a real display, driven from inside its loop: the panel grid
// that wraps with the width, the panels' controls, and what OK, Clear and Cancel leave in the
// producer's columns.
#include "platform/wx/date_picker_text.h"
#include "platform/wx/polish_locale.h"
#include "ui/core/database.h"
#include "ui/grids/filter_dialog.h"
#include "ui/grids/filter_units.h"
#include "ui/grids/sql_producer.h"
#include "ui/widgets/button.h"
#include "ui/widgets/restricted_text_ctrl.h"
#include "ui/widgets/time_picker.h"

#include "tavelon/test/window_controls.h"
#include "tests/ui/grids/filter_panel_fixture.h"
#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace tavelon::ui;
using namespace tavelon::ui::testing;
using tavelon::test::clickButton;
using tavelon::test::controlsOf;
using tavelon::test::utf8Strings;
using tavelon::test::waitUntilPlaced;

namespace {

// The literals hold Polish letters in UTF-8. Converting them explicitly keeps the result
// independent of the locale, which one case here changes.
wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

using Strings = std::vector<std::string>;

// A dialog over a producer whose units the cases add (on a connection never opened: no unit has
// a lookup), and the means to act inside its modal run.
class FilterWindow : public ::testing::Test {
protected:
    // The dialog is bound to the producer once, while it has no units yet. Cases add theirs
    // afterwards, and the panels are made from the units present when the dialog runs.
    FilterWindow()
        : dialog(new FilterDialog(nullptr, wxID_ANY)) {
        // The references that add() returns point into this vector, so it must not grow past its
        // reserve while a case holds one. The fullest case adds 11 units.
        producer.units().reserve(16);
        dialog->setSqlProducer(producer);
    }
    // The dialog has no parent that would destroy it, so the fixture does. This body runs before
    // the members are destroyed, so the producer outlives the dialog that works on it.
    ~FilterWindow() override { delete dialog; }

    SqlUnitDef& add(const char* name, FieldType type, int precision = 0) {
        SqlUnitDef unit(database);
        unit.setDisplayName(utf8(name));
        // The quoted name becomes the unit's SQL expression, and the WHERE text built from a
        // filter starts with it, as in "Kwota" >= 10.50.
        unit.setSql("\"" + utf8(name) + "\"");
        unit.setType(type);
        unit.numberRestrictions().setPrecision(precision);
        return producer.units().emplace_back(unit);
    }
    UnitDefFilterSettings& filter(const char* name) {
        return *findByAlias(producer.units(), utf8(name))->filterSettings();
    }

    // Runs execute(); once the dialog is shown, steps run inside its loop.
    bool run(const std::function<void()>& steps) {
        // Gives what execute() returned: true after OK or Clear, false after Cancel. The modal
        // loop has to be ended from within, so the steps of each case finish by pressing one of
        // these buttons.
        return runShown(dialog, steps, [this] { return dialog->execute(); });
    }

    // Null when no panel has that name or when it is of another type than asked for. The panels
    // exist just while the dialog runs, so call this inside the steps and keep no pointer for
    // later.
    template <class Panel>
    Panel* panel(const char* name) {
        for (FilterUnit* unit : dialog->panels())
            if (unit->unitId() == utf8(name))
                return dynamic_cast<Panel*>(unit);
        return nullptr;
    }
    Button* button(int id) { return tavelon::test::controlWithId<Button>(dialog, id); }
    void ok() { clickButton(button(wxID_OK)); }
    void clear() { clickButton(button(wxID_CLEAR)); }
    void cancel() { clickButton(button(wxID_CANCEL)); }

    // A click on the box as the user gives it: the box changes, then reports.
    static void tick(wxCheckBox* box, bool ticked) {
        // SetValue changes the box without sending an event, so the handler that enables the field
        // or picker would not run. The event is therefore built by hand, with the new state as its
        // integer, as a real click delivers it.
        box->SetValue(ticked);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(ticked);
        box->ProcessWindowEvent(event);
    }
    static void select(wxListBox* list, int item) {
        // SetSelection is silent as well. Without the event the chosen mask would not be copied
        // into the text field.
        list->SetSelection(item);
        wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(item);
        list->ProcessWindowEvent(event);
    }
    // A mask typed and added.
    void addMask(const char* name, const char* mask) {
        auto* masks = panel<FilterStringUnit>(name);
        // ChangeValue puts the text in without a text event, where SetValue would send one.
        masks->text()->ChangeValue(utf8(mask));
        clickButton(masks->addButton());
    }
    // The lower bound ticked and the text put in its field.
    FilterRangeUnit* lowerBound(const char* name, const char* text) {
        auto* range = panel<FilterRangeUnit>(name);
        // The box comes first, as for a user: the field of an unticked bound is disabled. The
        // panel is returned so that a case can go on with its other controls.
        tick(range->fromCheck(), true);
        range->fromField()->ChangeValue(utf8(text));
        return range;
    }
    // How many panels stand in the first row of the grid.
    int panelsInFirstRow() {
        // A panel counts when its top equals that of the first panel, each comparison adding 0 or
        // 1. Without panels the loop body does not run, so front() is not called on an empty list
        // and the result is 0.
        int count = 0;
        for (FilterUnit* unit : dialog->panels())
            count += unit->GetPosition().y == dialog->panels().front()->GetPosition().y;
        return count;
    }

    Database database{"TAVELON"};
    SqlProducer producer;
    // Owned by the fixture. A case may delete it and put another in its place, as the Polish one
    // does, provided the pointer is left on a live dialog or null for the destructor.
    FilterDialog* dialog;
    // Gathers the errors reported during a run, so a case can wait for a refusal and then read its
    // words.
    ErrorLog log;
};

TEST_F(FilterWindow, WithoutAProducerNothingIsShown) {
    FilterDialog bare(nullptr, wxID_ANY);
    // Called directly and not through run(): execute() has to return at once, with no modal loop
    // in which steps could act.
    EXPECT_FALSE(bare.execute());
    EXPECT_FALSE(bare.IsShown());
}

TEST_F(FilterWindow, ThePanelsWrapByTheWidthAtLeastOnePerRow) {
    const FieldType types[] = {ftString,   ftDate,     ftTime,  ftInteger, ftFloat,
                               ftCurrency, ftFileName, ftShort, ftAutoInc};
    // The type's number makes each name distinct. Together with the two columns below there are 11
    // units for 9 panels.
    for (FieldType type : types)
        add(("Kolumna " + std::to_string(static_cast<int>(type))).c_str(), type);
    add("Opis", ftText);
    add("Dane", ftBlob);

    // Panels are 170 wide. Four take 680 and fit in 715 where five, at 850, do not; 900 has room
    // for five. At 150 not even one fits, and the row must still hold one. The values are gathered
    // in locals because the panels are gone by the time the expectations are checked.
    int panels = 0, at715 = 0, at900 = 0, narrow = 0;
    wxSize client, panelSize;
    wxString title;
    bool centred = false;
    EXPECT_FALSE(run([&] {
        panels = static_cast<int>(dialog->panels().size());
        client = dialog->GetClientSize();
        panelSize = dialog->panels().front()->GetSize();
        title = dialog->GetTitle();
        // Under a busy machine the window manager places the dialog some time after it shows.
        EXPECT_TRUE(waitUntilPlaced(*dialog));
        const wxRect shown = dialog->GetScreenRect();
        const wxSize display = wxGetDisplaySize();
        // The middle of the dialog is compared with the middle of the display, within 2 pixels
        // across and 40 down.
        centred = std::abs(shown.GetLeft() + shown.GetWidth() / 2 - display.x / 2) <= 2 &&
                  std::abs(shown.GetTop() + shown.GetHeight() / 2 - display.y / 2) <= 40;
        at715 = panelsInFirstRow();
        dialog->SetClientSize(900, 455);
        // A resize takes effect through the event loop, so the new size and the new wrapping are
        // both waited for. The row is then counted afresh, and that count is what the case checks.
        waitFor([&] { return dialog->GetClientSize().x == 900 && panelsInFirstRow() == 5; });
        at900 = panelsInFirstRow();
        dialog->SetClientSize(150, 455);
        waitFor([&] { return dialog->GetClientSize().x == 150 && panelsInFirstRow() == 1; });
        narrow = panelsInFirstRow();
        cancel();
    }));
    // Long text and binary columns get no panel.
    EXPECT_EQ(panels, 9);
    EXPECT_EQ(client, wxSize(715, 455));
    EXPECT_EQ(panelSize, wxSize(170, 220));
    EXPECT_EQ(title, "Filters");
    EXPECT_TRUE(centred);
    EXPECT_EQ(at715, 4);
    EXPECT_EQ(at900, 5);
    EXPECT_EQ(narrow, 1);
    // The panels are gone after the run.
    EXPECT_TRUE(dialog->panels().empty());
    EXPECT_TRUE(dialog->scrolledArea()->GetChildren().empty());
}

TEST_F(FilterWindow, TheButtonsAreFiftyPixelsHighWithTheirPictures) {
    add("Nazwa", ftString);
    std::vector<std::pair<wxString, int>> buttons;
    bool pictures = true;
    EXPECT_FALSE(run([&] {
        for (int id : {wxID_OK, wxID_CLEAR, wxID_CANCEL}) {
            Button* shown = button(id);
            buttons.emplace_back(shown->GetLabel(), shown->GetSize().y);
            // One button without a picture makes this false for good, whichever of the three it
            // is.
            pictures = pictures && shown->normalImage().IsOk();
        }
        cancel();
    }));
    EXPECT_EQ(buttons, (std::vector<std::pair<wxString, int>>{
                           {"&OK", 50}, {"C&lear", 50}, {"&Cancel", 50}}));
    EXPECT_TRUE(pictures);
}

TEST_F(FilterWindow, TickingADateBoxEnablesItsPickerAndUntickingKeepsTheDate) {
    add("Data", ftDate);
    // Each flag starts as the opposite of what is expected, so steps that did not run cannot pass.
    bool enabledAtStart = true, enabledTicked = false, enabledUnticked = true;
    bool emptyAtStart = false;
    wxDateTime kept;
    const wxDateTime date(5, wxDateTime::Jan, 2026);
    EXPECT_TRUE(run([&] {
        auto* dates = panel<FilterDateUnit>("Data");
        enabledAtStart = dates->fromPicker()->IsEnabled();
        emptyAtStart = !dates->fromPicker()->GetValue().IsValid();
        tick(dates->fromCheck(), true);
        enabledTicked = dates->fromPicker()->IsEnabled();
        dates->fromPicker()->SetValue(date);
        // Unticking must disable the picker without emptying it, since OK stores the date it still
        // holds.
        tick(dates->fromCheck(), false);
        enabledUnticked = dates->fromPicker()->IsEnabled();
        kept = dates->fromPicker()->GetValue();
        ok();
    }));
    EXPECT_FALSE(enabledAtStart);
    EXPECT_TRUE(emptyAtStart);
    EXPECT_TRUE(enabledTicked);
    EXPECT_FALSE(enabledUnticked);
    EXPECT_EQ(kept, date);
    // Stored ticked or not; the empty upper picker gives the unset date.
    EXPECT_FALSE(filter("Data").fromChecked());
    EXPECT_EQ(filter("Data").storedDateFrom(), date);
    EXPECT_FALSE(filter("Data").storedDateTo().IsValid());
}

TEST_F(FilterWindow, ARangeShowsItsNumbersWithTheColumnsDecimals) {
    // Both columns start with a ticked lower 5 and an unticked upper 7. Sztuk stays that way, so
    // its upper field must come up empty and disabled although a 7 is stored.
    for (const auto& [name, precision] : {std::pair{"Sztuk", 0}, std::pair{"Kwota", 2}}) {
        add(name, ftCurrency, precision);
        filter(name).setFromChecked(true);
        filter(name).setRangeFrom(5);
        filter(name).setRangeTo(7);
    }
    // Kwota's upper bound is ticked and its 7 replaced, which gives 1234,50 by the column's two
    // decimals, without a thousands separator.
    filter("Kwota").setToChecked(true);
    filter("Kwota").setRangeTo(1234.5);
    Strings shown;
    bool unTickedEnabled = true;
    EXPECT_FALSE(run([&] {
        for (const char* name : {"Sztuk", "Kwota"}) {
            auto* range = panel<FilterRangeUnit>(name);
            shown.push_back(range->fromField()->GetValue().utf8_string());
            shown.push_back(range->toField()->GetValue().utf8_string());
        }
        unTickedEnabled = panel<FilterRangeUnit>("Sztuk")->toField()->IsEnabled();
        cancel();
    }));
    // An unticked bound shows nothing.
    EXPECT_EQ(shown, (Strings{"5", "", "5,00", "1234,50"}));
    EXPECT_FALSE(unTickedEnabled);
}

TEST_F(FilterWindow, AddRemoveAndChangeFollowTheirRulesAndDoNothingWithoutTextOrChoice) {
    add("Nazwa", ftString);
    filter("Nazwa").listSelected().Add("stara");
    std::vector<Strings> steps;
    wxString copied;
    EXPECT_TRUE(run([&] {
        auto* masks = panel<FilterStringUnit>("Nazwa");
        // Takes the whole list after each step, so a button that should do nothing is seen to
        // leave the masks as they were.
        const auto record = [&] { steps.push_back(utf8Strings(masks->list()->GetStrings())); };
        // Shown with the focus, GTK's list may choose its first mask (and so fill the text).
        masks->list()->SetSelection(wxNOT_FOUND);
        masks->text()->ChangeValue("");
        clickButton(masks->addButton()); // no text
        record();
        masks->text()->ChangeValue("K%");
        clickButton(masks->addButton());
        record();
        masks->text()->ChangeValue("zmieniona");
        // Adding K% must leave it unchosen. If it were selected, Change would turn it into
        // zmieniona here, and Remove would take it away.
        clickButton(masks->changeButton()); // nothing chosen
        clickButton(masks->removeButton()); // nothing chosen
        record();
        select(masks->list(), 0);
        copied = masks->text()->GetValue();
        masks->text()->ChangeValue("");
        clickButton(masks->changeButton()); // no text
        record();
        masks->text()->ChangeValue("nowa*");
        // The choice of the first mask outlasts the refused change above, so nowa* takes the place
        // of stara and stays ahead of K%.
        clickButton(masks->changeButton());
        record();
        select(masks->list(), 1);
        clickButton(masks->removeButton());
        record();
        ok();
    }));
    EXPECT_EQ(steps, (std::vector<Strings>{{"stara"},
                                           {"stara", "K%"},
                                           {"stara", "K%"},
                                           {"stara", "K%"},
                                           {"nowa*", "K%"},
                                           {"nowa*"}}));
    EXPECT_EQ(copied, "stara");
    EXPECT_EQ(utf8Strings(filter("Nazwa").listSelected()), (Strings{"nowa*"}));
}

TEST_F(FilterWindow, ChangeTakesALineOfItsOwnWhereTheThreeButtonsDoNotFit) {
    struct Placed {
        bool ownLine;
        int addTop;
        int changeTop;
        int changeBottom;
        int textTop;
    };
    const auto place = [](FilterStringUnit& masks) {
        // The frame is not shown, so nothing else would place the controls before their positions
        // are read.
        masks.Layout();
        return Placed{masks.changeOnOwnLine(), masks.addButton()->GetPosition().y,
                      masks.changeButton()->GetPosition().y,
                      masks.changeButton()->GetRect().GetBottom(), masks.text()->GetPosition().y};
    };
    // The frame stands on the stack and deletes both panels as its children when the case ends, so
    // they are made with new and not deleted here.
    wxFrame frame(nullptr, wxID_ANY, "Tavelon");
    auto* narrow = new FilterStringUnit(&frame, 170, 220);
    auto* wide = new FilterStringUnit(&frame, 600, 220);
    const Placed atNarrow = place(*narrow);
    const Placed atWide = place(*wide);

    EXPECT_TRUE(atNarrow.ownLine);
    EXPECT_GT(atNarrow.changeTop, atNarrow.addTop);
    // GetBottom() is the last row inside the button, one less than its top plus height, so
    // equality would still overlap by a row and anything smaller does not.
    EXPECT_LE(atNarrow.changeBottom, atNarrow.textTop);
    EXPECT_FALSE(atWide.ownLine);
    EXPECT_EQ(atWide.changeTop, atWide.addTop);
}

TEST_F(FilterWindow, AfterOkTheProducersWherePartHoldsTheEnteredConditions) {
    add("Nazwa", ftString);
    add("Kwota", ftCurrency, 2);
    add("Data", ftDate);
    add("Opis", ftText);
    const wxDateTime day(5, wxDateTime::Jan, 2026);
    EXPECT_TRUE(run([&] {
        addMask("Nazwa", "K*");
        // Typed with a comma, read as 10.5, and written to the statement with the column's two
        // decimals as 10.50.
        lowerBound("Kwota", "10,5");
        auto* dates = panel<FilterDateUnit>("Data");
        tick(dates->toCheck(), true);
        dates->toPicker()->SetValue(day);
        ok();
    }));
    EXPECT_FALSE(dialog->IsShown());

    // The same filters set by hand give the same statement.
    std::vector<SqlUnitDef> expected = producer.units();
    // The copies carry the filters that OK has just written. They are reset first, otherwise the
    // statement would be compared with its own source.
    for (SqlUnitDef& unit : expected)
        *unit.filterSettings() = UnitDefFilterSettings();
    expected[0].filterSettings()->listSelected().Add("K*");
    expected[1].filterSettings()->setFromChecked(true);
    expected[1].filterSettings()->setRangeFrom(10.5);
    expected[2].filterSettings()->setToChecked(true);
    expected[2].filterSettings()->setDateTo(day);
    SqlProducer byHand;
    // The producer is given a pointer to the vector, which is declared earlier and so is destroyed
    // after it.
    byHand.setUnits(&expected);
    const wxString where = producer.generateWhereParams();
    EXPECT_EQ(where, byHand.generateWhereParams());
    // The mask's * has become the % of LIKE.
    EXPECT_TRUE(where.Contains("\"Nazwa\" LIKE 'K%'")) << where;
    EXPECT_TRUE(where.Contains("\"Kwota\" >= 10.50")) << where;
    // The form of the date is not pinned here; the comparison with the statement made by hand
    // covers it.
    EXPECT_TRUE(where.Contains("\"Data\" <= ")) << where;
}

TEST_F(FilterWindow, ClearKeepsTheDatesAndTheNextRunShowsBothBoxesOff) {
    add("Data", ftDate);
    add("Nazwa", ftString);
    const wxDateTime from(1, wxDateTime::Feb, 2020), to(31, wxDateTime::Dec, 2020);
    filter("Data").setFromChecked(true);
    filter("Data").setDateFrom(from);
    filter("Data").setToChecked(true);
    filter("Data").setDateTo(to);
    filter("Nazwa").listSelected().Add("K*");

    wxDateTime shownFrom;
    // Clear ends the run by itself, and with true, as OK does.
    EXPECT_TRUE(run([&] {
        shownFrom = panel<FilterDateUnit>("Data")->fromPicker()->GetValue();
        clear();
    }));
    EXPECT_EQ(shownFrom, from);
    EXPECT_FALSE(filter("Data").fromChecked());
    EXPECT_FALSE(filter("Data").toChecked());
    EXPECT_EQ(filter("Data").storedDateFrom(), from);
    EXPECT_EQ(filter("Data").storedDateTo(), to);
    EXPECT_TRUE(filter("Nazwa").listSelected().empty());

    bool boxesOff = false, pickersEmptyAndDisabled = false;
    // The dates are still stored, but their boxes are off, so the pickers come up empty. OK then
    // stores the pickers as they stand, ticked or not, and the dates that Clear had kept are
    // replaced by unset ones.
    EXPECT_TRUE(run([&] {
        auto* dates = panel<FilterDateUnit>("Data");
        boxesOff = !dates->fromCheck()->GetValue() && !dates->toCheck()->GetValue();
        pickersEmptyAndDisabled = !dates->fromPicker()->GetValue().IsValid() &&
                                  !dates->toPicker()->GetValue().IsValid() &&
                                  !dates->fromPicker()->IsEnabled() &&
                                  !dates->toPicker()->IsEnabled();
        ok();
    }));
    EXPECT_TRUE(boxesOff);
    EXPECT_TRUE(pickersEmptyAndDisabled);
    EXPECT_FALSE(filter("Data").storedDateFrom().IsValid());
    EXPECT_FALSE(filter("Data").storedDateTo().IsValid());
}

TEST_F(FilterWindow, CancelAfterEditingSeveralPanelsChangesNothing) {
    add("Nazwa", ftString);
    add("Kwota", ftCurrency, 2);
    add("Data", ftDate);
    filter("Nazwa").listSelected().Add("K*");
    filter("Kwota").setToChecked(true);
    filter("Kwota").setRangeTo(3);
    EXPECT_FALSE(run([&] {
        auto* masks = panel<FilterStringUnit>("Nazwa");
        // Remove acts on the chosen mask, so without this step nothing would be edited and the
        // check of Nazwa would prove nothing.
        select(masks->list(), 0);
        clickButton(masks->removeButton());
        // Two edits in one line: lowerBound() ticks the lower box and enters 1, then the stored
        // upper bound is unticked.
        tick(lowerBound("Kwota", "1")->toCheck(), false);
        tick(panel<FilterDateUnit>("Data")->fromCheck(), true);
        cancel();
    }));
    EXPECT_EQ(utf8Strings(filter("Nazwa").listSelected()), (Strings{"K*"}));
    EXPECT_FALSE(filter("Kwota").fromChecked());
    EXPECT_TRUE(filter("Kwota").toChecked());
    EXPECT_DOUBLE_EQ(filter("Kwota").rangeTo(), 3);
    EXPECT_FALSE(filter("Data").fromChecked());
}

TEST_F(FilterWindow, APastedTextThatIsNoNumberKeepsTheDialogOpenAndChangesNothing) {
    add("Nazwa", ftString);
    add("Kwota", ftCurrency, 2);
    filter("Kwota").setRangeFrom(1);
    bool openAfterOk = false;
    std::vector<wxString> errors;
    Strings masksWhileOpen;
    EXPECT_TRUE(run([&] {
        addMask("Nazwa", "K*");
        // ChangeValue passes by the keyboard, so letters reach the numeric field as they would in
        // a paste, and OK has to judge the text itself.
        FilterRangeUnit* amount = lowerBound("Kwota", "12abc");
        ok();
        waitFor([&] { return !log.errors.empty(); });
        openAfterOk = dialog->IsModal() && dialog->IsShown();
        errors = log.errors;
        // Nazwa stands before Kwota and its panel is correct. Its filter is still empty here, so
        // OK checks the numbers before it writes the first panel.
        masksWhileOpen = utf8Strings(filter("Nazwa").listSelected());
        amount->fromField()->ChangeValue("12");
        ok();
    }));
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(errors, std::vector<wxString>{"Entered value is incorrect."});
    EXPECT_TRUE(masksWhileOpen.empty());
    // Mended, the same OK writes every panel.
    EXPECT_EQ(utf8Strings(filter("Nazwa").listSelected()), (Strings{"K*"}));
    EXPECT_TRUE(filter("Kwota").fromChecked());
    EXPECT_DOUBLE_EQ(filter("Kwota").rangeFrom(), 12);
}

// A ticked date whose text names no date keeps the dialog open with the reason, the picker's
// earlier date never taken in its place; mended, the same OK writes it.
TEST_F(FilterWindow, AnUnreadableTickedDateKeepsTheDialogOpenWithTheReason) {
    add("Data", ftDate);
    bool openAfterOk = false;
    std::vector<wxString> errors;
    EXPECT_TRUE(run([&] {
        auto* dates = panel<FilterDateUnit>("Data");
        tick(dates->fromCheck(), true);
        // The picker first gets a valid date. The text is then changed behind it through its inner
        // control, so the picker has an earlier value that OK could wrongly store.
        dates->fromPicker()->SetValue(wxDateTime(1, wxDateTime::Feb, 2026));
        tavelon::platform::datePickerText(*dates->fromPicker())->SetValue("31.02.2026");
        ok();
        waitFor([&] { return !log.errors.empty(); });
        openAfterOk = dialog->IsModal() && dialog->IsShown();
        errors = log.errors;
        tavelon::platform::datePickerText(*dates->fromPicker())->SetValue("28.02.2026");
        ok();
    }));
    EXPECT_TRUE(openAfterOk);
    // The lines below read errors[0], so the case stops here if there is none. The repaired second
    // OK must not add another.
    ASSERT_EQ(errors.size(), 1u);
    // The message has to quote the text as typed and say why it fails: February 2026 has 28 days.
    EXPECT_NE(errors[0].utf8_string().find("31.02.2026"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].utf8_string().find("nie istnieje: luty 2026 ma 28 dni"), std::string::npos)
        << errors[0];
    EXPECT_TRUE(filter("Data").fromChecked());
    EXPECT_EQ(filter("Data").storedDateFrom(), wxDateTime(28, wxDateTime::Feb, 2026));
}

TEST_F(FilterWindow, UnderThePolishCataloguesItSpeaksPolishAndShowsDatesDayFirst) {
    // Lives to the end of the case, and its destruction brings back the locale that was set
    // before.
    wxLocale locale;
    tavelon::platform::initPolishLocale(locale);
    // The catalogues the build puts beside the test programs, as beside the library.
    wxLocale::AddCatalogLookupPathPrefix(
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + "/translations");
    // Without the catalogue the texts would stay English. Stopping here is harmless to the
    // fixture, as the first dialog has not been deleted yet.
    ASSERT_TRUE(locale.AddCatalog("fixed_assets"));
    // The dialog takes its texts when it is made: made again under the catalogues.
    delete dialog;
    // The new dialog knows no producer, so it is bound again. The fixture's destructor deletes
    // this one.
    dialog = new FilterDialog(nullptr, wxID_ANY);
    dialog->setSqlProducer(producer);
    add("Nazwa", ftString);
    add("Data", ftDate);
    filter("Data").setFromChecked(true);
    filter("Data").setDateFrom(wxDateTime(5, wxDateTime::Jan, 2026));

    Strings texts;
    wxString dateShown;
    EXPECT_FALSE(run([&] {
        // The texts are compared as one list, so they must be gathered in the order of the
        // expected one: title, the three dialog buttons, the mask buttons, then the date boxes.
        texts.push_back(dialog->GetTitle().utf8_string());
        for (int id : {wxID_OK, wxID_CLEAR, wxID_CANCEL})
            texts.push_back(button(id)->GetLabel().utf8_string());
        auto* masks = panel<FilterStringUnit>("Nazwa");
        for (wxButton* shown : {masks->addButton(), masks->removeButton(), masks->changeButton()})
            texts.push_back(shown->GetLabel().utf8_string());
        auto* dates = panel<FilterDateUnit>("Data");
        texts.push_back(dates->fromCheck()->GetLabel().utf8_string());
        texts.push_back(dates->toCheck()->GetLabel().utf8_string());
        // The picker's text is read from the control inside it, because GetValue() of the picker
        // gives a date and not the way it is shown.
        for (wxTextCtrl* text : controlsOf<wxTextCtrl>(dates->fromPicker()))
            dateShown = text->GetValue();
        cancel();
    }));
    EXPECT_EQ(texts, (Strings{"Filtry", "&OK", "&Wyczyść", "&Anuluj", "Dodaj", "Usuń", "Zmień",
                              "Od (włącznie):", "Do (włącznie):"}));
    EXPECT_EQ(dateShown, "05.01.2026");
}

} // namespace
