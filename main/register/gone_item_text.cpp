/*
 * Builds the message about an asset deleted by another user from the fields the row carries,
 * falling back to less specific names when they are absent or empty.
 */
#include "main/register/gone_item_text.h"

#include "platform/schema_names.h"

#include <string_view>

namespace tavelon::assets {

namespace {

std::string textOf(const std::vector<std::pair<std::string, std::string>>& row,
                   std::string_view field) {
    for (const auto& [name, text] : row)
        if (name == field)
            return text;
    return {};
}

} // namespace

std::string goneItemText(const std::vector<std::pair<std::string, std::string>>& row) {
    std::string name = textOf(row, schema::colInventoryNumber);
    const std::string title = textOf(row, schema::colItemName);
    // "12" and "Biurko" give "12 Biurko"; without an inventory number there is no leading space.
    if (!title.empty())
        name += (name.empty() ? "" : " ") + title;
    if (name.empty()) {
        // Used only when both are empty: id 57 gives "nr 57".
        const std::string id = textOf(row, schema::colItemId);
        if (!id.empty())
            name = "nr " + id;
    }
    const std::string after = "; kursor stoi teraz na sąsiednim wierszu.";
    if (name.empty())
        return "Inny użytkownik usunął środek, na którym stał kursor" + after;
    return "Inny użytkownik usunął środek „" + name + "”" + after;
}

} // namespace tavelon::assets
