#include "propertiesdialoglogic.h"

#include "Kestrel/KestrelSqlGui/restrictedinput.h"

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

TPropertyPanelLayout propertyPanelLayout(TLayoutSize client, TLayoutSize caption, int controlHeight,
                                         bool hasButton) {
    constexpr int kMargin = 10;
    constexpr int kControlWidth = 150;
    constexpr int kTop = 5;
    TPropertyPanelLayout layout;
    layout.caption = {kMargin, (client.height - caption.height) / 2, caption.width, caption.height};
    const int reserved = hasButton ? kChooseButtonSize + kMargin : 0;
    const int controlWidth = kControlWidth - reserved;
    layout.control = {client.width - controlWidth - reserved - kMargin, kTop, controlWidth,
                      controlHeight};
    if (hasButton)
        layout.button = {client.width - kChooseButtonSize - kMargin,
                         (client.height - kChooseButtonSize) / 2, kChooseButtonSize,
                         kChooseButtonSize};
    return layout;
}

std::string collectPropertyValues(TtASCollection<IPropertiesDialogUnit>& units,
                                  const std::function<const IPropertyField*(int index)>& fieldOf) {
    for (int i = 0; i < units.Count(); ++i) {
        IPropertiesDialogUnit& unit = *units.Items(i);
        const IPropertyField* field = fieldOf(i);
        if (!field)
            continue;
        const std::string missing = "Musisz wypełnić pole " + unit.DisplayName();
        switch (field->kind()) {
        case TPropertyPanelKind::String: {
            const std::string text = field->text();
            if (unit.required && field->enabled() && text.empty())
                return missing;
            unit.Val().setString(text);
            break;
        }
        case TPropertyPanelKind::Number: {
            const std::string text = field->text();
            if (unit.required && field->enabled() && text.empty())
                return missing;
            if (text.empty()) {
                unit.Val().clear();
                break;
            }
            // Reported like a missing value: the form comes back and nothing leaves Execute.
            if (!numberFitsRestrictions(field->numberRestrictions(), text, true))
                return "Nieprawidłowy format liczby: " + unit.DisplayName();
            unit.Val().setFloat(convertPolishNumber(text));
            break;
        }
        case TPropertyPanelKind::List: {
            const int index = field->itemIndex();
            if (unit.required && field->enabled() && index < 0)
                return missing;
            unit.Val().setString(index < 0 ? std::string() : field->entry(index));
            break;
        }
        case TPropertyPanelKind::Date:
            unit.Val().setDate(field->dateTime());
            break;
        case TPropertyPanelKind::Time:
            unit.Val().setTime(field->dateTime());
            break;
        case TPropertyPanelKind::None:
            break;
        }
    }
    return std::string();
}

} // namespace tavelon::kestrel
