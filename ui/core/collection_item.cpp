/*
 * The display name goes through virtual functions, so findByAlias sees a derived class's override
 * when its item type is that class; alias access is not virtual.
 */
#include "ui/core/collection_item.h"

#include <utility>

namespace tavelon::ui {

CollectionItem::CollectionItem(wxString displayName, const wxString& alias)
    : displayName_(std::move(displayName))
    , alias_(alias) {}

wxString CollectionItem::displayName() const {
    return displayName_;
}

void CollectionItem::setDisplayName(const wxString& name) {
    displayName_ = name;
}

} // namespace tavelon::ui
