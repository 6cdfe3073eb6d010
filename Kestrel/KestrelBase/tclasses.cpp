/*
 * Keeps a collection's list and its items' back pointers in step, and copies objects by letting
 * either side do the work. An item enters the list in its constructor and leaves it in its
 * destructor, so the list holds plain pointers to living items. Assign falls back to AssignTo on
 * the source, whose base version throws.
 */
#include "tclasses.h"

#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelBase/texception.h"

#include <algorithm>
#include <typeinfo>

namespace tavelon::kestrel {

void TPersistent::Assign(const TPersistent& source) {
    source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& destination) const {
    throw EConvertError("Cannot assign a " + className(typeid(*this)) + " to a " +
                        className(typeid(destination)));
}

TCollectionItem::TCollectionItem(TCollection* collection)
    : collection_(collection) {
    if (collection_)
        collection_->items_.push_back(this);
}

TCollectionItem::~TCollectionItem() {
    if (collection_) {
        auto& items = collection_->items_;
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
    }
}

int TCollectionItem::Index() const {
    if (!collection_)
        return -1;
    const auto& items = collection_->items_;
    const auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::setIndex(int index) {
    const int current = Index();
    if (current < 0 || index == current)
        return;
    auto& items = collection_->items_;
    // After the erase below the list is one shorter, so size - 1 is the last valid insert
    // position. Moving A to 2 in A B C D leaves B C D, then gives B C A D.
    index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, this);
}

std::string TCollectionItem::GetDisplayName() const {
    return className(typeid(*this));
}

void TCollectionItem::SetDisplayName(const std::string&) {}

TCollection::TCollection(ItemFactory factory)
    : factory_(factory) {}

TCollection::~TCollection() {
    Clear();
}

void TCollection::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TCollection*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Without this check Clear would delete the very items about to be copied.
    if (other == this)
        return;
    Clear();
    for (TCollectionItem* item : other->items_)
        Add()->Assign(*item);
}

void TCollection::Clear() {
    while (!items_.empty()) {
        TCollectionItem* item = items_.back();
        items_.pop_back();
        // With the pointer cleared, the item's destructor leaves the list alone.
        item->collection_ = nullptr;
        delete item;
    }
}

} // namespace tavelon::kestrel
