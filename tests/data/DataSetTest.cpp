#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/DataSet.h"
#include "data/Errors.h"

namespace {

// A dataset as an engine makes one: fields and rows come from DoOpen; the post hook
// refuses a row whose Name is "refused", as a server constraint would.
class RowsDataSet : public TDataSet {
public:
    std::vector<std::vector<TVariant>> rows;
    int opens = 0;
    using TDataSet::SetKeepsPostedInserts;
    bool failOpen = false;
    std::vector<std::string> hooks;
    std::vector<std::vector<bool>> assignedAtPost;  // which fields each posted change set

protected:
    void DoOpen() override {
        ++opens;
        SetFieldDefs({{"Id", ftInteger}, {"Name", ftString, 20}, {"Photo", ftBlob}});
        for (const auto& row : rows) AppendRecord(row);
        if (failOpen) throw std::runtime_error("connection lost");
    }
    void DoPostInsert(const std::vector<TVariant>& record) override { Check("insert", record); }
    void DoPostEdit(int index, const std::vector<TVariant>& record) override { Check("edit", record); }
    void DoDelete(int index) override { hooks.push_back("delete " + std::to_string(index)); }

private:
    void Check(const std::string& what, const std::vector<TVariant>& record) {
        if (record[1] == TVariant("refused")) throw EDatabaseError("violates check constraint");
        std::vector<bool> assigned;
        for (int i = 0; i < FieldCount(); ++i) assigned.push_back(FieldAssigned(i));
        assignedAtPost.push_back(assigned);
        hooks.push_back(what + " " + record[1].ToString());
    }
};

std::vector<TVariant> Row(int id, const char* name) { return {TVariant(id), TVariant(name), TVariant()}; }

std::vector<std::string> Names(TDataSet& ds) {
    std::vector<std::string> names;
    for (ds.First(); !ds.Eof(); ds.Next()) names.push_back(ds.FieldByName("Name").AsString());
    return names;
}

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ds.rows = {Row(1, "a"), Row(2, "b"), Row(3, "c")};
        ds.Open();
    }
    RowsDataSet ds;
};

TEST(DataSetCursor, EmptyDatasetIsAtBothEnds) {
    RowsDataSet ds;
    ds.Open();
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.FieldByName("Name").IsNull());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST_F(DataSetTest, WalksEveryRecordAndMovesByRecNo) {
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ds.RecNo(), 3);

    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);

    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("Id").AsInteger(), 3);

    ds.SetRecNo(2);
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("name").AsString(), "b");
    ds.SetRecNo(99);
    EXPECT_EQ(ds.RecNo(), 3);
    ds.SetRecNo(0);
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(DataSetTest, ReadRecordLeavesTheCursorAndAPendingChangeAlone) {
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName("Name").SetAsString("changed");
    std::vector<TVariant> values;
    ds.ReadRecord(2, values);
    EXPECT_EQ(values, Row(3, "c"));
    ds.ReadRecord(1, values);
    EXPECT_EQ(values, Row(2, "b")) << "the stored record, not the pending edit";
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "changed");
    EXPECT_THROW(ds.ReadRecord(3, values), EListError);
    EXPECT_THROW(ds.ReadRecord(-1, values), EListError);
}

TEST_F(DataSetTest, OpenTwiceFetchesOnceAndCloseClearsFieldsAndRecords) {
    ds.Open();
    EXPECT_EQ(ds.opens, 1);
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_THROW(ds.Next(), EDatabaseError);
    ds.Open();
    EXPECT_EQ(ds.opens, 2);
    EXPECT_EQ(ds.RecordCount(), 3);
}

TEST(DataSetOpen, FailedOpenLeavesTheDatasetClosedAndEmpty) {
    RowsDataSet ds;
    ds.rows = {Row(1, "a")};
    ds.failOpen = true;
    EXPECT_THROW(ds.Open(), std::runtime_error);
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(DataSetTest, FieldLookupIgnoresCase) {
    EXPECT_EQ(ds.FindField("NAME"), &ds.Fields(1));
    EXPECT_EQ(ds.FindField("Nope"), nullptr);
    try {
        ds.FieldByName("Nope");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field not found: Nope");
    }
    EXPECT_THROW(ds.Fields(3), EListError);
}

// A join's columns may share a name in different letter cases; a name is found in any
// case, and always as its first field, in whatever order the names are asked for.
class JoinedDataSet : public TDataSet {
protected:
    void DoOpen() override {
        SetFieldDefs({{"ID", ftInteger},
                      {"name", ftString, 10},
                      {"id", ftInteger},
                      {"Name_2", ftString, 10},
                      {"Sum[@]", ftFloat}});
    }
};

TEST(DataSetFields, ANameIsFoundInAnyCaseAsItsFirstField) {
    JoinedDataSet ds;
    ds.Open();
    const struct {
        const char* name;
        int index;  // -1: no such field
    } cases[] = {{"ID", 0},     {"name", 1},   {"id", 0},     {"iD", 0},      {"NAME", 1},
                 {"name_2", 3}, {"NAME_2", 3}, {"id", 0},     {"name_", -1},  {"nam", -1},
                 {"", -1},      {"ID ", -1},   {"SUM[@]", 4}, {"sum{`}", -1}, {"sum[`]", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ds.FindField(c.name), c.index < 0 ? nullptr : &ds.Fields(c.index)) << '"' << c.name << '"';
    try {
        ds.FieldByName("Name_3");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field not found: Name_3");
    }
}

TEST_F(DataSetTest, AFieldKeepsItsOwnCopyOfWhatItWasGiven) {
    const std::string bytes("a\0b", 3);
    ds.Insert();
    TVariant photo(TBytes{bytes});
    ds.FieldByName("Photo").SetValue(photo);  // kept by the caller: copied
    EXPECT_EQ(photo, TVariant(TBytes{bytes}));
    TVariant name("moved");
    ds.FieldByName("Name").SetValue(std::move(name));
    name = TVariant("reused");  // the caller's variable goes on alone
    TVariant id("12");
    ds.FieldByName("Id").SetValue(std::move(id));  // not the field's form: converted
    ds.Post();
    EXPECT_EQ(ds.FieldByName("Photo").Value(), TVariant(TBytes{bytes}));
    EXPECT_EQ(ds.FieldByName("Name").Value(), TVariant("moved"));
    EXPECT_EQ(ds.FieldByName("Id").Value(), TVariant(12));
}

TEST_F(DataSetTest, InsertAppendEditDeleteWithHooksAndEvents) {
    std::vector<std::string> events;
    ds.AfterPost = [&](TDataSet& d) { events.push_back("post " + d.FieldByName("Name").AsString()); };
    ds.AfterDelete = [&](TDataSet&) { events.push_back("delete"); };

    ds.SetRecNo(2);
    ds.Insert();  // goes before the current record
    ds.FieldByName("Id").SetAsString("10");
    ds.FieldByName("Name").SetAsString("ins");
    ds.FieldByName("Photo").Clear();  // set to NULL on purpose: still given a value
    EXPECT_EQ(ds.RecordCount(), 3);   // not stored until posted
    ds.Post();
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("Id").Value(), TVariant(10));  // converted to the field's type

    ds.Append();
    ds.FieldByName("Name").SetAsString("app");
    ds.First();  // moving posts the pending record
    ds.Edit();
    ds.FieldByName("Name").SetAsString("A");
    ds.Post();
    ds.Edit();
    ds.FieldByName("Name").SetAsString("discarded");
    ds.Cancel();
    ds.Insert();  // untouched: moving away drops it
    ds.Next();
    ds.Delete();
    ds.Insert();
    ds.FieldByName("Name").SetAsString("never posted");
    ds.Delete();  // drops only the new record
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"A", "b", "c", "app"}));
    EXPECT_EQ(ds.hooks, (std::vector<std::string>{"insert ins", "insert app", "edit A", "delete 1"}));
    EXPECT_EQ(events, (std::vector<std::string>{"post ins", "post app", "post A", "delete"}));
    using Assigned = std::vector<bool>;
    EXPECT_EQ(ds.assignedAtPost,
              (std::vector<Assigned>{{true, true, true}, {false, true, false}, {false, true, false}}));
}

// A copy's destination forgets each posted row at the next insert, so that its memory does
// not grow with the copy, while the row just posted can still be read.
TEST_F(DataSetTest, PostedInsertsCanBeForgottenAtTheNextInsert) {
    ds.SetKeepsPostedInserts(false);
    for (const char* name : {"d", "e", "f"}) {
        ds.Insert();
        ds.FieldByName("Name").SetAsString(name);
        ds.Post();
        EXPECT_EQ(ds.FieldByName("Name").AsString(), name);
        EXPECT_EQ(ds.RecordCount(), 4);
    }
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"f", "a", "b", "c"}));

    // Until then it is a record like any other: read by its index, deleted.
    ds.Insert();
    ds.FieldByName("Name").SetAsString("x");
    ds.Post();
    std::vector<TVariant> values;
    ds.ReadRecord(ds.RecNo() - 1, values);
    EXPECT_EQ(values[static_cast<size_t>(ds.FieldByName("Name").Index())], TVariant("x"));
    ds.Delete();
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"f", "a", "b", "c"}));

    // Moving to another record keeps the one posted last; so does a refused insert.
    ds.Insert();
    ds.FieldByName("Name").SetAsString("g");
    ds.Post();
    ds.Last();
    ds.Insert();
    ds.FieldByName("Name").SetAsString("refused");
    EXPECT_THROW(ds.Post(), EDatabaseError);
    ds.Cancel();
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"f", "a", "b", "g", "c"}));

    ds.SetKeepsPostedInserts(true);
    ds.Append();
    ds.FieldByName("Name").SetAsString("h");
    ds.Post();
    ds.Append();
    ds.FieldByName("Name").SetAsString("i");
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 7);
}

// A dataset that sends each posted row on and takes its values instead of copying them,
// as a copy's destination does, handing back the buffers of a row taken before.
class TakingDataSet : public RowsDataSet {
public:
    std::vector<std::vector<TVariant>> taken;

protected:
    bool DoTakePostedInsert(std::vector<TVariant>& record) override {
        std::vector<TVariant> spare = taken.empty() ? std::vector<TVariant>(3) : taken.back();
        taken.push_back(std::move(record));
        record = std::move(spare);
        return true;
    }
};

// The taken row is nowhere in the dataset afterwards, the cursor stays on a record that
// is there, the buffers handed back never show through in the next row, and a dataset
// that keeps its posted rows is never asked to give them away.
TEST(DataSetTakenInserts, ATakenRowLeavesTheRecordsAsTheyWere) {
    TakingDataSet ds;
    ds.rows = {Row(1, "a"), Row(2, "b")};
    ds.Open();
    ds.SetKeepsPostedInserts(false);
    ds.Last();
    for (int id : {7, 8}) {
        ds.Insert();
        EXPECT_TRUE(ds.FieldByName("Name").IsNull());
        ds.FieldByName("Id").SetAsInteger(id);
        ds.FieldByName("Name").SetAsString("new");
        ds.Post();
        EXPECT_EQ(ds.RecordCount(), 2);
        EXPECT_EQ(ds.FieldByName("Name").AsString(), "b");
    }
    ds.Insert();
    ds.FieldByName("Name").SetAsString("third");
    ds.Post();
    ASSERT_EQ(ds.taken.size(), 3u);
    EXPECT_EQ(ds.taken[1], (std::vector<TVariant>{TVariant(8), TVariant("new"), TVariant()}));
    EXPECT_EQ(ds.taken[2], (std::vector<TVariant>{TVariant(), TVariant("third"), TVariant()}));
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"a", "b"}));

    TakingDataSet empty;
    empty.Open();
    empty.SetKeepsPostedInserts(false);
    empty.Insert();
    empty.FieldByName("Name").SetAsString("only");
    empty.Post();
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.RecordCount(), 0);

    empty.SetKeepsPostedInserts(true);
    empty.Insert();
    empty.FieldByName("Name").SetAsString("kept");
    empty.Post();
    EXPECT_EQ(empty.taken.size(), 1u);
    EXPECT_EQ(Names(empty), (std::vector<std::string>{"kept"}));
}

// An insert reuses the space of the values posted before it: none of them may show
// through in a field the new row leaves alone, neither read nor posted.
TEST_F(DataSetTest, AnInsertShowsNoValueOfTheRowPostedBefore) {
    ds.SetKeepsPostedInserts(false);
    ds.Insert();
    ds.FieldByName("Id").SetAsInteger(7);
    ds.FieldByName("Name").SetAsString("first");
    ds.FieldByName("Photo").LoadFromBytes("jpeg");
    ds.Post();
    ds.Insert();
    for (int i = 0; i < ds.FieldCount(); ++i) EXPECT_TRUE(ds.Fields(i).IsNull()) << i;
    ds.FieldByName("Name").SetAsString("second");
    ds.Post();
    EXPECT_TRUE(ds.FieldByName("Id").IsNull());
    EXPECT_TRUE(ds.FieldByName("Photo").IsNull());
    ds.Next();
    ds.Prior();  // read back from the stored record
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "second");
    EXPECT_TRUE(ds.FieldByName("Id").IsNull());
    EXPECT_TRUE(ds.FieldByName("Photo").IsNull());
    ds.Edit();  // an edit starts from the record's own values
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "second");
    ds.Cancel();
}

TEST_F(DataSetTest, RefusedPostKeepsTheRowForTheCaller) {
    int posted = 0;
    ds.AfterPost = [&](TDataSet&) { ++posted; };
    ds.Insert();
    ds.FieldByName("Id").SetAsInteger(9);
    ds.FieldByName("Name").SetAsString("refused");
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    EXPECT_EQ(ds.FieldByName("Id").AsString(), "9");
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "refused");
    EXPECT_EQ(posted, 0);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);

    ds.Edit();
    ds.FieldByName("Name").SetAsString("refused");
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "refused");
    ds.Close();  // drops the change
    ds.Open();
    EXPECT_EQ(Names(ds), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DataSetTest, FieldValuesAndTheirErrors) {
    TField& id = ds.FieldByName("Id");
    try {
        id.SetAsInteger(5);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Dataset not in edit or insert mode");
    }

    ds.Edit();
    EXPECT_THROW(id.SetAsString("five"), EConvertError);
    EXPECT_THROW(id.SetAsInteger(int64_t{1} << 40), EConvertError);  // beyond ftInteger
    id.Clear();
    EXPECT_TRUE(id.IsNull());
    EXPECT_EQ(id.AsString(), "");
    EXPECT_EQ(id.AsInteger(), 0);

    TField& photo = ds.FieldByName("Photo");
    EXPECT_TRUE(photo.IsBlob());
    const std::string bytes("\x89PNG\0\r\n", 7);
    photo.LoadFromBytes(bytes);
    EXPECT_EQ(photo.Value().Type(), TVarType::Bytes);
    EXPECT_EQ(photo.SaveToBytes(), bytes);
}

TEST(DataSetFieldRead, LargeValuesAreRefusedNotCut) {
    class Wide : public TDataSet {
    protected:
        void DoOpen() override {
            SetFieldDefs({{"Big", ftLargeint}, {"Fixed", ftInteger, 0, 0, 0, false, true}});
            AppendRecord({TVariant(int64_t{1} << 40), TVariant(1)});
        }
    } ds;
    ds.Open();
    EXPECT_EQ(ds.Fields(0).AsLargeInt(), int64_t{1} << 40);
    EXPECT_THROW(ds.Fields(0).AsInteger(), EConvertError);
    ds.Edit();
    EXPECT_THROW(ds.Fields(1).SetAsInteger(2), EDatabaseError);  // read-only
}

// A column that keeps ten-thousandths of a second refuses a finer time rather than let
// the server cut it; the time it can hold, and times of other columns, are taken.
TEST(DataSetFieldWrite, TimesFinerThanTheColumnKeepsAreRefused) {
    class Stamps : public TDataSet {
    protected:
        void DoOpen() override {
            TFieldDef coarse{"Coarse", ftDateTime};
            coarse.fractionDigits = 4;
            TFieldDef clock{"Clock", ftTime};
            clock.fractionDigits = 0;
            SetFieldDefs({coarse, clock, {"Fine", ftDateTime}});
        }
        void DoPostInsert(const std::vector<TVariant>&) override {}
    } ds;
    ds.Open();
    ds.Insert();
    const TDateTime micro{{2024, 2, 29}, {13, 45, 7, 123456}};
    try {
        ds.Fields(0).SetValue(micro);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Invalid value for field \"Coarse\": 2024-02-29 13:45:07.123456 has more digits of a "
                               "second than the column keeps (4)");
    }
    EXPECT_THROW(ds.Fields(0).SetAsString("2024-02-29 13:45:07.12341"), EConvertError);
    EXPECT_THROW(ds.Fields(1).SetValue(TTime{23, 59, 59, 500000}), EConvertError);
    ds.Fields(0).SetValue(TDateTime{{2024, 2, 29}, {13, 45, 7, 123400}});
    ds.Fields(1).SetValue(TTime{23, 59, 59, 0});
    ds.Fields(2).SetValue(micro);
    EXPECT_EQ(ds.Fields(0).AsString(), "2024-02-29 13:45:07.1234");
    EXPECT_EQ(ds.Fields(2).Value(), TVariant(micro));
}

TEST(DataSetName, MustBeAValidIdentifier) {
    RowsDataSet ds;
    ds.SetName("Customers_2Data");
    ds.SetName("");
    EXPECT_EQ(ds.Name(), "");
    try {
        ds.SetName("1xData");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "\"1xData\" is not a valid component name");
    }
    EXPECT_THROW(ds.SetName("Order DetailsData"), EDatabaseError);
}

}  // namespace
