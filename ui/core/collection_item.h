#pragma once

#include <wx/string.h>

#include <vector>

namespace tavelon::ui {

// A named item: a display name and a second name, the alias. Items are held by value and
// destroyed through their own class, so the class has no virtual destructor.
class CollectionItem {
public:
    CollectionItem() = default;
    CollectionItem(wxString displayName, const wxString& alias);
    CollectionItem(const CollectionItem&) = default;
    CollectionItem& operator=(const CollectionItem&) = default;

    virtual wxString displayName() const;
    virtual void setDisplayName(const wxString& name);

    const wxString& alias() const { return alias_; }
    void setAlias(const wxString& alias) { alias_ = alias; }

private:
    wxString displayName_;
    wxString alias_;
};

// The item whose alias equals the text, else the first whose display name does, else null.
// Comparison is exact and case-sensitive. The pointer is valid until the vector changes.
template <class Item>
Item* findByAlias(std::vector<Item>& items, const wxString& text) {
    for (auto& item : items)
        if (item.alias() == text)
            return &item;
    for (auto& item : items)
        if (item.displayName() == text)
            return &item;
    return nullptr;
}

template <class Item>
const Item* findByAlias(const std::vector<Item>& items, const wxString& text) {
    return findByAlias(const_cast<std::vector<Item>&>(items), text);
}

} // namespace tavelon::ui
