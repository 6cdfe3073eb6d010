#pragma once

// The class library's assignable objects and collections: items that belong to a collection,
// which deletes them with itself, and leave it when they are deleted first.

#include "Kestrel/KestrelBase/tobject.h"

#include <string>
#include <vector>

namespace tavelon::kestrel {

class TPersistent : public TObject {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;

    // Copies what this class knows of the source. This base asks the source to copy itself
    // here, and the source's base refuses with EConvertError ("Cannot assign a X to a Y").
    virtual void Assign(const TPersistent& source);

protected:
    virtual void AssignTo(TPersistent& destination) const;
};

class TCollection;

class TCollectionItem : public TPersistent {
public:
    // Joins the collection, when given, at its end.
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;

    TCollection* Collection() const { return collection_; }
    // Position in the collection, -1 outside one.
    int Index() const;
    // Moves the item to that position; the items between shift by one.
    void setIndex(int index);

    std::string DisplayName() const { return GetDisplayName(); }
    void setDisplayName(const std::string& name) { SetDisplayName(name); }

protected:
    // This base names the item by its class.
    virtual std::string GetDisplayName() const;
    virtual void SetDisplayName(const std::string& name);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
};

class TCollection : public TPersistent {
public:
    // Makes one item of the collection's class, joined to the collection.
    using ItemFactory = TCollectionItem* (*)(TCollection* collection);

    explicit TCollection(ItemFactory factory);
    ~TCollection() override;

    // From another collection: cleared, then one new item per item of the source, each
    // assigned from it (so the source's items must be assignable to this collection's class).
    void Assign(const TPersistent& source) override;

    TCollectionItem* Add() { return factory_(this); }
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const { return items_.at(index); }
    // Deletes every item, the last first.
    void Clear();

private:
    friend class TCollectionItem;
    ItemFactory factory_;
    std::vector<TCollectionItem*> items_;
};

class TOwnedCollection : public TCollection {
public:
    TOwnedCollection(TPersistent* owner, ItemFactory factory)
        : TCollection(factory)
        , owner_(owner) {}

    TPersistent* Owner() const { return owner_; }

private:
    TPersistent* owner_;
};

} // namespace tavelon::kestrel
