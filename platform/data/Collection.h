#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/Errors.h"

class TCollection;

// An item of an owning collection: made by the collection's Add, freed with it.
class TCollectionItem {
public:
    explicit TCollectionItem(TCollection* collection) : collection_(collection) {}
    virtual ~TCollectionItem() = default;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TCollection* Collection() const { return collection_; }
    int Index() const;
    // Copies from another item; raises EAssignError for an incompatible source.
    virtual void Assign(const TCollectionItem* source);
    // The name of the item's own class ("TQdFieldInfo"), for messages.
    virtual std::string ClassName() const;
    virtual std::string DisplayName() const { return ClassName(); }

private:
    TCollection* collection_;
};

// An ordered owning list of items of one class; Add makes the item through a factory so
// that derived collections make their own item class.
class TCollection {
public:
    explicit TCollection(void* owner = nullptr) : owner_(owner) {}
    virtual ~TCollection() = default;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    void* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem& GetItem(int index) const;  // EListError outside the list
    TCollectionItem& AddItem();
    void Clear() { items_.clear(); }
    void Delete(int index);
    // Frees `item` and removes it from this collection.
    void Remove(TCollectionItem* item);
    int IndexOf(const TCollectionItem* item) const;
    // Clears, then adds a new item per source item and assigns the source item to it.
    virtual void Assign(const TCollection& source);

protected:
    virtual std::unique_ptr<TCollectionItem> CreateItem() = 0;

private:
    void* owner_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// A typed collection of `Item` (which must be constructible from TCollection*).
template <typename Item>
class TOwnedCollection : public TCollection {
public:
    using TCollection::TCollection;
    Item& Add() { return static_cast<Item&>(AddItem()); }
    Item& Items(int index) const { return static_cast<Item&>(GetItem(index)); }
    Item& operator[](int index) const { return Items(index); }

protected:
    std::unique_ptr<TCollectionItem> CreateItem() override { return std::make_unique<Item>(this); }
};
