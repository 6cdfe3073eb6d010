// The rows of the property form on a real display, each built in a frame from a unit.
#include "ui/widgets/button.h"
#include "ui/widgets/properties_colours.h"
#include "ui/widgets/properties_dialog_panel.h"
#include "ui/widgets/restricted_text_ctrl.h"
#include "ui/widgets/time_picker.h"

#include "tests/ui/widgets/gui_support.h"
#include "tests/ui/widgets/typing.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/stattext.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::ui;
using namespace tavelon::ui::testing;
using tavelon::test::clickButton;

namespace {

// Builds property rows from units in a shown frame and checks what a put text, a user's change and
// a button press do to them. A Kind selects the unit (unitOf) and the matching panel (makePanel);
// Row joins the two with a frame and records each name that valueChanged emits. Handlers that
// affect how a row is built, such as chooseClicked, must be connected between making the Row and
// calling build(). The parameterised tests hold the rules shared by the kinds, and the tests after
// them cover what is special to one kind.
enum class Kind { String, Number, Date, Time, List, FileName };

// These names become parts of test names, where GoogleTest allows only letters, digits and
// underscores. The "?" after the switch is reached only by a value outside the enum.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::String:
        return "String";
    case Kind::Number:
        return "Number";
    case Kind::Date:
        return "Date";
    case Kind::Time:
        return "Time";
    case Kind::List:
        return "List";
    case Kind::FileName:
        return "FileName";
    }
    return "?";
}

// The items are decoded as UTF-8 explicitly, so "Łódź" does not depend on the current locale.
wxArrayString texts(std::initializer_list<const char*> items) {
    wxArrayString result;
    for (const char* item : items)
        result.push_back(utf8(item));
    return result;
}

// Units start with a null variant, so a row has no value until a test puts one. The list unit
// keeps values and labels apart: choosing the label "Łódź" gives the value "C".
PropertiesDialogUnit unitOf(Kind kind) {
    switch (kind) {
    case Kind::String:
        return PropertiesDialogUnit("Nazwa", ftString, wxVariant());
    case Kind::Number:
        return PropertiesDialogUnit("Ilosc", ftInteger, wxVariant());
    case Kind::Date:
        return PropertiesDialogUnit("Data", ftDate, wxVariant());
    case Kind::Time:
        return PropertiesDialogUnit("Godzina", ftTime, wxVariant());
    case Kind::List:
        return PropertiesDialogUnit("Rodzaj", texts({"A", "B", "C"}),
                                    texts({"Alfa", "Beta", "Łódź"}), wxVariant());
    case Kind::FileName:
        return PropertiesDialogUnit("Plik", ftFileName, wxVariant());
    }
    return {};
}

// The parent window owns the new panel and destroys it, so callers keep the pointer without
// deleting it. The unit is passed by reference and has to outlive the panel.
PropertiesDialogPanel* makePanel(Kind kind, wxWindow* parent, PropertiesDialogUnit& unit) {
    switch (kind) {
    case Kind::String:
        return new PropertiesDialogStringPanel(parent, unit);
    case Kind::Number:
        return new PropertiesDialogNumberPanel(parent, unit);
    case Kind::Date:
        return new PropertiesDialogDatePanel(parent, unit);
    case Kind::Time:
        return new PropertiesDialogTimePanel(parent, unit);
    case Kind::List: {
        auto* list = new PropertiesDialogListPanel(parent, unit);
        list->setChoices(unit.values(), unit.labels());
        return list;
    }
    case Kind::FileName:
        return new PropertiesDialogFileNamePanel(parent, unit);
    }
    return nullptr;
}

// The row's value in one comparable line: its type and its text.
std::string describe(const wxVariant& value, Kind kind) {
    if (value.IsNull())
        return "null";
    const wxString type = value.GetType();
    // FromCDouble writes a point whatever the locale, so an entry holding "12,50" is described as
    // "double:12.5".
    if (type == "double")
        return "double:" + wxString::FromCDouble(value.GetDouble()).utf8_string();
    if (type == "datetime") {
        const wxDateTime when = value.GetDateTime();
        // A time is carried in a datetime that should fall on today's date. The suffix appears
        // only when it does not, so an expected "time:07:05:09" checks the date as well.
        if (kind == Kind::Time) {
            const bool today = when.IsSameDate(wxDateTime::Today());
            return std::string("time:") + when.Format("%H:%M:%S").utf8_string() +
                   (today ? "" : " (not today)");
        }
        // The time of day is printed too, so an expected "00:00:00" shows that a date row adds no
        // hours of its own.
        return "date:" + when.Format("%Y-%m-%d %H:%M:%S").utf8_string();
    }
    return type.utf8_string() + ":" + value.GetString().utf8_string();
}

// One row in a shown frame, with what reached the unit's handlers.
class Row {
public:
    explicit Row(Kind kind)
        : kind_(kind)
        , unit_(unitOf(kind)) {
        // Connected before any panel exists, so an emission during building or the first setValue
        // would be recorded too.
        unit_.valueChanged.connect(this, &Row::changed);
    }
    // Builds the panel (after the test has connected what it wants) and shows the frame.
    PropertiesDialogPanel* build() {
        panel_ = frame_.add(makePanel(kind_, frame_.panel(), unit_));
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(frame_.show());
        return panel_;
    }

    // Gives a reference so that a test can connect further handlers to the very unit the panel
    // will be built from.
    PropertiesDialogUnit& unit() { return unit_; }
    PropertiesDialogPanel* panel() const { return panel_; }
    // The emitted names in order; its size serves as the count of emissions.
    std::vector<wxString> heard;

    // What the user does to change the row, through the control's own event.
    void userChange() {
        wxWindow* control = panel_->control();
        switch (kind_) {
        case Kind::String:
        case Kind::Number:
        case Kind::Time: {
            // The text alternates between "12" and "13", so each call is a real change, and both
            // are texts that the string, number and time entries take.
            auto* text = static_cast<wxTextCtrl*>(control);
            // SetValue raises the event that typing raises.
            text->SetValue(text->GetValue() == "12" ? "13" : "12");
            break;
        }
        case Kind::Date: {
            auto* picker = static_cast<wxDatePickerCtrl*>(control);
            // Setting the date from code raises no wxEVT_DATE_CHANGED, so the event is made and
            // sent by hand. A second call sends the same date again and is still expected to be
            // reported.
            picker->SetValue(wxDateTime(5, wxDateTime::Mar, 2024));
            wxDateEvent event(picker, picker->GetValue(), wxEVT_DATE_CHANGED);
            picker->GetEventHandler()->ProcessEvent(event);
            break;
        }
        case Kind::List: {
            auto* combo = static_cast<wxComboBox*>(control);
            // From no selection this picks index 1, then 2, then 1 again. SetSelection raises no
            // event either, so a wxEVT_COMBOBOX with the index is sent after it, as a user's
            // choice would do.
            combo->SetSelection(combo->GetSelection() == 1 ? 2 : 1);
            wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
            event.SetEventObject(combo);
            event.SetInt(combo->GetSelection());
            combo->GetEventHandler()->ProcessEvent(event);
            break;
        }
        case Kind::FileName: {
            auto* file = static_cast<PropertiesDialogFileNamePanel*>(panel_);
            // The replaced selector returns a path at once, so no modal file dialog opens and
            // blocks the test.
            file->setFileSelector([](wxWindow*) { return wxString("/tmp/wybrany.txt"); });
            clickButton(file->browseButton());
            break;
        }
        }
    }

private:
    void changed(const wxString& name) { heard.push_back(name); }

    Kind kind_;
    // The frame, and the row with it, goes before the unit the row reports to.
    PropertiesDialogUnit unit_;
    TestFrame frame_;
    // Borrowed from the frame, which owns the panel. It is null until build(), so userChange()
    // must not be called before that.
    PropertiesDialogPanel* panel_ = nullptr;
};

// Texts put into a row one after the other, and what the row shows and gives after the last.
struct PutCase {
    Kind kind;
    std::vector<const char*> puts;
    const char* text;
    const char* value;
    bool empty;
    // Tells a text that cannot be read from an empty one: after "abc" a number row is not empty,
    // yet its value is null and readable() is false.
    bool readable = true;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PutCase; without it a failing parameter would be printed as raw bytes.
void PrintTo(const PutCase& c, std::ostream* out) {
    *out << kindName(c.kind) << " after";
    for (const char* put : c.puts)
        *out << " \"" << put << "\"";
}

class PutText : public ::testing::TestWithParam<PutCase> {};

// Puts texts from code and checks that the row takes them without a signal, a modified flag or a
// new colour, since those belong to the user's changes.
TEST_P(PutText, ShowsAndGivesTheValueWithoutCountingAsAChange) {
    const PutCase& c = GetParam();
    Row row(c.kind);
    PropertiesDialogPanel* panel = row.build();
    const wxColour before = panel->control()->GetBackgroundColour();
    // The order matters for the cases that refuse a text: after "05.03.2024" and then "jutro", a
    // date row still shows the first. Time and list rows keep the old value in the same way, while
    // a number row shows the unreadable text.
    for (const char* put : c.puts)
        panel->setValue(utf8(put));
    // Nor does the toolkit report the put text as typed later.
    EXPECT_TRUE(tavelon::test::keepsHolding([&] { return row.heard.empty(); }, 50));
    EXPECT_EQ(panel->valueAsString(), utf8(c.text));
    EXPECT_EQ(describe(panel->value(), c.kind), c.value);
    EXPECT_EQ(panel->value().GetName(), "");
    EXPECT_EQ(panel->isEmpty(), c.empty);
    EXPECT_EQ(panel->readable(), c.readable);
    EXPECT_TRUE(row.heard.empty()) << "putting a text emitted valueChanged";
    EXPECT_FALSE(row.unit().modified());
    EXPECT_EQ(panel->control()->GetBackgroundColour(), before);
}

// An emptied string, list or file name row gives an empty string, whereas an emptied number, date
// or time row gives null. Accepted dates and times are shown in one form: "2024-03-05" becomes
// "05.03.2024" and "7:05:09" becomes "07:05:09".
INSTANTIATE_TEST_SUITE_P(
    EveryKind, PutText,
    ::testing::Values(
        PutCase{Kind::String, {"Łódź"}, "Łódź", "string:Łódź", false},
        PutCase{Kind::String, {"x", ""}, "", "string:", true},
        PutCase{Kind::Number, {"12"}, "12", "double:12", false},
        PutCase{Kind::Number, {"12,50"}, "12,50", "double:12.5", false},
        PutCase{Kind::Number, {"12.50"}, "12.50", "double:12.5", false},
        PutCase{Kind::Number, {"12", ""}, "", "null", true},
        PutCase{Kind::Number, {"abc"}, "abc", "null", false, false},
        PutCase{Kind::Date, {}, "", "null", true},
        PutCase{Kind::Date, {"05.03.2024"}, "05.03.2024", "date:2024-03-05 00:00:00", false},
        PutCase{Kind::Date, {"2024-03-05"}, "05.03.2024", "date:2024-03-05 00:00:00", false},
        PutCase{Kind::Date, {"05.03.2024", ""}, "", "null", true},
        PutCase{
            Kind::Date, {"05.03.2024", "jutro"}, "05.03.2024", "date:2024-03-05 00:00:00", false},
        PutCase{Kind::Time, {}, "", "null", true},
        PutCase{Kind::Time, {"7:05:09"}, "07:05:09", "time:07:05:09", false},
        PutCase{Kind::Time, {"07:05:09", ""}, "", "null", true},
        PutCase{Kind::Time, {"07:05:09", "25:00"}, "07:05:09", "time:07:05:09", false},
        PutCase{Kind::List, {}, "", "string:", true},
        PutCase{Kind::List, {"B"}, "B", "string:B", false},
        PutCase{Kind::List, {"B", "X"}, "B", "string:B", false},
        PutCase{Kind::List, {"B", ""}, "", "string:", true},
        PutCase{Kind::FileName, {"/tmp/a b.txt"}, "/tmp/a b.txt", "string:/tmp/a b.txt", false},
        PutCase{Kind::FileName, {"/tmp/a", ""}, "", "string:", true}),
    [](const auto& info) {
        // The index keeps the names unique, as a kind occurs in several cases.
        return std::string(kindName(info.param.kind)) + std::to_string(info.index);
    });

class EachKind : public ::testing::TestWithParam<Kind> {};

TEST_P(EachKind, TheFirstUserChangePaintsGreenOnceAndEveryChangeEmits) {
    Row row(GetParam());
    PropertiesDialogPanel* panel = row.build();
    const wxColour cyan = colourOf(RowColour::Required);
    const wxColour green = colourOf(RowColour::Changed);
    // Starting from the required colour makes the turn to green visible and gives the second half
    // of the test a colour to return to.
    panel->setColour(cyan);

    row.userChange();
    EXPECT_EQ(panel->control()->GetBackgroundColour(), green);
    EXPECT_TRUE(row.unit().modified());
    EXPECT_EQ(row.heard, std::vector<wxString>{row.unit().displayName()});

    // A later recolouring (the dialog's) stands: only the first change paints.
    panel->setColour(cyan);
    row.userChange();
    EXPECT_EQ(panel->control()->GetBackgroundColour(), cyan);
    EXPECT_EQ(row.heard.size(), 2u);
    EXPECT_FALSE(panel->isEmpty());
}

// The handler is looked for while the row is built. The first row connects before build() and gets
// the button; the second connects afterwards and must stay without one.
TEST_P(EachKind, TheChooseButtonExistsOnlyWithAHandlerWhenTheRowIsBuilt) {
    struct Chooser {
        std::vector<wxString> asked;
        void choose(const wxString& name) { asked.push_back(name); }
    } chooser;

    Row with(GetParam());
    with.unit().chooseClicked.connect(&chooser, &Chooser::choose);
    PropertiesDialogPanel* panel = with.build();
    // Asserted rather than expected, because the following lines dereference the button.
    ASSERT_NE(panel->chooseButton(), nullptr);
    EXPECT_EQ(panel->chooseButton()->GetLabel(), "...");
    EXPECT_EQ(panel->chooseButton()->GetSize(), wxSize(20, 20));
    clickButton(panel->chooseButton());
    EXPECT_EQ(chooser.asked, std::vector<wxString>{with.unit().displayName()});
    EXPECT_FALSE(with.unit().modified()) << "pressing the button changes nothing by itself";

    Row without(GetParam());
    PropertiesDialogPanel* bare = without.build();
    without.unit().chooseClicked.connect(&chooser, &Chooser::choose);
    EXPECT_EQ(bare->chooseButton(), nullptr);
    int plainButtons = 0;
    // Counts only plain wxButton children. The project's own Button class is left out by the
    // dynamic_cast, so a button of that class is not mistaken for a choose button.
    for (wxWindow* child : bare->GetChildren())
        if (child->IsKindOf(wxCLASSINFO(wxButton)) && !dynamic_cast<Button*>(child))
            ++plainButtons;
    EXPECT_EQ(plainButtons, 0);
}

TEST_P(EachKind, TheLabelIsTheUnitsNameInBoldAtTheLeft) {
    Row row(GetParam());
    PropertiesDialogPanel* panel = row.build();
    EXPECT_EQ(panel->label()->GetLabel(), row.unit().displayName());
    EXPECT_EQ(panel->label()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    // The mask isolates the border bits, so other style flags of the panel do not disturb the
    // comparison.
    EXPECT_EQ(panel->GetWindowStyleFlag() & wxBORDER_MASK, wxRAISED_BORDER);
    EXPECT_LT(panel->label()->GetPosition().x, panel->control()->GetPosition().x);
    // GetItem is overloaded for a window, a sizer and an index; a bare 0 could also be a null
    // pointer, so the cast picks the index.
    EXPECT_EQ(panel->valueArea()->GetItem(static_cast<size_t>(0))->GetWindow(), panel->control());
}

INSTANTIATE_TEST_SUITE_P(Rows, EachKind,
                         ::testing::Values(Kind::String, Kind::Number, Kind::Date, Kind::Time,
                                           Kind::List, Kind::FileName),
                         [](const auto& info) { return std::string(kindName(info.param)); });

TEST(DateRow, HoldsNoDateUntilOneIsGivenAndTakesItsColour) {
    Row row(Kind::Date);
    auto* panel = static_cast<PropertiesDialogDatePanel*>(row.build());
    EXPECT_FALSE(panel->typedControl()->GetValue().IsValid()) << "no made-up date";
    EXPECT_TRUE(panel->value().IsNull());
    // An invalid colour means that none has been set on the row yet; after setColour both the
    // panel and the picker must report it.
    EXPECT_FALSE(panel->background().IsOk());

    const wxColour grey = colourOf(RowColour::Disabled);
    panel->setColour(grey);
    EXPECT_EQ(panel->background(), grey);
    EXPECT_EQ(panel->typedControl()->GetBackgroundColour(), grey);
}

TEST(TimeRow, StartsEmptyWithoutTheTimeOfItsMaking) {
    Row row(Kind::Time);
    auto* panel = static_cast<PropertiesDialogTimePanel*>(row.build());
    EXPECT_EQ(panel->typedControl()->GetValue(), "");
    EXPECT_TRUE(panel->value().IsNull());
    EXPECT_TRUE(panel->isEmpty());
    // A text the entry admits but that is no time gives no value and is not empty.
    panel->typedControl()->ChangeValue("12:99");
    EXPECT_TRUE(panel->value().IsNull());
    EXPECT_FALSE(panel->isEmpty());
    EXPECT_FALSE(panel->readable());
}

TEST(ListRow, TypingSelectsAsTheUserAndOtherKeysGoOn) {
    Row row(Kind::List);
    auto* panel = static_cast<PropertiesDialogListPanel*>(row.build());
    wxComboBox* combo = panel->comboBox();
    // Sends a character event to the combo box and returns whether a handler took it; false means
    // that it was passed on to the control itself.
    auto type = [combo](int character) {
        wxKeyEvent event(wxEVT_CHAR);
        event.SetEventObject(combo);
        event.SetId(combo->GetId());
        event.m_uniChar = static_cast<wxChar>(character);
        // Characters outside ASCII carry no key code, so the handler has to read them from
        // m_uniChar.
        event.m_keyCode = character < 128 ? character : WXK_NONE;
        return combo->GetEventHandler()->ProcessEvent(event);
    };
    EXPECT_TRUE(type(0x141)); // Ł
    EXPECT_TRUE(type(0xF3));  // ó
    // The letters "Łó" begin the label "Łódź" at index 2, whose value is "C". The second letter
    // leaves the selection where the first put it, hence a single report for two keys.
    EXPECT_EQ(combo->GetSelection(), 2);
    EXPECT_EQ(panel->valueAsString(), "C");
    EXPECT_TRUE(row.unit().modified());
    EXPECT_EQ(combo->GetBackgroundColour(), colourOf(RowColour::Changed));
    EXPECT_EQ(row.heard.size(), 1u);

    // Backspace takes back a letter, selects nothing new and reports nothing.
    EXPECT_TRUE(type(WXK_BACK));
    EXPECT_EQ(combo->GetSelection(), 2);
    EXPECT_EQ(row.heard.size(), 1u);

    EXPECT_FALSE(type(WXK_RETURN)) << "control keys reach the combo box";
    EXPECT_EQ(row.heard.size(), 1u);
}

TEST(ListRow, NewChoicesLeaveNothingSelected) {
    Row row(Kind::List);
    auto* panel = static_cast<PropertiesDialogListPanel*>(row.build());
    panel->setValue("B");
    // With no labels given, the values serve as the shown texts, so entry 1 reads "2". The earlier
    // "B" is not carried over to the new choices.
    panel->setChoices(texts({"1", "2"}), wxArrayString());
    EXPECT_TRUE(panel->isEmpty());
    EXPECT_EQ(panel->comboBox()->GetCount(), 2u);
    EXPECT_EQ(panel->comboBox()->GetString(1), "2");
    panel->setValue("2");
    EXPECT_EQ(panel->valueAsString(), "2");
    EXPECT_TRUE(row.heard.empty());
}

TEST(FileNameRow, ACancelledBrowseChangesNothingAndAChosenPathIsTheUsersChange) {
    Row row(Kind::FileName);
    auto* panel = static_cast<PropertiesDialogFileNamePanel*>(row.build());
    panel->setValue("/tmp/stary.txt");
    const wxColour before = panel->control()->GetBackgroundColour();
    int asked = 0;
    wxWindow* askedFor = nullptr;
    panel->setFileSelector([&](wxWindow* parent) {
        ++asked;
        askedFor = parent;
        // An empty path stands for a cancelled dialog and must leave the text, colour, modified
        // flag and signal alone.
        return wxString();
    });
    clickButton(panel->browseButton());
    EXPECT_EQ(asked, 1);
    // The selector is given the panel itself as the parent for its dialog.
    EXPECT_EQ(askedFor, panel);
    EXPECT_EQ(panel->valueAsString(), "/tmp/stary.txt");
    EXPECT_EQ(panel->control()->GetBackgroundColour(), before);
    EXPECT_FALSE(row.unit().modified());
    EXPECT_TRUE(row.heard.empty());

    panel->setFileSelector([](wxWindow*) { return utf8("/tmp/nowy plik ł.txt"); });
    clickButton(panel->browseButton());
    EXPECT_EQ(panel->valueAsString(), utf8("/tmp/nowy plik ł.txt"));
    EXPECT_EQ(panel->control()->GetBackgroundColour(), colourOf(RowColour::Changed));
    EXPECT_TRUE(row.unit().modified());
    EXPECT_EQ(row.heard.size(), 1u);
    // The entry is read-only, so the path is chosen through the button and not typed.
    EXPECT_TRUE(static_cast<wxTextCtrl*>(panel->control())->HasFlag(wxTE_READONLY));
}

TEST(NumberRow, RestrictionsGoToItsEntry) {
    Row row(Kind::Number);
    auto* panel = static_cast<PropertiesDialogNumberPanel*>(row.build());
    panel->typedControl()->setRestrictions(NumberRestrictions(0, 100, 2));
    // Lies above the maximum of 100, so the entry marks it as refused. The next text, within the
    // bounds and with two decimals, must clear that mark.
    panel->setValue("100,5");
    EXPECT_TRUE(panel->typedControl()->refused());
    panel->setValue("99,99");
    EXPECT_FALSE(panel->typedControl()->refused());
    EXPECT_EQ(describe(panel->value(), Kind::Number), "double:99.99");
}

} // namespace
