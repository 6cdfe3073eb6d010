#pragma once

// The rules of the properties dialog's window, apart from any toolkit: which panel a unit gets,
// how many rows the form shows, where a panel's parts go, its colour, and the pass at OK that
// checks the panels and writes their values into the units.

#include "Kestrel/KestrelBase/ipropertiesdialog.h"
#include "Kestrel/KestrelSqlGui/layoutgeometry.h"

#include <functional>
#include <string>

namespace tavelon::kestrel {

enum class TPropertyPanelKind { None, String, Number, Date, Time, List };

// A list unit gets a list panel whatever its type; otherwise the type decides (memo, boolean,
// date-time and the like get none).
TPropertyPanelKind propertyPanelKind(const IPropertiesDialogUnit& unit);
// Whole numbers only: small integer, integer and word fields show no decimals.
bool wholeNumberType(TFieldType type);

constexpr int kPropertyRowHeight = 30;
constexpr int kPropertyPanelWidth = 295;
constexpr int kPropertyFormWidth = 420;
// The rows the panel area shows: the number of units, at least 5 and at most 10 (more scroll).
int propertyRows(int unitCount);

enum class TPropertyColour { Window, Required, Disabled };
// After setEnabled: grey when disabled, aqua when enabled and required.
TPropertyColour enabledColour(bool enabled, bool required);
// After setRequired (whatever the enabled state), and on a new panel.
TPropertyColour requiredColour(bool required);

// A panel's parts: the caption at the left, the value control and the choose button kept at
// the right edge. The control is 150 wide (less the button's room) or as wide as it asks, 5
// from the top; the button 20 square or as tall as it asks, centred.
struct TPropertyPanelLayout {
    TLayoutRect caption;
    TLayoutRect control;
    TLayoutRect button; // empty without a button
};
constexpr int kChooseButtonSize = 20;
// control: the width the control asks for and the height it has; buttonHeight: the height the
// choose button asks for; valueColumn: the room the form's panels share for their controls and
// buttons (propertyValueColumn of the widest), so that every control starts at one x; 0 for
// the panel's own room.
TPropertyPanelLayout propertyPanelLayout(TLayoutSize client, TLayoutSize caption,
                                         TLayoutSize control, bool hasButton, int buttonHeight = 0,
                                         int valueColumn = 0);
// The width a panel needs to show its caption and control whole: at least the standard 295.
int propertyPanelWidth(int captionWidth, int controlWidth, bool hasButton);
// The room one panel's control and choose button take.
int propertyValueColumn(int controlWidth, bool hasButton);
// The width of panels sharing one caption column and one value column: at least the standard.
int propertyPanelWidthFor(int widestCaption, int valueColumn);
// One height for every row: the standard 30, or the tallest control with a gap above and below.
int propertyRowHeight(int tallestControl);

// What the OK pass reads of one unit's panel.
class IPropertyField {
public:
    virtual ~IPropertyField() = default;
    virtual TPropertyPanelKind kind() const = 0;
    // Whether the value control takes input.
    virtual bool enabled() const = 0;
    // The text of a string or number edit.
    virtual std::string text() const = 0;
    // The restrictions a number edit holds (whole numbers with no decimals).
    virtual const TASNumberRestrictions& numberRestrictions() const = 0;
    // A list panel's selection: the entry the text equals, "" with -1 for none; its text() is
    // what the field shows, in the list or not.
    virtual int itemIndex() const = 0;
    virtual std::string entry(int index) const = 0;
    // A date or time panel's value.
    virtual TDateTime dateTime() const = 0;
    // The text typed into a date field that its calendar has not taken for its date (a date
    // that does not exist, or one not yet read); "" when the field shows its own date.
    virtual std::string typedDate() const { return {}; }
    // The text the field shows, to tell whether the user changed anything.
    virtual std::string shownText() const { return text(); }
};

// Why a list field may not keep a text its list does not hold: the text, the field, and where
// the value is added to the list's dictionary.
std::string notInListRefusal(const IPropertiesDialogUnit& unit, const std::string& typed);

// The pass at OK, unit by unit in order, over the units that have a field: each value goes into
// its unit's Val (an empty number leaves it unset). It stops at the first required, enabled
// field left empty ("Musisz wypełnić pole " + name), number that breaks its restrictions, list
// field holding a text its list does not (other than the value it opened with) or date that
// does not exist, and returns that unit and why, having written the units before it;
// no refusal when every field was taken.
TPropertyRefusal
collectPropertyValues(TtASCollection<IPropertiesDialogUnit>& units,
                      const std::function<const IPropertyField*(int index)>& fieldOf);

// The question Escape or Cancel asks on a form whose fields were changed: Yes, the answer Enter
// and a closed box give, keeps the form; No throws the changes away.
std::string discardQuestion(const std::string& caption);

} // namespace tavelon::kestrel
