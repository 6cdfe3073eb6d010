/*
 * Maps a properties form's units to panel kinds, sizes and colours, and at OK checks the entered
 * values and writes them back. The geometry functions share buttonRoom and controlWidthFor, so the
 * widths computed for a form agree with where propertyPanelLayout puts the parts.
 * collectPropertyValues goes by each field's own kind() and hands number and date checks to
 * numberRefusal and polishDateRefusal. It stores values as it goes and rolls nothing back on a
 * refusal.
 */
#include "propertiesdialoglogic.h"

#include "Kestrel/KestrelSqlGui/restrictedinput.h"
#include "platform/control_characters.h"
#include "platform/polish_date.h"

#include <algorithm>

namespace tavelon::kestrel {

TPropertyPanelKind propertyPanelKind(const IPropertiesDialogUnit& unit) {
    if (unit.isList())
        return TPropertyPanelKind::List;
    switch (unit.type) {
    case ftString:
        return TPropertyPanelKind::String;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
        return TPropertyPanelKind::Number;
    case ftDate:
        return TPropertyPanelKind::Date;
    case ftTime:
        return TPropertyPanelKind::Time;
    default:
        return TPropertyPanelKind::None;
    }
}

// Narrower than the Number panel kind: float and currency units get a number panel too, but keep
// their decimals.
bool wholeNumberType(TFieldType type) {
    return type == ftSmallint || type == ftInteger || type == ftWord;
}

int propertyRows(int unitCount) {
    return std::clamp(unitCount, 5, 10);
}

TPropertyColour enabledColour(bool enabled, bool required) {
    if (!enabled)
        return TPropertyColour::Disabled;
    return required ? TPropertyColour::Required : TPropertyColour::Window;
}

TPropertyColour requiredColour(bool required) {
    return required ? TPropertyColour::Required : TPropertyColour::Window;
}

namespace {

constexpr int kPanelMargin = 10;
constexpr int kControlWidth = 150;

// The room the choose button takes right of the control, its gap included.
int buttonRoom(bool hasButton) {
    return hasButton ? kChooseButtonSize + kPanelMargin : 0;
}

// The button's room comes out of the default width, not out of a larger asked one: with a button,
// asking 100 gives 120 and asking 130 gives 130.
int controlWidthFor(int asked, bool hasButton) {
    return std::max(kControlWidth - buttonRoom(hasButton), asked);
}

} // namespace

TPropertyPanelLayout propertyPanelLayout(TLayoutSize client, TLayoutSize caption,
                                         TLayoutSize control, bool hasButton, int buttonHeight,
                                         int valueColumn) {
    constexpr int kTop = 5;
    TPropertyPanelLayout layout;
    layout.caption = {kPanelMargin, (client.height - caption.height) / 2, caption.width,
                      caption.height};
    const int reserved = buttonRoom(hasButton);
    // Taking the button's room off the shared column lines up the left edges. In a client 295 wide
    // with valueColumn 200, a control with a button is 170 wide and one without is 200, yet both
    // start at 85.
    const int controlWidth =
        std::max(controlWidthFor(control.width, hasButton), valueColumn - reserved);
    // 5 from the top where it fits, else centred in the row.
    const int top = kTop + control.height <= client.height
                        ? kTop
                        : std::max(0, (client.height - control.height) / 2);
    layout.control = {client.width - controlWidth - reserved - kPanelMargin, top, controlWidth,
                      control.height};
    if (hasButton) {
        const int height = std::max(kChooseButtonSize, buttonHeight);
        layout.button = {client.width - kChooseButtonSize - kPanelMargin,
                         (client.height - height) / 2, kChooseButtonSize, height};
    }
    return layout;
}

// Must stay equal to propertyPanelWidthFor fed with this panel's propertyValueColumn. A caption of
// 150 and a control asking 100 without a button need 10 + 150 + 10 + 150 + 10 = 330.
int propertyPanelWidth(int captionWidth, int controlWidth, bool hasButton) {
    const int needed = kPanelMargin + captionWidth + kPanelMargin +
                       controlWidthFor(controlWidth, hasButton) + buttonRoom(hasButton) +
                       kPanelMargin;
    return std::max(kPropertyPanelWidth, needed);
}

// A control asking 100 takes 150 with or without a button; one asking 140 takes 150 without and
// 170 with it.
int propertyValueColumn(int controlWidth, bool hasButton) {
    return controlWidthFor(controlWidth, hasButton) + buttonRoom(hasButton);
}

int propertyPanelWidthFor(int widestCaption, int valueColumn) {
    return std::max(kPropertyPanelWidth,
                    kPanelMargin + widestCaption + kPanelMargin + valueColumn + kPanelMargin);
}

// The standard height holds controls up to 24 high; one of 28 makes the rows 34.
int propertyRowHeight(int tallestControl) {
    constexpr int kGap = 3;
    return std::max(kPropertyRowHeight, tallestControl + 2 * kGap);
}

// The ending depends on the unit: no ListSource, just the advice to choose from the list; with
// one, also where to add the value, either the list's last entry when newValueClicked is not empty
// or the settings.
std::string notInListRefusal(const IPropertiesDialogUnit& unit, const std::string& typed) {
    std::string text = "„" + typed + "” nie ma na liście pola „" + unit.DisplayName() +
                       "”: wybierz wartość z listy";
    if (unit.ListSource.empty())
        return text + ".";
    text += " lub dopisz ją do słownika „" + unit.ListSource + "”";
    if (unit.newValueClicked.size() > 0)
        return text + " (na końcu listy „" + kNewValueEntry + "”).";
    return text + " (Ustawienia, „Edycja tabel pomocniczych”).";
}

TPropertyRefusal
collectPropertyValues(TtASCollection<IPropertiesDialogUnit>& units,
                      const std::function<const IPropertyField*(int index)>& fieldOf) {
    for (int i = 0; i < units.Count(); ++i) {
        IPropertiesDialogUnit& unit = *units.Items(i);
        const IPropertyField* field = fieldOf(i);
        if (!field)
            continue;
        const std::string& name = unit.DisplayName();
        const TPropertyRefusal missing{name, "Musisz wypełnić pole " + name};
        switch (field->kind()) {
        case TPropertyPanelKind::String: {
            // The edit makes a paste one line; whatever came past it is made one here.
            const std::string text = platform::singleLine(field->text());
            // A disabled field is exempt, since the user could not fill it in and the form could
            // never be accepted.
            if (unit.required && field->enabled() && text.empty())
                return missing;
            unit.Val().setString(text);
            break;
        }
        case TPropertyPanelKind::Number: {
            const std::string text = field->text();
            if (unit.required && field->enabled() && text.empty())
                return missing;
            // Must come before the conversion: numberRefusal accepts an empty text, but
            // convertPolishNumber throws EConvertError on it.
            if (text.empty()) {
                unit.Val().clear();
                break;
            }
            // Reported like a missing value: the form stays and nothing leaves Execute.
            const std::string reason = numberRefusal(field->numberRestrictions(), text);
            if (!reason.empty())
                return {name, "Wartość w polu „" + name + "” " + reason + "."};
            // Malformed text has been refused by now, so the conversion does not throw on it; "1
            // 234,5" is stored as 1234.5.
            unit.Val().setFloat(convertPolishNumber(text));
            break;
        }
        case TPropertyPanelKind::List: {
            const int index = field->itemIndex();
            if (index < 0) {
                // A text the list does not hold is never stored as empty: the value the
                // field opened with stays as it is, anything else typed is refused.
                const std::string typed = field->text();
                // An unset Val never counts as opened, so a text typed into a field that began
                // without a value has to be on the list.
                const bool opened = unit.Val().isSet() && unit.Val().asString() == typed;
                if (!typed.empty() && field->enabled() && !opened)
                    return {name, notInListRefusal(unit, typed)};
                if (!typed.empty() && opened) {
                    unit.Val().setString(typed);
                    break;
                }
            }
            if (unit.required && field->enabled() && index < 0)
                return missing;
            // With a selection the list's own entry is stored, not the text as typed.
            unit.Val().setString(index < 0 ? std::string() : field->entry(index));
            break;
        }
        case TPropertyPanelKind::Date: {
            // A day the month does not have is refused, never replaced by another date.
            const std::string typed = field->typedDate();
            if (!typed.empty()) {
                // A typed text that passes is not parsed here; the value stored below still comes
                // from dateTime().
                const std::string reason = platform::polishDateRefusal(typed);
                if (!reason.empty())
                    return {name, "Data „" + typed + "” w polu „" + name + "” " + reason + "."};
            }
            unit.Val().setDate(field->dateTime());
            break;
        }
        case TPropertyPanelKind::Time:
            unit.Val().setTime(field->dateTime());
            break;
        case TPropertyPanelKind::None:
            break;
        }
    }
    // Units without a field, and those of kind None, were passed over and keep the values they
    // had.
    return {};
}

std::string discardQuestion(const std::string& caption) {
    return "Formularz „" + caption +
           "” ma niezapisane zmiany.\nCzy wrócić do formularza?\n(„Nie” zamyka go bez "
           "zapisania zmian.)";
}

} // namespace tavelon::kestrel
