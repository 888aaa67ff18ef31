/*
 * Tests an owned collection: adding items, their index and owning collection, removing and
 * deleting, copying one collection into another item by item, and assigning between item classes.
 * Column overrides Assign to copy its name from another Column and hands any other source to the
 * base class. The third test expects that base call to raise EAssignError naming both classes.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/Collection.h"

namespace {

class Column : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    std::string name;
    void Assign(const TCollectionItem* source) override {
        if (auto* column = dynamic_cast<const Column*>(source)) {
            name = column->name;
            return;
        }
        TCollectionItem::Assign(source);
    }
};

class Trigger : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
};

using Columns = TOwnedCollection<Column>;

TEST(Collection, AddIndexRemoveAndDelete) {
    Columns columns;
    columns.Add().name = "a";
    Column& b = columns.Add();
    b.name = "b";
    columns.Add().name = "c";
    // Index is the item's current position. After b is removed, "c" moves from 2 to 1, so its
    // Index follows it.
    EXPECT_EQ(b.Index(), 1);
    EXPECT_EQ(b.Collection(), &columns);
    columns.Remove(&b);
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns[1].name, "c");
    EXPECT_EQ(columns[1].Index(), 1);
    columns.Delete(0);
    EXPECT_EQ(columns[0].name, "c");
    // After one Remove and one Delete only one item is left, so index 1 is out of range.
    EXPECT_THROW(columns.Items(1), EListError);
}

TEST(Collection, AssignReplacesContentsItemByItem) {
    Columns source, target;
    source.Add().name = "x";
    source.Add().name = "y";
    target.Add().name = "old";
    target.Assign(source);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target[0].name, "x");
    EXPECT_EQ(target[1].name, "y");
    EXPECT_NE(&target[0], &source[0]);
    // Assigning a collection to itself must keep both items rather than clear them first.
    target.Assign(target);
    EXPECT_EQ(target.Count(), 2);
}

TEST(Collection, AssignFromAnotherClassNamesBoth) {
    TOwnedCollection<Trigger> triggers;
    Columns columns;
    try {
        // The dynamic_cast to Column fails for a Trigger, so the base Assign raises the error.
        columns.Add().Assign(&triggers.Add());
        FAIL();
    } catch (const EAssignError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a Trigger to a Column");
    }
    EXPECT_EQ(triggers[0].DisplayName(), "Trigger");
}

}  // namespace
