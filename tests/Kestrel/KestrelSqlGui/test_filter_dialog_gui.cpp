// The filter dialog on the screen: its form, a panel of each kind with its layout and handlers,
// what OK, "&Wyczyść" and "&Anuluj" do to the producer's filters, and a bad number at OK.

#include "Kestrel/KestrelSqlGui/ASNumberEdit.h"
#include "Kestrel/KestrelSqlGui/ifilterdialog.h"
#include "Kestrel/KestrelSqlGui/ifilterpanels.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "platform/prompter.h"
#include "platform/wx/date_picker_text.h"
#include "tavelon/test/window_controls.h"
#include "units.h"

#include <gtest/gtest.h>

#include <wx/datectrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

using Driver = WhenShown<TFilterDialogForm>;
using Lines = std::vector<std::string>;

// Finds a panel by its column's name and its class together. A column that got a panel of another
// kind therefore ends in the exception too, and tests need no separate check of the kind. The
// reference is good only while the form exists.
template <class Panel>
Panel& panelNamed(TFilterDialogForm& form, const std::string& name) {
    for (wxWindow* child : form.panelArea().GetChildren())
        if (auto* panel = dynamic_cast<Panel*>(child); panel && panel->unitName() == name)
            return *panel;
    throw std::runtime_error("no panel " + name);
}

// Sends the event a user's click would cause. Setters such as wxCheckBox::SetValue change the
// control without any event, so the tests set the state first and then call this. The handlers
// have run by the time it returns.
void click(wxWindow& window, wxEventType type) {
    wxCommandEvent event(type, window.GetId());
    event.SetEventObject(&window);
    // A checkbox event carries the new state in its integer, which IsChecked() reads. The cast
    // holds only because callers pass this event type with a checkbox.
    if (type == wxEVT_CHECKBOX)
        event.SetInt(static_cast<wxCheckBox&>(window).GetValue() ? 1 : 0);
    window.GetEventHandler()->ProcessEvent(event);
}

// Counts valueChanged.
struct Clicks {
    int count = 0;
    void changed() { ++count; }
};

// Gives each test a producer with six columns, chosen so that every kind of panel occurs once, and
// a dialog working on it. Messages are recorded instead of being shown.
class FilterDialogTest : public ::testing::Test {
protected:
    // The dialog starts without a producer and gets it once the columns are in place.
    FilterDialogTest()
        : prompts_(prompter_)
        , dialog(nullptr) {
        addUnit(producer.Units(), "Nazwa", "\"Nazwa\"", ftString, 60);
        addUnit(producer.Units(), "Kwota", "\"Kwota\"", ftCurrency);
        addUnit(producer.Units(), "Data", "\"Data\"", ftDate);
        addUnit(producer.Units(), "Godz", "\"Godz\"", ftTime);
        // The lookup table is what sets this string column apart from "Nazwa": it gets a list
        // panel instead of one with an edit for patterns.
        addUnit(producer.Units(), "Rodzaj", "\"Rodzaj\"", ftString).LookupTable = "Rodzaje";
        addUnit(producer.Units(), "Aktywny", "\"Aktywny\"", ftBoolean);
        dialog.setSqlProducer(&producer);
    }
    // The index follows the addUnit calls above: 0 Nazwa, 1 Kwota, 2 Data, 3 Godz, 4 Rodzaj, 5
    // Aktywny. A column put in between would shift the numbers used in the tests.
    TUnitDefFilterSettings& settings(int index) {
        return producer.Units().Items(index)->FilterSettings();
    }
    // Just the texts of the recorded boxes, in order, so that a test can compare the whole list
    // and notice an unexpected extra one.
    Lines messages() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }

    // Members are built in this order and destroyed in reverse: the prompter outlives its
    // installation, and the producer outlives the dialog that points to it.
    RecordingPrompter prompter_;
    ScopedPrompter prompts_;
    ISqlProducer producer;
    IFilterDialog dialog;
};

TEST_F(FilterDialogTest, TheFormHoldsAPanelOfEachKindAndItsButtons) {
    wxString title;
    wxSize size;
    wxSize frame;
    Lines panels;
    Lines buttons;
    wxSize panelSize;
    // Execute does not return until the form closes, so the driver has to exist beforehand; its
    // step runs while the form is open. What the step sees is copied into locals and checked
    // afterwards.
    Driver driver(
        {[&](TFilterDialogForm& form) {
            title = form.GetTitle();
            // The size is read only after the window has been placed, since it may still change
            // until then.
            EXPECT_TRUE(waitUntilPlaced(form));
            size = form.GetSize();
            frame = form.GetSize() - form.GetClientSize();
            for (wxWindow* child : form.panelArea().GetChildren())
                if (auto* panel = dynamic_cast<IFilterUnit*>(child)) {
                    panels.push_back(panel->unitName());
                    panelSize = panel->GetSize();
                }
            for (wxButton* button : {&form.okButton(), &form.clearButton(), &form.cancelButton()})
                buttons.push_back(button->GetLabel().utf8_string());
            // Every script must end by closing the form, otherwise Execute would go on waiting.
            clickButton(&form.cancelButton());
        }},
        std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(title, "Filtry");
    // At least 635 x 455, wider to show the five panels in one row. The toolkit sizes a new
    // window from the frame it learnt on earlier windows (none before the process's first
    // framed window), which may differ from this one's: the inside is kept, so the height is
    // the asked height within the frame, whatever ran before in the process.
    EXPECT_GE(size.x, 5 * 150);
    // The difference may be as large as the frame's height, with 4 pixels allowed where the frame
    // is thinner or absent.
    EXPECT_LE(std::abs(size.y - 455), std::max(frame.y, 4)) << size.y;
    // The boolean column gets none.
    EXPECT_EQ(panels, (Lines{"Nazwa", "Kwota", "Data", "Godz", "Rodzaj"}));
    EXPECT_EQ(panelSize, wxSize(150, 180));
    EXPECT_EQ(buttons, (Lines{"&OK", "&Wyczyść", "&Anuluj"}));
}

TEST_F(FilterDialogTest, TheStringPanelsButtonsAndTheirRules) {
    // Stored before the form opens, so the panel must start with this entry in its list.
    select(*producer.Units().Items(0), {"Sto*"});
    std::vector<wxRect> rects;
    std::vector<wxSize> best;
    wxRect list, edit;
    wxSize panelSize;
    Lines afterEmptyAdd, afterAdd, afterChange, afterNoSelectionChange, afterRemove;
    std::string picked;
    Driver driver({[&](TFilterDialogForm& form) {
                      auto& text = panelNamed<IFilterStringUnit>(form, "Nazwa");
                      for (wxWindow* button :
                           {&text.addButton(), &text.removeButton(), &text.changeButton()}) {
                          rects.push_back(button->GetRect());
                          // The best size is what the toolkit needs for the whole label; a button
                          // smaller than that would cut its words.
                          best.push_back(button->GetBestSize());
                      }
                      list = text.list().GetRect();
                      edit = text.edit().GetRect();
                      panelSize = text.GetSize();
                      // An empty edit adds nothing, so the list must still be just "Sto*".
                      text.edit().ChangeValue("");
                      text.addClicked();
                      afterEmptyAdd = text.entries();
                      text.edit().ChangeValue("Krz*");
                      text.addClicked();
                      // The second add is deliberate: the same pattern may stand in the list
                      // twice.
                      text.addClicked();
                      afterAdd = text.entries();
                      // With nothing selected there is no entry to replace, and the change must
                      // leave the list alone.
                      text.list().SetSelection(wxNOT_FOUND);
                      text.changeClicked();
                      afterNoSelectionChange = text.entries();
                      // SetSelection sends no event, so the handler that copies the entry into the
                      // edit is called by hand.
                      text.list().SetSelection(0);
                      text.listClicked();
                      picked = text.edit().GetValue().utf8_string();
                      // A change to an empty text must not drop the entry or its selection: the
                      // next change still finds entry 0 and turns "Sto*" into "Biu*".
                      text.edit().ChangeValue("");
                      text.changeClicked();
                      text.edit().ChangeValue("Biu*");
                      text.changeClicked();
                      afterChange = text.entries();
                      // Entry 1 is one of two equal patterns. Removal goes by position, so the
                      // other "Krz*" stays.
                      text.list().SetSelection(1);
                      text.removeClicked();
                      afterRemove = text.entries();
                      clickButton(&form.okButton());
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    // The buttons show their words whole, under the list and above the edit, inside the panel
    // and clear of each other.
    ASSERT_EQ(rects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(rects[i].width, best[i].x);
        EXPECT_GE(rects[i].height, best[i].y);
        EXPECT_GE(rects[i].y, list.GetBottom());
        EXPECT_LE(rects[i].GetBottom(), edit.y);
        EXPECT_GE(rects[i].x, 10);
        // The margin is 10 on both sides: in a panel 150 wide a button may reach 140 at most.
        EXPECT_LE(rects[i].GetRight(), panelSize.x - 10);
        // Comparing each button with those before it covers every pair once.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(rects[i].Intersects(rects[j])) << j;
    }
    EXPECT_EQ(rects[0].x, 10);
    EXPECT_LE(edit.GetBottom(), panelSize.y - 10);
    EXPECT_EQ(afterEmptyAdd, Lines{"Sto*"});
    EXPECT_EQ(afterAdd, (Lines{"Sto*", "Krz*", "Krz*"}));
    EXPECT_EQ(afterNoSelectionChange, afterAdd);
    EXPECT_EQ(picked, "Sto*");
    EXPECT_EQ(afterChange, (Lines{"Biu*", "Krz*", "Krz*"}));
    EXPECT_EQ(afterRemove, (Lines{"Biu*", "Krz*"}));
    // The patterns are matched in upper case, the star becomes the % of LIKE, and the entries are
    // joined by OR.
    EXPECT_EQ(producer.generateWhereParams(),
              "((UPPER(\"Nazwa\") LIKE 'BIU%' ESCAPE '^') OR (UPPER(\"Nazwa\") LIKE 'KRZ%' "
              "ESCAPE '^'))");
}

TEST_F(FilterDialogTest, TickingAndUntickingKeepsTheEditsTextAndOkWritesTheBounds) {
    // The lower bound starts ticked at 10, the upper one unticked at 500, so the 500 must not take
    // part in the filter until its box is ticked.
    range(*producer.Units().Items(1), true, 10, false, 500);
    std::string shownFrom;
    // The flags start with the opposite of what is expected, so the checks fail if the step never
    // ran.
    bool toEnabledAtFirst = true;
    bool toEnabledTicked = false;
    bool toEnabledUnticked = true;
    std::string keptText;
    Driver driver({[&](TFilterDialogForm& form) {
                      auto& amount = panelNamed<IFilterRangeUnit>(form, "Kwota");
                      shownFrom = amount.fromEdit().text();
                      toEnabledAtFirst = amount.toEdit().IsEnabled();
                      amount.toCheck().SetValue(true);
                      click(amount.toCheck(), wxEVT_CHECKBOX);
                      toEnabledTicked = amount.toEdit().IsEnabled();
                      // A no-break space in UTF-8 separates the thousands. The literal is split
                      // because the zeros after \xA0 would otherwise be read as more hexadecimal
                      // digits of the escape.
                      amount.toEdit().putText("1"
                                              "\xC2\xA0"
                                              "000,5");
                      amount.toCheck().SetValue(false);
                      click(amount.toCheck(), wxEVT_CHECKBOX);
                      toEnabledUnticked = amount.toEdit().IsEnabled();
                      keptText = amount.toEdit().text();
                      // Ticked again so that OK has an upper bound to write; the text kept while
                      // it was unticked is what becomes 1000.5.
                      amount.toCheck().SetValue(true);
                      click(amount.toCheck(), wxEVT_CHECKBOX);
                      clickButton(&form.okButton());
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(shownFrom, "10,00");
    EXPECT_FALSE(toEnabledAtFirst);
    EXPECT_TRUE(toEnabledTicked);
    EXPECT_FALSE(toEnabledUnticked);
    EXPECT_EQ(keptText, "1\xC2\xA0"
                        "000,5");
    EXPECT_TRUE(settings(1).FromChecked);
    EXPECT_TRUE(settings(1).ToChecked);
    EXPECT_DOUBLE_EQ(settings(1).RangeTo, 1000.5);
    // The edits show a decimal comma, but SQL needs a point and no thousands separator: "1 000,5"
    // becomes 1000.50.
    EXPECT_EQ(producer.generateWhereParams(), "\"Kwota\" >= 10.00 AND \"Kwota\" <= 1000.50");
}

// The signal reports clicks, not changes: three clicks without a new selection count as three.
TEST_F(FilterDialogTest, EveryClickInAListEmitsValueChanged) {
    Clicks clicks;
    Driver driver({[&](TFilterDialogForm& form) {
                      auto& list = panelNamed<IFilterListUnit>(form, "Rodzaj");
                      // The entries are given by the test, so index 1 below is known to be
                      // "Komputery".
                      list.setEntries({"Meble", "Komputery"});
                      list.valueChanged.connect(&clicks, &Clicks::changed);
                      for (int i = 0; i < 3; ++i)
                          click(list.list(), wxEVT_LISTBOX);
                      // Selecting from code must not emit the signal: the count is still 3 after
                      // Execute.
                      list.select(1);
                      clickButton(&form.okButton());
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(clicks.count, 3);
    ASSERT_EQ(settings(4).ListSelected().Count(), 1);
    EXPECT_EQ(settings(4).ListSelected()[0], "Komputery");
}

// The tick decides whether a bound enters the filter, not whether its value is remembered. The
// lower date and the time are stored unticked, so they are there when the form is opened again,
// yet only the ticked upper date reaches the WHERE text.
TEST_F(FilterDialogTest, DatesAreStoredTickedOrNot) {
    Driver driver({[&](TFilterDialogForm& form) {
                      auto& dates = panelNamed<IFilterDateUnit>(form, "Data");
                      dates.setDateFrom(TDateTime::fromDate(2024, 2, 29));
                      dates.setDateTo(TDateTime::fromDate(2024, 3, 31));
                      dates.setToChecked(true);
                      auto& times = panelNamed<IFilterTimeUnit>(form, "Godz");
                      times.setDateFrom(TDateTime::fromTime(7, 30, 0));
                      clickButton(&form.okButton());
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(settings(2).FromChecked);
    EXPECT_EQ(settings(2).DateFrom, TDateTime::fromDate(2024, 2, 29));
    EXPECT_TRUE(settings(2).ToChecked);
    EXPECT_EQ(settings(2).DateTo, TDateTime::fromDate(2024, 3, 31));
    EXPECT_EQ(settings(3).DateFrom, TDateTime::fromTime(7, 30, 0));
    // The date is written as eight digits, year first: 31 March 2024 becomes 20240331.
    EXPECT_EQ(producer.generateWhereParams(), "\"Data\" <= '20240331'");
}

TEST_F(FilterDialogTest, ABadNumberKeepsTheFormOpenAndEveryUnitUnchanged) {
    // Two steps: OK is refused in the first and the form stays, so the second has to close it with
    // Cancel.
    Driver driver({[&](TFilterDialogForm& form) {
                       // This edit is valid and its panel comes before the bad one. It must still
                       // not be stored, so all panels have to be checked before any of them writes
                       // to its unit.
                       panelNamed<IFilterStringUnit>(form, "Nazwa").setEntries({"nowy*"});
                       auto& amount = panelNamed<IFilterRangeUnit>(form, "Kwota");
                       amount.setFromChecked(true);
                       amount.fromEdit().putText("10000");
                       clickButton(&form.okButton());
                   },
                   [&](TFilterDialogForm& form) { clickButton(&form.cancelButton()); }},
                  std::chrono::seconds(10), wxID_CANCEL);
    // Starts as true so that a run that never assigned it cannot pass for a refusal.
    bool result = true;
    EXPECT_NO_THROW(result = dialog.Execute());
    EXPECT_FALSE(result);
    // The second step could run only because the form was still open after OK.
    EXPECT_EQ(driver.stepsRun(), 2u);
    EXPECT_EQ(messages(), Lines{"Nieprawidłowy format liczby: Kwota"});
    // Neither the valid edit nor the tick of the bad bound has reached the producer.
    EXPECT_EQ(settings(0).ListSelected().Count(), 0);
    EXPECT_FALSE(settings(1).FromChecked);
    EXPECT_EQ(producer.generateWhereParams(), "");
}

// A ticked date bound whose text names no date keeps the form open with the reason: the date the
// picker showed before is never taken in its place. An unticked one is not read at all.
TEST_F(FilterDialogTest, AnUnreadableTickedDateKeepsTheFormOpenWithTheReason) {
    Driver driver(
        {[&](TFilterDialogForm& form) {
             auto& dates = panelNamed<IFilterDateUnit>(form, "Data");
             // A valid date goes in first, so the picker has something it could wrongly fall back
             // on when the text below cannot be read.
             dates.setDateFrom(TDateTime::fromDate(2024, 2, 1));
             dates.setFromChecked(true);
             tavelon::platform::datePickerText(dates.fromPicker())->ChangeValue("31.02.2024");
             // Also unreadable, but its bound is unticked. Were it read, a second message would
             // appear in the list compared below.
             tavelon::platform::datePickerText(dates.toPicker())->ChangeValue("xx");
             clickButton(&form.okButton());
         },
         [&](TFilterDialogForm& form) { clickButton(&form.cancelButton()); }},
        std::chrono::seconds(10), wxID_CANCEL);
    bool result = true;
    EXPECT_NO_THROW(result = dialog.Execute());
    EXPECT_FALSE(result);
    EXPECT_EQ(driver.stepsRun(), 2u);
    EXPECT_EQ(messages(),
              Lines{"Data „31.02.2024” w polu „Data” nie istnieje: luty 2024 ma 29 dni."});
    EXPECT_FALSE(settings(2).FromChecked);
    EXPECT_EQ(producer.generateWhereParams(), "");
}

TEST_F(FilterDialogTest, CancelForgetsTheEditsAndClearingKeepsTheBounds) {
    range(*producer.Units().Items(1), true, 10, true, 20);
    select(*producer.Units().Items(0), {"a*"});
    {
        // The block ends this driver before the next one is set up, so each Execute has only its
        // own script.
        Driver cancelling({[&](TFilterDialogForm& form) {
                              panelNamed<IFilterRangeUnit>(form, "Kwota").setFromChecked(false);
                              panelNamed<IFilterStringUnit>(form, "Nazwa").setEntries({});
                              clickButton(&form.cancelButton());
                          }},
                          std::chrono::seconds(10), wxID_CANCEL);
        EXPECT_FALSE(dialog.Execute());
    }
    // The form works on its own copy of the settings: what was changed in the panels is gone after
    // Cancel.
    EXPECT_TRUE(settings(1).FromChecked);
    EXPECT_EQ(settings(0).ListSelected().Count(), 1);

    // No OK follows: the clear button closes the form by itself, and Execute reports true because
    // the filters have changed.
    Driver clearing({[&](TFilterDialogForm& form) { clickButton(&form.clearButton()); }},
                    std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(settings(1).FromChecked);
    EXPECT_FALSE(settings(1).ToChecked);
    // Clearing takes away the ticks but not the numbers, so ticking a bound later brings back 10
    // and 20. The chosen patterns, which have no tick, are removed altogether.
    EXPECT_DOUBLE_EQ(settings(1).RangeFrom, 10);
    EXPECT_DOUBLE_EQ(settings(1).RangeTo, 20);
    EXPECT_EQ(settings(0).ListSelected().Count(), 0);
    EXPECT_EQ(producer.generateWhereParams(), "");
}

// No driver is set up here: Execute must return before it shows a form, as nobody would close it.
TEST(FilterDialogWithoutProducer, SaysSoAndReturnsFalse) {
    RecordingPrompter prompter;
    ScopedPrompter prompts(prompter);
    IFilterDialog dialog(nullptr);
    EXPECT_FALSE(dialog.Execute());
    ASSERT_EQ(prompter.calls().size(), 1u);
    EXPECT_EQ(prompter.calls()[0].text, "IFilterDialog: SqlProducer not assigned.");
}

} // namespace
