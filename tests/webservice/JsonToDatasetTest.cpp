/*
 * Tests the conversion of a service reply into an in-memory dataset. A reply that is neither a
 * JSON array nor an object becomes one "Result" string field holding the raw text; an array of
 * plain values becomes one "Default" field; an object becomes one row; an array of objects gives a
 * row per object, with field types drawn from every row. Helpers render fields as "name:type" and
 * records as text so each case compares with one equality. Malformed replies and rows whose
 * members disagree must raise EDatabaseError naming the problem.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QdHttp.h"
#include "data/MemDataset.h"

namespace {

// "name:type" per field, in order.
std::vector<std::string> Fields(const TMemDataset& dataset) {
    std::vector<std::string> fields;
    for (int i = 0; i < dataset.FieldCount(); ++i)
        fields.push_back(dataset.Fields(i).FieldName() + ":" + FieldTypeName(dataset.Fields(i).DataType()));
    return fields;
}

// Every record's values as text, "<null>" for NULL.
std::vector<std::vector<std::string>> Records(TMemDataset& dataset) {
    std::vector<std::vector<std::string>> records;
    // First, Eof and Next visit every record in order, leaving the cursor past the end.
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        std::vector<std::string> values;
        for (int i = 0; i < dataset.FieldCount(); ++i)
            values.push_back(dataset.Fields(i).IsNull() ? "<null>" : dataset.Fields(i).AsString());
        records.push_back(values);
    }
    return records;
}

struct ShapeCase {
    const char* name;
    std::string reply;
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> records;
};

class ReplyShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ReplyShapes, GiveTheirFieldsAndRecords) {
    const ShapeCase& c = GetParam();
    const auto dataset = TQdHttpUtils::JsonToDataset(c.reply);
    EXPECT_EQ(Fields(*dataset), c.fields);
    EXPECT_EQ(Records(*dataset), c.records);
}

// The last lambda names each case after its name field. Highlights: an empty reply still gives one
// record; nulls among plain values are dropped, 6 values giving 5 records; object members stay
// ftString with nested values kept as JSON text; all-whole columns become ftLargeint, mixed whole
// and fractional become ftFMTBcd, and any string makes a column text; member order may vary
// between rows; blank names become FieldN by position.
INSTANTIATE_TEST_SUITE_P(
    JsonToDataset, ReplyShapes,
    ::testing::Values(
        ShapeCase{"EmptyReply", "", {"Result:ftString"}, {{""}}},
        ShapeCase{"BlankReply", " \r\n", {"Result:ftString"}, {{" \r\n"}}},
        ShapeCase{"BareNumber", "42", {"Result:ftString"}, {{"42"}}},
        ShapeCase{"BareString", "\"done\"", {"Result:ftString"}, {{"\"done\""}}},
        ShapeCase{"Null", "null", {"Result:ftString"}, {{"null"}}},
        ShapeCase{"EmptyArray", "[]", {"Default:ftString"}, {}},
        ShapeCase{"PlainValues",
                  R"([7, null, 2.50, "Orders", "", true])",
                  {"Default:ftString"},
                  {{"7"}, {"2.50"}, {"Orders"}, {""}, {"true"}}},
        ShapeCase{"MessageObject",
                  R"({"message":"Command executed","rowsAffected":3,"detail":{"a":[1,"x"]},"none":null})",
                  {"message:ftString", "rowsAffected:ftString", "detail:ftString", "none:ftString"},
                  {{"Command executed", "3", R"({"a":[1,"x"]})", "<null>"}}},
        // Types come from every row: "three" in the third row makes the column text,
        // which a type read off the second row alone would have refused.
        ShapeCase{"TypesFromAllRows",
                  R"([{"id":1,"price":1.5,"qty":1,"flag":true,"note":null,"code":1},
                      {"id":7,"price":7,"qty":2,"flag":false,"note":"x","code":2},
                      {"id":9,"price":null,"qty":"three","flag":null,"note":null,"code":"c"}])",
                  {"id:ftLargeint", "price:ftFMTBcd", "qty:ftWideString", "flag:ftBoolean", "note:ftWideString",
                   "code:ftWideString"},
                  {{"1", "1.5", "1", "True", "<null>", "1"},
                   {"7", "7", "2", "False", "x", "2"},
                   {"9", "<null>", "three", "<null>", "<null>", "c"}}},
        ShapeCase{"SingleRowIsTypedLikeMany",
                  R"([{"id":5,"name":"Ann"}])",
                  {"id:ftLargeint", "name:ftWideString"},
                  {{"5", "Ann"}}},
        ShapeCase{"NestedAndEmptyMembers",
                  R"([{"a":{"b":[1,2.0,"q\"r"]},"e":"","n":null,"t":[]}])",
                  {"a:ftWideString", "e:ftWideString", "n:ftWideString", "t:ftWideString"},
                  {{R"({"b":[1,2.0,"q\"r"]})", "", "<null>", "[]"}}},
        ShapeCase{"MembersInAnotherOrder",
                  R"([{"a":1,"b":"x"},{"b":"y","a":2}])",
                  {"a:ftLargeint", "b:ftWideString"},
                  {{"1", "x"}, {"2", "y"}}},
        ShapeCase{"BlankMemberNames",
                  R"([{"":1," ":"x","c":true}])",
                  {"Field1:ftLargeint", "Field2:ftWideString", "c:ftBoolean"},
                  {{"1", "x", "True"}}},
        ShapeCase{"BlankMemberNameOfObject", R"({"a":"x","":"y"})", {"a:ftString", "Field2:ftString"}, {{"x", "y"}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// i spans exactly the 64-bit range and stays ftLargeint; d and big exceed it and become ftFMTBcd
// keeping every digit, with 1E-3 shown as 0.001.
TEST(JsonToDataset, KeepsEveryDigitOfNumbers) {
    const auto dataset = TQdHttpUtils::JsonToDataset(
        R"([{"d":12345678901234567890.123456789,"big":123456789012345678901234,"i":-9223372036854775808},
            {"d":-0.5,"big":1,"i":9223372036854775807},
            {"d":1E-3,"big":-2,"i":0}])");
    EXPECT_EQ(Fields(*dataset), (std::vector<std::string>{"d:ftFMTBcd", "big:ftFMTBcd", "i:ftLargeint"}));
    EXPECT_EQ(Records(*dataset),
              (std::vector<std::vector<std::string>>{
                  {"12345678901234567890.123456789", "123456789012345678901234", "-9223372036854775808"},
                  {"-0.5", "1", "9223372036854775807"},
                  {"0.001", "-2", "0"}}));
    dataset->First();
    EXPECT_EQ(dataset->Fields(0).Value().GetDecimal().text, "12345678901234567890.123456789");
    // 20 integer digits plus 9 fraction digits give a precision of 29 and a scale of 9.
    EXPECT_EQ(dataset->Fields(0).Precision(), 29);
    EXPECT_EQ(dataset->Fields(0).Scale(), 9);
    // big has no fraction in any row, so its scale is 0.
    EXPECT_EQ(dataset->Fields(1).Scale(), 0);
}

TEST(JsonToDataset, KeepsEveryCharacterOfLongTexts) {
    std::string longText;
    for (int i = 0; i < 400; ++i) longText += "\xC3\xA9-";  // "é-": 800 characters, 1200 bytes
    const auto rows = TQdHttpUtils::JsonToDataset(R"([{"t":"short"},{"t":")" + longText + R"("}])");
    rows->Last();
    EXPECT_EQ(rows->Fields(0).AsString(), longText);
    // Size counts characters, 800 rather than 1200 bytes, and follows the longest value in the
    // column.
    EXPECT_EQ(rows->Fields(0).Size(), 800);

    const auto shortRows = TQdHttpUtils::JsonToDataset(R"([{"t":"short"}])");
    // With only short values the width is 255.
    EXPECT_EQ(shortRows->Fields(0).Size(), 255);

    std::string huge(70000, 'x');
    const auto values = TQdHttpUtils::JsonToDataset("[\"" + huge + "\"]");
    // A plain-values array is sized the same way, here to 70000.
    EXPECT_EQ(values->Fields(0).AsString(), huge);
    EXPECT_EQ(values->Fields(0).Size(), 70000);
}

struct BadReply {
    const char* name;
    std::string reply;
    std::string expected;  // part of the message
};

class BadReplies : public ::testing::TestWithParam<BadReply> {};

TEST_P(BadReplies, FailTheConversion) {
    const BadReply& c = GetParam();
    try {
        TQdHttpUtils::JsonToDataset(c.reply);
        // FAIL ends the test at once if conversion succeeds; an exception of another type escapes
        // and fails the test too.
        FAIL() << "converted " << c.reply;
    } catch (const EDatabaseError& failure) {
        EXPECT_NE(std::string(failure.what()).find(c.expected), std::string::npos) << failure.what();
    }
}

// Rows are numbered from 1 in messages. Later rows are checked against the first row's members for
// missing, extra and repeated names; plain values may not nest arrays or objects; a number too
// small for any decimal field is refused.
INSTANTIATE_TEST_SUITE_P(
    JsonToDataset, BadReplies,
    ::testing::Values(BadReply{"InvalidJson", "[{\"a\":1}", "not valid JSON"},
                      BadReply{"TrailingText", "{} x", "not valid JSON"},
                      BadReply{"InvalidUtf8", "[\"\xC3\"]", "not valid JSON"},
                      BadReply{"RowNotAnObject", R"([{"a":1},2])", "row 2 is not an object"},
                      BadReply{"RowLacksMember", R"([{"a":1,"b":2},{"a":1}])", "lacks the member \"b\" in row 2"},
                      BadReply{"RowHasExtraMember", R"([{"a":1},{"a":1,"b":2}])", "member \"b\" in row 2"},
                      BadReply{"RowRepeatsMember", R"([{"a":1,"b":1},{"a":1,"a":2}])", "\"a\" twice in row 2"},
                      BadReply{"FirstRowRepeatsMember", R"([{"a":1,"a":2}])", "\"a\" twice"},
                      BadReply{"ValuesHoldArray", "[1,[2]]", "holds an array or an object"},
                      BadReply{"ValuesHoldObject", R"(["a",{"b":1}])", "holds an array or an object"},
                      BadReply{"NumberBeyondDecimals", R"([{"a":1.5},{"a":1e-5000}])", "no decimal field can hold"}),
    [](const ::testing::TestParamInfo<BadReply>& info) { return info.param.name; });

}  // namespace
