/*
 * Copies an item's two names and writes the log lines for the steps of findByAlias.
 */
#include "ASCollection.h"

#include "Kestrel/KestrelBase/idebuglevel.h"

namespace tavelon::kestrel {

TASCollectionItem::TASCollectionItem(TCollection* collection)
    : TCollectionItem(collection) {}

void TASCollectionItem::Assign(const TPersistent& source) {
    // The cast also accepts derived items, so a TUserButton, which has no Assign of its own,
    // passes on its names but not its picture, hint or handler.
    if (const auto* other = dynamic_cast<const TASCollectionItem*>(&source)) {
        displayName_ = other->displayName_;
        alias_ = other->alias_;
        return;
    }
    TCollectionItem::Assign(source);
}

namespace detail {

void logSearch(const std::string& text, bool inAliases) {
    KESTREL_LOG_ITEM("searching for collection item " + text + (inAliases ? " in aliases" : ""));
}

void logFound(const std::string* itemName) {
    KESTREL_LOG_ITEM(itemName ? "found. item name: " + *itemName : std::string("found."));
}

void logNotFound() {
    KESTREL_LOG_ITEM("item not found");
}

} // namespace detail

} // namespace tavelon::kestrel
