// The properties dialog on the screen: its form and panels, the pass at OK with its messages,
// the by-name operations its callers use from their handlers, and the keys.

#include "Kestrel/KestrelSqlGui/ASNumberEdit.h"
#include "Kestrel/KestrelSqlGui/ASRestrictedStringEdit.h"
#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"
#include "Kestrel/KestrelSqlGui/PropertiesDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/RestrictedComboBox.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "Kestrel/KestrelSqlGui/ipropertiesdialogwx.h"
#include "platform/prompter.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <wx/datectrl.h>

#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;

namespace {

using Driver = WhenShown<TPropertiesDialogForm>;
using Lines = std::vector<std::string>;

// What the dialog's signals carried, in order.
struct Heard {
    // Each entry is the signal's name, followed by the unit's name where the signal carries one.
    // Tests compare the whole list, so a missing, repeated or reordered signal fails them.
    Lines events;
    void changed(std::string name) { events.push_back("valueChanged " + name); }
    void newValue(std::string name) { events.push_back("newValueClicked " + name); }
    void choose(std::string name) { events.push_back("chooseClicked " + name); }
    void created() { events.push_back("dialogCreated"); }
};

// A test adds its units, constructs a Driver holding its script, then calls Execute(), which
// returns after the form has closed; the script runs in between, on the open form. What a script
// reads from panels is copied into locals of the test, because the form no longer exists when the
// expectations after Execute() run.
class PropertiesDialogTest : public ::testing::Test {
protected:
    PropertiesDialogTest()
        : prompts_(prompter_)
        , dialog(nullptr) {}

    // The order of calls fixes the index that unit() and panelOf() take. Tests keep the returned
    // reference while adding further units and use it afterwards, so a unit must not move when the
    // list grows.
    IPropertiesDialogUnit& add(const std::string& name, TFieldType type, bool required = false) {
        IPropertiesDialogUnit* unit = dialog.Units().Add();
        unit->setDisplayName(name);
        unit->type = type;
        unit->required = required;
        return *unit;
    }
    IPropertiesDialogUnit& unit(int index) { return *dialog.Units().Items(index); }
    // Finds the panel through its unit, so the index counts units and not panels: with a memo unit
    // at 0 that gets no panel, the text field after it is still number 1. Call it from a driver
    // script, while the form is open.
    template <class Panel>
    Panel& panelOf(int index) {
        auto* panel = dynamic_cast<Panel*>(dialog.panel(&unit(index)));
        EXPECT_NE(panel, nullptr) << index;
        return *panel;
    }
    // Gathers the text of the prompts recorded since the test began, questions included, in order.
    // Nothing is reset between two clicks of OK, so a test that wants the latest one takes back().
    Lines messages() const {
        Lines out;
        for (const auto& call : prompter_.calls())
            out.push_back(call.text);
        return out;
    }
    // Scripts look at form.IsModal() and at the prompts directly after this returns, so they
    // depend on the whole pass at OK being finished within the click.
    static void ok(TPropertiesDialogForm& form) { form.okButton().Click(); }
    static void cancel(TPropertiesDialogForm& form) { form.cancelButton().Click(); }

    // Declared before prompts_, which is built from it. Members are destroyed in reverse order, so
    // the scope ends while the recorder still exists; swapping the two lines would break both
    // ends.
    RecordingPrompter prompter_;
    ScopedPrompter prompts_;
    IPropertiesDialogWx dialog;
};

// Whether the focus is in the panel's field.
bool focusIn(IPropertiesDialogPanel& panel) {
    // Climbs from the focused window through its parents, because a field's control can be
    // composite: in a date field the focus may sit in the text part inside the control. With no
    // focused window the loop does not start and the answer is false.
    for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
        if (focus == panel.control())
            return true;
    return false;
}

// The optional field comes first and the required one second, so the message must name the right
// field and the focus must travel to it.
TEST_F(PropertiesDialogTest, ARequiredEmptyFieldIsToldOverTheOpenFormWithTheFocusOnIt) {
    dialog.Caption = "Nowa rzecz";
    add("Uwagi", ftString);
    add("Nazwa", ftString, true);
    wxString title;
    TPropertyColour colour = TPropertyColour::Window;
    bool openAfterRefusal = false;
    bool focusOnTheField = false;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      title = form.GetTitle();
                      colour = panelOf<IPropertiesDialogStringPanel>(1).colour();
                      panelOf<IPropertiesDialogStringPanel>(0).editor().putText("coś");
                      // Puts the focus in the field that is not at fault. Without this, finding it
                      // in the required field later would not show that the refusal moved it.
                      panelOf<IPropertiesDialogStringPanel>(0).editor().SetFocus();
                      ok(form);
                      openAfterRefusal = form.IsModal() && form.IsShown();
                      // A focus change can arrive with a later event, so it is polled for and not
                      // read once straight after the click.
                      focusOnTheField = waitFor(
                          [&] { return focusIn(panelOf<IPropertiesDialogStringPanel>(1)); });
                      panelOf<IPropertiesDialogStringPanel>(1).editor().putText("Szafa");
                      ok(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_EQ(title, "Nowa rzecz");
    EXPECT_EQ(colour, TPropertyColour::Required);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(focusOnTheField);
    // OK was clicked twice, yet one message is expected: the second click, with the required field
    // filled in, passes silently.
    EXPECT_EQ(messages(), Lines{"Musisz wypełnić pole Nazwa"});
    EXPECT_EQ(unit(1).Val().asString(), "Szafa");
    // Typed before the refused OK and not typed again, so the refusal must leave the other fields'
    // texts in place for the next pass.
    EXPECT_EQ(unit(0).Val().asString(), "coś");
    EXPECT_FALSE(dialog.executing());
    // The dialog lets go of its form on the way out of Execute(), which is why title and colour
    // were copied inside the script.
    EXPECT_EQ(dialog.form(), nullptr);
}

// The field stays empty throughout. Being disabled has to win twice over being required: in the
// check at OK and in the choice of colour.
TEST_F(PropertiesDialogTest, ARequiredDisabledFieldPassesAndIsGrey) {
    add("Nazwa", ftString, true);
    bool enabledAfter = true;
    TPropertyColour colour = TPropertyColour::Window;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      // Units are addressed by their display name here, as a caller's signal
                      // handler would do with the name it receives.
                      dialog.setEnabled("Nazwa", false);
                      enabledAfter = dialog.isEnabled("Nazwa");
                      colour = panelOf<IPropertiesDialogStringPanel>(0).colour();
                      ok(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(enabledAfter);
    EXPECT_EQ(colour, TPropertyColour::Disabled);
    EXPECT_TRUE(messages().empty());
}

TEST_F(PropertiesDialogTest, NumbersShowTheirDecimalsAndAnEmptyOneLeavesTheValueUnset) {
    // An integer field shows no decimals and rounds: 12.6 appears as 13, where cutting off the
    // fraction would give 12. At OK the shown 13 replaces the 12.6 in the unit.
    add("Ilosc", ftInteger).Val().setFloat(12.6);
    add("Kwota", ftCurrency).Val().setFloat(5);
    std::string shown;
    bool commaTaken = true;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      auto& whole = panelOf<IPropertiesDialogNumberPanel>(0);
                      shown = whole.valueAsString();
                      // Asks the editor about a text without putting it in the field. A decimal
                      // comma is refused as soon as it follows the digit, since a whole number can
                      // have no use for it.
                      commaTaken = whole.editor().FitRestrictions("1,", false);
                      panelOf<IPropertiesDialogNumberPanel>(1).editor().putText("");
                      ok(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(shown, "13");
    EXPECT_FALSE(commaTaken);
    EXPECT_DOUBLE_EQ(unit(0).Val().asFloat(), 13);
    // An emptied number means no value at all. Storing 0 would lose the difference between nothing
    // entered and a zero entered.
    EXPECT_FALSE(unit(1).Val().isSet());
}

TEST_F(PropertiesDialogTest, ABadNumberAtOkKeepsTheFormOpenAndTakesNothing) {
    add("Nazwa", ftString);
    IPropertiesDialogUnit& amount = add("Kwota", ftCurrency);
    // The limit belongs to the unit and is set before Execute(), so the panel built for the unit
    // can take it over.
    amount.numberRestrictions().Max = 100;
    amount.Val().setFloat(5);
    Lines told;
    Lines focused;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      auto& edit = panelOf<IPropertiesDialogNumberPanel>(1).editor();
                      // Typed as the user types it: the minus stays, the form refuses it.
                      for (const char* bad : {"500", "-10"}) {
                          // Both bad numbers start from an empty field with the focus elsewhere.
                          // Otherwise -10 would be written next to the 500 left from the first
                          // round, and the focus check would pass without the refusal doing
                          // anything.
                          edit.putText("");
                          panelOf<IPropertiesDialogStringPanel>(0).editor().SetFocus();
                          edit.WriteText(bad);
                          EXPECT_EQ(edit.text(), bad);
                          ok(form);
                          EXPECT_TRUE(form.IsModal());
                          // Checked while the form is still open: the refused pass must leave the
                          // 5 the unit came with.
                          EXPECT_DOUBLE_EQ(unit(1).Val().asFloat(), 5);
                          // waitFor tells whether the condition came true in time, and that is
                          // turned into a name so that a failure prints readably.
                          focused.push_back(waitFor([&] {
                              return focusIn(panelOf<IPropertiesDialogNumberPanel>(1));
                          })
                                                ? "Kwota"
                                                : "elsewhere");
                      }
                      // Taken before the good value is confirmed, so it holds the messages of the
                      // two refusals.
                      told = messages();
                      // The comma is the decimal mark in the field, so 50,5 reaches the unit as
                      // 50.5, which lies within 0 and the limit of 100.
                      edit.putText("50,5");
                      ok(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    bool result = false;
    // Besides passing, the refusals must not escape from Execute() as exceptions; the result is
    // declared outside so that it can be checked after the macro.
    EXPECT_NO_THROW(result = dialog.Execute());
    EXPECT_TRUE(result);
    // The limit is written the way the field writes amounts, with a comma and two decimals: 100
    // becomes 100,00. The order follows the loop, first 500 over the limit, then -10 below zero.
    EXPECT_EQ(told, (Lines{"Wartość w polu „Kwota” nie może być większa niż 100,00.",
                           "Wartość w polu „Kwota” nie może być ujemna."}));
    EXPECT_EQ(focused, (Lines{"Kwota", "Kwota"}));
    EXPECT_DOUBLE_EQ(unit(1).Val().asFloat(), 50.5);
}

// A day its month lacks, typed into a date field, stays as typed and is refused at OK with the
// reason, the form open and the focus in the field; the calendar's date never replaces it.
TEST_F(PropertiesDialogTest, ADateThatDoesNotExistIsRefusedNotReplaced) {
    // Gives the focus another field to go to, so that the date field really loses it before OK.
    add("Nazwa", ftString);
    add("Data Nabycia", ftDate).Val().setDate(TDateTime::fromDate(2026, 1, 5));
    std::string shownAfter;
    bool open = false;
    bool focused = false;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      auto& date = panelOf<IPropertiesDialogDatePanel>(1);
                      // ASSERT returns from the script alone; the body of the test still goes on
                      // after Execute().
                      ASSERT_NE(date.textPart(), nullptr);
                      date.textPart()->SetFocus();
                      // The new text replaces the selection. Without selecting first it would be
                      // inserted into the date already shown, 05.01.2026.
                      date.textPart()->SelectAll();
                      date.textPart()->WriteText("31.02.2026");
                      // Leaving it for another field, as Tab does.
                      panelOf<IPropertiesDialogStringPanel>(0).editor().SetFocus();
                      // Lets the events of the lost focus run before OK. If leaving the field put
                      // a valid date back, it would happen here and the refusal below would not
                      // come.
                      processPending();
                      ok(form);
                      open = form.IsModal();
                      focused = waitFor([&] { return focusIn(date); });
                      // Read after the refusal and before the correction, so it shows that neither
                      // leaving the field nor OK rewrote the text.
                      shownAfter = date.textPart()->GetValue().utf8_string();
                      date.textPart()->SelectAll();
                      date.textPart()->WriteText("28.02.2026");
                      ok(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(open);
    EXPECT_TRUE(focused);
    EXPECT_EQ(shownAfter, "31.02.2026");
    // Guards the back() below, which is undefined on an empty list.
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(),
              "Data „31.02.2026” w polu „Data Nabycia” nie istnieje: luty 2026 ma 28 dni.");
    // 2026 is not a leap year, so the 28th is the last day that February has and is accepted where
    // the 31st was refused.
    EXPECT_EQ(unit(1).Val().asDateTime(), TDateTime::fromDate(2026, 2, 28));
}

TEST_F(PropertiesDialogTest, RowsFollowTheUnitsFromFiveUpWithinTheScreen) {
    struct Case {
        int units;
        // Given for rows of 30, and used below as a least number of rows: 150, 210 and 300 give 5,
        // 7 and 10. The larger of that and the unit count is expected, so 5, 7 and 12 rows.
        int height;
    };
    for (const Case& c : {Case{0, 150}, Case{7, 210}, Case{12, 300}}) {
        // A fresh dialog for each case instead of the fixture's, whose units would add up from one
        // case to the next.
        IPropertiesDialogWx rows(nullptr);
        for (int i = 0; i < c.units; ++i) {
            IPropertiesDialogUnit* u = rows.Units().Add();
            u->setDisplayName("Pole" + std::to_string(i));
            u->type = ftString;
        }
        wxSize area;
        wxSize content;
        int width = 0;
        // Rows of 30, or as high as the toolkit draws an entry with a gap above and below.
        int rowHeight = 30;
        WhenShown<TPropertiesDialogForm> driver(
            {[&](TPropertiesDialogForm& form) {
                // The rows are what is measured here, not the window manager: its placing is
                // waited for, and on a busy machine its sizing may still come in steps after a
                // pause, so the rows are measured once they reach what they should be, or after
                // the wait, whatever they are then.
                waitUntilPlaced(form);
                // Measures a real row where there is one. With no units no panel is found,
                // rowHeight stays 30 and the empty area is expected to be 5 * 30 = 150 high.
                for (wxWindow* child : form.panelArea().GetChildren())
                    if (dynamic_cast<IPropertiesDialogPanel*>(child))
                        rowHeight = child->GetSize().y;
                waitFor([&] {
                    // Laying out again is part of the condition, so each poll measures rows fitted
                    // to the window's size at that moment and not to an earlier one.
                    form.panelArea().Realign();
                    return form.panelArea().GetClientSize().y ==
                           std::max(c.height / 30, c.units) * rowHeight;
                });
                area = form.panelArea().GetClientSize();
                content = form.panelArea().GetVirtualSize();
                width = form.GetSize().x;
                ok(form);
            }},
            std::chrono::seconds(30), wxID_CANCEL);
        EXPECT_TRUE(rows.Execute()) << c.units;
        EXPECT_GE(rowHeight, 30);
        // At least five rows; more as the units need, all of them while the screen holds them.
        EXPECT_EQ(area.y, std::max(c.height / 30, c.units) * rowHeight) << c.units;
        EXPECT_GE(width, 420) << c.units;
        // For twelve units the scrollable height is checked too: it must hold all twelve rows,
        // whatever part of them is visible.
        if (c.units > 10) {
            EXPECT_EQ(content.y, c.units * rowHeight);
        }
    }
}

// Tab typed through the window manager's active window walks the form field by field: a list
// is one stop, its drop-down arrow none (Alt+Down opens the list from the entry).
TEST_F(PropertiesDialogTest, TabStopsOncePerFieldAListsArrowIncluded) {
    // A plain field stands between two lists, so one Tab has to leave a list and the next has to
    // enter one.
    for (const char* name : {"Kategoria", "Nazwa", "Rodzaj"}) {
        IPropertiesDialogUnit& field = add(name, ftString);
        if (std::string(name) != "Nazwa") {
            field.setList(true);
            field.Items.Add("Środki trwałe");
            field.Items.Add("Meble");
        }
    }
    Lines stops;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      // Names the field that holds the focus, or gives "elsewhere" when it is in
                      // none of the three, as on a button.
                      const auto where = [&] {
                          for (int i = 0; i < 3; ++i)
                              if (focusIn(*dialog.panel(&unit(i))))
                                  return unit(i).DisplayName();
                          return std::string("elsewhere");
                      };
                      panelOf<IPropertiesDialogListPanel>(0).editor().SetFocus();
                      // The walk is compared with its starting point, so the focus must have
                      // arrived before the first Tab is sent.
                      waitFor([&] { return where() == "Kategoria"; });
                      for (const int key : {WXK_TAB, WXK_TAB}) {
                          const std::string before = where();
                          // An empty result means the key was sent. Anything else goes into stops,
                          // so the comparison at the end fails and prints the reason.
                          const std::string fault = typeKey(form, key);
                          if (!fault.empty())
                              stops.push_back(fault);
                          // Waits for the focus to leave the field it was in, then records
                          // wherever it is. Had the arrow taken a stop, the first entry would be
                          // Kategoria again or "elsewhere" instead of Nazwa.
                          waitFor([&] { return where() != before; }, 2000);
                          stops.push_back(where());
                      }
                      cancel(form);
                  }},
                  std::chrono::seconds(20), wxID_CANCEL);
    dialog.Execute();
    EXPECT_EQ(stops, (Lines{"Nazwa", "Rodzaj"}));
}

TEST_F(PropertiesDialogTest, SetItemsEmptiesTheListAndReportsIt) {
    IPropertiesDialogUnit& list = add("Kat", ftString);
    list.setList(true);
    list.Items.Add("A");
    list.Items.Add("B");
    // Differs from the entry in case on purpose: "b" must select "B", and reading the value back
    // gives the entry's own spelling.
    list.Val().setString("b");
    Heard heard;
    list.valueChanged.connect(&heard, &Heard::changed);
    std::string first;
    std::string after;
    std::vector<std::string> entries;
    std::size_t reportsBefore = 0;
    std::size_t reportsAfter = 0;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      first = dialog.getValue("Kat");
                      // Reports are counted from here, so any sent while the form was opening do
                      // not disturb the check.
                      reportsBefore = heard.events.size();
                      TStringList items;
                      items.Add("X");
                      items.Add("Y");
                      dialog.setItems("Kat", items);
                      // The old selection is gone and none of the new entries is chosen in its
                      // place, hence the empty text. Two entries replaced two others, but that
                      // makes one report, not one per entry.
                      after = dialog.getValue("Kat");
                      reportsAfter = heard.events.size();
                      entries = panelOf<IPropertiesDialogListPanel>(0).editor().Items();
                      // The new entries must be selectable by text at once, again regardless of
                      // case, and OK then stores "Y".
                      dialog.setValue("Kat", "y");
                      ok(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(first, "B");
    EXPECT_EQ(after, "");
    EXPECT_EQ(reportsAfter, reportsBefore + 1);
    EXPECT_EQ(entries, (Lines{"X", "Y"}));
    EXPECT_EQ(unit(0).Val().asString(), "Y");
}

TEST_F(PropertiesDialogTest, SetValueOnAListClearsOrSelectsAndKeepsTheSelectionForAnUnknownText) {
    IPropertiesDialogUnit& list = add("Kat", ftString);
    list.setList(true);
    list.Items.Add("Ąa");
    list.Items.Add("Bb");
    Lines seen;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      // Both letters have their case swapped, and one of them is outside ASCII, so
                      // a comparison that folds plain Latin letters alone would not find the
                      // entry.
                      dialog.setValue("Kat", "ąA");
                      seen.push_back(dialog.getValue("Kat"));
                      // No such entry, so the earlier selection stays; the empty text below is
                      // different and clears it.
                      dialog.setValue("Kat", "nie ma");
                      seen.push_back(dialog.getValue("Kat"));
                      dialog.setValue("Kat", "");
                      seen.push_back(dialog.getValue("Kat"));
                      cancel(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(seen, (Lines{"Ąa", "Ąa", ""}));
}

TEST_F(PropertiesDialogTest, TheNewValueEntryComesOnlyWithAHandlerAndIsReportedFirst) {
    IPropertiesDialogUnit& offering = add("Kat", ftString);
    offering.setList(true);
    offering.Items.Add("A");
    IPropertiesDialogUnit& plain = add("Rodzaj", ftString);
    plain.setList(true);
    plain.Items.Add("A");
    Heard heard;
    // Connecting this handler is what makes the list offer the extra entry. The second list gets a
    // valueChanged handler alone and must show just its own item.
    offering.newValueClicked.connect(&heard, &Heard::newValue);
    offering.valueChanged.connect(&heard, &Heard::changed);
    plain.valueChanged.connect(&heard, &Heard::changed);
    Lines offered;
    Lines notOffered;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      offered = panelOf<IPropertiesDialogListPanel>(0).editor().Items();
                      notOffered = panelOf<IPropertiesDialogListPanel>(1).editor().Items();
                      // Index 1 is the extra entry, which follows the single item A at index 0.
                      // Selecting it from code is reported just as a user's choice would be.
                      panelOf<IPropertiesDialogListPanel>(0).editor().SetItemIndex(1);
                      panelOf<IPropertiesDialogListPanel>(1).editor().SetItemIndex(0);
                      cancel(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(offered, (Lines{"A", "<nowa wartość>"}));
    EXPECT_EQ(notOffered, Lines{"A"});
    // The request for a new value comes before the change it causes, so a handler can act on it
    // before valueChanged arrives.
    EXPECT_EQ(heard.events,
              (Lines{"newValueClicked Kat", "valueChanged Kat", "valueChanged Rodzaj"}));
}

TEST_F(PropertiesDialogTest, AUnitWithoutAPanelKeepsItsValue) {
    // A memo unit gets no panel on this form, so there is nothing to read back at OK. The pass
    // must skip it and not store an empty value.
    add("Opis", ftMemo).Val().setString("długi opis");
    add("Nazwa", ftString);
    bool memoPanel = true;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      memoPanel = dialog.panel(&unit(0)) != nullptr;
                      panelOf<IPropertiesDialogStringPanel>(1).editor().putText("Szafa");
                      ok(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(memoPanel);
    EXPECT_EQ(unit(0).Val().asString(), "długi opis");
    EXPECT_EQ(unit(1).Val().asString(), "Szafa");
}

// Escape on an untouched form closes it at once; on a changed one it asks, and the default
// answer keeps the form with what was typed. Answered No, nothing of it reaches the units.
TEST_F(PropertiesDialogTest, EscapeOnAChangedFormAsksAndTheDefaultKeepsIt) {
    add("Nazwa", ftString).Val().setString("Stół");
    add("Kwota", ftCurrency).Val().setFloat(10);
    {
        // The same dialog is executed twice in this test. This driver ends with the block, before
        // the one for the second run is constructed.
        Driver untouched({[&](TPropertiesDialogForm& form) { pressKey(form, WXK_ESCAPE); }},
                         std::chrono::seconds(10), wxID_ABORT);
        EXPECT_FALSE(dialog.Execute());
        EXPECT_FALSE(untouched.leftOpen);
        // No question at all for an untouched form; showing the units' values in the fields must
        // not count as a change.
        EXPECT_TRUE(prompter_.calls().empty());
    }
    bool keptByDefault = false;
    std::string keptText;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      panelOf<IPropertiesDialogStringPanel>(0).editor().putText("Krzesło");
                      panelOf<IPropertiesDialogNumberPanel>(1).editor().putText("20");
                      pressKey(form, WXK_ESCAPE);
                      // No answer has been scripted yet, so the recorder gave the question's
                      // default, and that has to mean going back to the form.
                      keptByDefault = form.IsModal();
                      keptText = panelOf<IPropertiesDialogStringPanel>(0).editor().text();
                      // Scripted after the Escape, so it serves the question that Cancel raises
                      // and not the earlier one.
                      prompter_.script({tavelon::platform::Answer::No});
                      cancel(form);
                  }},
                  std::chrono::seconds(10), wxID_ABORT);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(driver.leftOpen);
    EXPECT_TRUE(keptByDefault);
    EXPECT_EQ(keptText, "Krzesło");
    // One question from Escape and one from Cancel. The exact count is asserted first because the
    // lines below index into the list.
    ASSERT_EQ(prompter_.calls().size(), 2u);
    EXPECT_TRUE(prompter_.calls()[0].isQuestion);
    EXPECT_EQ(prompter_.calls()[0].text,
              "Formularz „Właściwości” ma niezapisane zmiany.\nCzy wrócić do formularza?\n(„Nie” "
              "zamyka go bez zapisania zmian.)");
    // The units still hold what they had before Execute(), although both fields were changed on
    // the form.
    EXPECT_EQ(unit(0).Val().asString(), "Stół");
    EXPECT_DOUBLE_EQ(unit(1).Val().asFloat(), 10);
}

TEST_F(PropertiesDialogTest, EnterComingRoundToTheFirstFieldClosesAsOk) {
    add("Nazwa", ftString);
    add("Uwagi", ftString);
    Driver driver({[&](TPropertiesDialogForm& form) {
                      panelOf<IPropertiesDialogStringPanel>(0).editor().putText("Szafa");
                      // Enter moves on from field to field. From the last one the next would be
                      // the first again, and that wrap is treated as OK.
                      panelOf<IPropertiesDialogStringPanel>(1).editor().SetFocus();
                      pressKey(form, WXK_RETURN);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(unit(0).Val().asString(), "Szafa");
}

TEST_F(PropertiesDialogTest, PanelsAreLaidOutWithAChooseButtonOnlyWhenAsked) {
    IPropertiesDialogUnit& chooser = add("Symbol", ftString);
    Heard heard;
    // A connected chooseClicked handler is what gives the field its button; the second unit has
    // none and must get a wider control instead.
    chooser.chooseClicked.connect(&heard, &Heard::choose);
    add("Nazwa", ftString);
    dialog.dialogCreated.connect(&heard, &Heard::created);
    wxRect withButton, control, button, plainControl, panel;
    bool bold = false;
    std::string caption;
    bool secondHasButton = true;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      auto& first = panelOf<IPropertiesDialogStringPanel>(0);
                      auto& second = panelOf<IPropertiesDialogStringPanel>(1);
                      panel = first.GetRect();
                      // Rectangles are relative to the parent window, so the x positions checked
                      // below count from the left edge of the row.
                      control = first.control()->GetRect();
                      button = first.chooseButton()->GetRect();
                      plainControl = second.control()->GetRect();
                      secondHasButton = second.chooseButton() != nullptr;
                      bold = first.captionLabel().GetFont().GetWeight() == wxFONTWEIGHT_BOLD;
                      caption = first.caption();
                      clickButton(first.chooseButton());
                      cancel(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_FALSE(dialog.Execute());
    // One row high enough for the tallest control, its gap above and below.
    const int rowHeight = std::max(30, std::max(control.height, button.height) + 6);
    // Six is the two gaps together. Controls of 24 or less keep the row at 30; one of 28 makes it
    // max(30, 28 + 6) = 34.
    EXPECT_EQ(panel.GetSize(), wxSize(295, rowHeight));
    EXPECT_EQ(control.x, 135);
    // The control ends at 135 + 120 = 255, ten before the button at 265. The button ends at 285,
    // exactly where the plain control ends with 135 + 150.
    EXPECT_EQ(control.width, 120);
    // 20 wide at the right edge, as tall as the toolkit draws a button, centred in the row.
    EXPECT_EQ(button.x, 265);
    EXPECT_EQ(button.width, 20);
    EXPECT_GE(button.height, 20);
    EXPECT_EQ(button.y, (rowHeight - button.height) / 2);
    EXPECT_EQ(plainControl.x, 135);
    EXPECT_EQ(plainControl.width, 150);
    EXPECT_FALSE(secondHasButton);
    EXPECT_TRUE(bold);
    EXPECT_EQ(caption, "Symbol");
    // The dialog announces itself before anything on it can be clicked, so a caller can prepare
    // the fields in that handler.
    EXPECT_EQ(heard.events, (Lines{"dialogCreated", "chooseClicked Symbol"}));
}

TEST_F(PropertiesDialogTest, DatesAndTimesUseTheProgramsFormsAndIgnoreUnreadableTexts) {
    // A leap day, valid in 2024, checks that the date passes through the field and back unchanged.
    add("Data", ftDate).Val().setDate(TDateTime::fromDate(2024, 2, 29));
    add("Godz", ftTime).Val().setTime(TDateTime::fromTime(8, 30, 0));
    Lines seen;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      seen.push_back(dialog.getValue("Data"));
                      seen.push_back(dialog.getValue("Godz"));
                      // One good date followed by two texts that are no date: the good one must
                      // survive both. The empty text does not clear a date, unlike on a list.
                      dialog.setValue("Data", "2025-03-05");
                      dialog.setValue("Data", "nonsens");
                      dialog.setValue("Data", "");
                      dialog.setValue("Godz", "17:45:10");
                      // There is no hour 25, so the field keeps 17:45:10 from the line above.
                      dialog.setValue("Godz", "25:00");
                      seen.push_back(dialog.getValue("Data"));
                      seen.push_back(dialog.getValue("Godz"));
                      ok(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(seen, (Lines{"2024-02-29", "08:30:00", "2025-03-05", "17:45:10"}));
    EXPECT_EQ(unit(0).Val().asDateTime(), TDateTime::fromDate(2025, 3, 5));
    // The unit must also remember which kind of value it holds, so the date is checked not to have
    // turned into a time.
    EXPECT_FALSE(unit(0).Val().isTime());
    EXPECT_EQ(unit(1).Val().asDateTime(), TDateTime::fromTime(17, 45, 10));
    EXPECT_TRUE(unit(1).Val().isTime());
}

TEST_F(PropertiesDialogTest, TheFactoryMakesTheseDialogsAndUserButtonsFollowOkAndCancel) {
    IPropertiesDialogWxFactory factory;
    // Makes the factory the current one for the length of the test. It is declared after the
    // factory and so goes out of scope first.
    ScopedPropertiesDialogFactory installed(factory);
    std::unique_ptr<IPropertiesDialog> made = IPropertiesDialogFactory::current()->create();
    ASSERT_NE(dynamic_cast<IPropertiesDialogWx*>(made.get()), nullptr);
    EXPECT_EQ(made->Caption, "Właściwości");
    // The ampersand marks the access key. Caption() returns it as part of the text, so the
    // expected captions contain it too.
    made->UserButtons().Add()->setDisplayName("&Dalej");
    Lines captions;
    Driver driver({[&](TPropertiesDialogForm& form) {
                      // Walks the buttons in the order the bar holds them, which makes the
                      // comparison check their places as well as their captions.
                      for (TASToolbarButton* button : form.ButtonBar().Buttons())
                          captions.push_back(button->Caption());
                      cancel(form);
                  }},
                  std::chrono::seconds(10), wxID_CANCEL);
    EXPECT_FALSE(made->Execute());
    EXPECT_EQ(captions, (Lines{"&OK", "&Anuluj", "&Dalej"}));
}

} // namespace
