/*
 * Checks an in-memory dataset whose field definitions are set before Open, whose records survive
 * Close until Clear, and which can copy another dataset's definitions and records. Each fixture
 * starts with Id and Text fields, opened and empty. AddRow appends and posts one row, so the
 * dataset must be open and not in the middle of another change when it is called.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/Errors.h"
#include "data/MemDataset.h"

namespace {

// Append, then Post, leaves the dataset in browse state on the new row. The Text value is passed
// on with no length check here.
void AddRow(TMemDataset& ds, int id, const std::string& text) {
    ds.Append();
    ds.FieldByName("Id").SetAsInteger(id);
    ds.FieldByName("Text").SetAsString(text);
    ds.Post();
}

class MemDatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The 255 given for Text is carried into copies: CopyFrom is checked to keep it as the
        // field's Size.
        ds.SetDefinitions({{"Id", ftInteger}, {"Text", ftString, 255}});
        ds.Open();
    }
    TMemDataset ds;
};

TEST_F(MemDatasetTest, RecordsOutliveCloseUntilCleared) {
    EXPECT_EQ(ds.RecordCount(), 0);
    AddRow(ds, 1, "one");
    // A 1000-character text goes into a field declared as 255, and all 1000 characters are read
    // back after Close and Open.
    AddRow(ds, 2, std::string(1000, 'x'));  // the size is informational: nothing is cut
    ds.Close();
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.Last();
    EXPECT_EQ(ds.FieldByName("text").AsString().size(), 1000u);

    // Unlike Close, Clear also drops the definitions and leaves the dataset inactive, so a later
    // Open has no fields at all.
    ds.Clear();
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ds.Definitions().empty());
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(MemDatasetTest, RefreshPostsAndKeepsRecordsAndPosition) {
    AddRow(ds, 1, "one");
    AddRow(ds, 2, "two");
    TField* text = &ds.FieldByName("Text");
    ds.First();
    ds.Edit();
    text->SetAsString("uno");
    // The pending edit is posted, not dropped: the state is browse again and the same field object
    // still reads "uno" on record 1.
    ds.Refresh();
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(text->AsString(), "uno");  // the same field object still reads the record
    EXPECT_EQ(ds.RecordCount(), 2);
}

TEST_F(MemDatasetTest, CopyFromTakesDefinitionsAndRecordsAndStaysOpen) {
    AddRow(ds, 1, "one");
    AddRow(ds, 2, "two");
    TMemDataset copy;
    // The copy's own definition "Other" is replaced by the source's two fields, not added to them.
    copy.SetDefinitions({{"Other", ftFloat}});
    copy.Open();
    copy.CopyFrom(ds);
    EXPECT_TRUE(copy.Active());
    ASSERT_EQ(copy.FieldCount(), 2);
    EXPECT_EQ(copy.Fields(1).Size(), 255);
    ASSERT_EQ(copy.RecordCount(), 2);
    copy.Last();
    EXPECT_EQ(copy.FieldByName("Text").AsString(), "two");

    copy.Edit();
    copy.FieldByName("Text").SetAsString("changed");
    copy.Post();
    ds.Last();
    EXPECT_EQ(ds.FieldByName("Text").AsString(), "two");  // an independent copy

    // A closed source still gives up both records, because its records outlive Close.
    ds.Close();
    TMemDataset fromClosed;
    fromClosed.CopyFrom(ds);
    EXPECT_EQ(fromClosed.RecordCount(), 2);
}

}  // namespace
