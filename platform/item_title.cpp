#include "platform/item_title.h"

#include "platform/utf8_text.h"

namespace tavelon::platform {

namespace {

constexpr const char* kDash = " \u2013 ";
constexpr const char* kEllipsis = "\u2026";

} // namespace

std::string itemTitle(const std::string& caption, const std::string& inventoryNumber,
                      const std::string& name) {
    std::string item = inventoryNumber;
    if (!name.empty())
        item += (item.empty() ? "" : " ") + name;
    return item.empty() ? caption : caption + kDash + item;
}

std::string fittedItemTitle(const std::string& caption, const std::string& inventoryNumber,
                            const std::string& name, int width, const TitleWidth& measure) {
    const std::string whole = itemTitle(caption, inventoryNumber, name);
    if (name.empty() || measure(whole) <= width)
        return whole;
    // The name's longest start that fits behind the kept part, cut between characters.
    const std::string kept = itemTitle(caption, inventoryNumber, std::string());
    const std::string before = inventoryNumber.empty() ? kept + kDash : kept + " ";
    std::string fitted;
    std::size_t end = 0;
    while (end < name.size()) {
        const std::size_t length = utf8CharacterLength(name, end);
        const std::size_t next = end + (length == 0 ? 1 : length);
        end = next;
        // A cut after a space shows the word before it, not a gap before the ellipsis.
        const std::size_t last = name.find_last_not_of(' ', end - 1);
        if (last == std::string::npos)
            continue;
        const std::string shown = before + name.substr(0, last + 1) + kEllipsis;
        if (measure(shown) > width)
            break;
        fitted = shown;
    }
    return fitted.empty() ? kept : fitted;
}

} // namespace tavelon::platform
