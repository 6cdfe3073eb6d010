#pragma once

// Named collection items: a display name and an alias, found by alias first, then by name.

#include "Kestrel/KestrelBase/tclasses.h"

#include <string>

namespace tavelon::kestrel {

class TASCollectionItem : public TCollectionItem {
public:
    explicit TASCollectionItem(TCollection* collection);

    // Names from another TASCollectionItem; any other source raises EConvertError.
    void Assign(const TPersistent& source) override;

    const std::string& alias() const { return alias_; }
    void setAlias(const std::string& alias) { alias_ = alias; }

protected:
    // The display name as stored, also when it is empty.
    std::string GetDisplayName() const override { return displayName_; }
    void SetDisplayName(const std::string& name) override { displayName_ = name; }

private:
    std::string displayName_;
    std::string alias_;
};

// The framework's typed collection of items of class T, owned by owner.
template <class T>
class TtASCollection : public TOwnedCollection {
public:
    explicit TtASCollection(TPersistent* owner)
        : TOwnedCollection(owner, [](TCollection* c) -> TCollectionItem* { return new T(c); }) {}

    T* Add() { return static_cast<T*>(TOwnedCollection::Add()); }
    T* Items(int index) const { return static_cast<T*>(TOwnedCollection::Items(index)); }
};

namespace detail {
void logSearch(const std::string& text, bool inAliases);
void logFound(const std::string* itemName);
void logNotFound();
} // namespace detail

// The first item whose alias is the text, else the first whose display name is; null when
// none is. Exact, case-sensitive comparisons; every step is logged.
template <class T>
T* findByAlias(const TtASCollection<T>& collection, const std::string& text) {
    detail::logSearch(text, true);
    for (int i = 0; i < collection.Count(); ++i) {
        T* item = collection.Items(i);
        if (item->alias() == text) {
            const std::string name = item->DisplayName();
            detail::logFound(&name);
            return item;
        }
    }
    detail::logSearch(text, false);
    for (int i = 0; i < collection.Count(); ++i) {
        T* item = collection.Items(i);
        if (item->DisplayName() == text) {
            detail::logFound(nullptr);
            return item;
        }
    }
    detail::logNotFound();
    return nullptr;
}

} // namespace tavelon::kestrel
