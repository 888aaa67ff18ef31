// A copy in one transaction sends its rows many to a round trip, each in a savepoint of
// its own: a refused row is undone alone and the rows sent behind it still go in.
#include <map>
#include <set>

#include "PgTestSupport.h"

namespace {

using pgtest::PgTest;

class PgSavepointRows : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        table = "sp_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        db->Execute("CREATE TABLE " + table + " (k int PRIMARY KEY, t text)");
        other = pgtest::Open(Database());
    }

    std::vector<std::exception_ptr> Send(const std::vector<std::vector<TVariant>>& rows, bool inBulk = false) {
        std::vector<const std::vector<TVariant>*> pointers;
        for (const auto& row : rows) pointers.push_back(&row);
        auto insert = db->Prepare("INSERT INTO " + table + " VALUES ($1, $2)");
        if (inBulk) return db->InsertEachInSavepoint({table, {"k", "t"}}, *insert, pointers, "row");
        return db->ExecuteEachInSavepoint(*insert, pointers, "row");
    }

    std::set<int64_t> CommittedKeys() {
        std::set<int64_t> keys;
        for (const auto& row : pgtest::Rows(*other, "SELECT k FROM " + table)) keys.insert(row[0].GetInteger());
        return keys;
    }

    std::string table;
    std::unique_ptr<drivers::Connection> other;
};

std::string CodeOf(const std::exception_ptr& outcome) {
    if (!outcome) return "taken";
    try {
        std::rethrow_exception(outcome);
    } catch (const drivers::DriverError& error) {
        return error.Code().empty() ? std::string("refused here: ") + error.what() : error.Code();
    }
}

// More rows than one round takes; refusals first, last, in a row, on both sides of a
// round's end, and one the driver refuses before sending (a NUL in text).
TEST_F(PgSavepointRows, EachRefusedRowIsUndoneAloneAndTheOthersGoIn) {
    const std::set<size_t> duplicates = {0, 1, 2, 255, 256, 257, 400, 599};
    const size_t withNul = 300;
    std::vector<std::vector<TVariant>> rows;
    std::set<int64_t> expectedKeys = {-1};
    for (size_t i = 0; i < 600; ++i) {
        const int64_t key = duplicates.count(i) ? -1 : static_cast<int64_t>(i);
        rows.push_back({key, i == withNul ? TVariant(std::string("a\0b", 3)) : TVariant(std::string("row"))});
        if (!duplicates.count(i) && i != withNul) expectedKeys.insert(key);
    }
    db->SetAutoCommit(false);
    db->Execute("INSERT INTO " + table + " VALUES (-1, 'before the copy')");

    const std::vector<std::exception_ptr> outcomes = Send(rows);

    ASSERT_EQ(outcomes.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        if (duplicates.count(i))
            EXPECT_EQ(CodeOf(outcomes[i]), "23505");
        else if (i == withNul)
            EXPECT_THAT(CodeOf(outcomes[i]), ::testing::HasSubstr("NUL"));
        else
            EXPECT_EQ(CodeOf(outcomes[i]), "taken");
    }
    EXPECT_TRUE(CommittedKeys().empty()) << "nothing is committed before the transaction ends";
    db->Execute("INSERT INTO " + table + " VALUES (1000, 'after the copy')");
    expectedKeys.insert(1000);
    db->Commit();
    EXPECT_EQ(CommittedKeys(), expectedKeys);
}

// Rows sent in bulk go thousands to a COPY while none is refused: a refusal at either end
// of such a group, or of the rows after it, is found alone, and more rows than one COPY
// takes all arrive.
TEST_F(PgSavepointRows, RefusalsAtTheEndsOfLargeGroupsAreFoundAlone) {
    constexpr size_t kRows = 9000;
    const std::vector<std::pair<const char*, std::set<size_t>>> cases = {
        {"none refused", {}},
        {"first and last of the first group", {0, 4095}},
        {"last of the first group, first after it, and the very last", {4095, 4096, kRows - 1}},
        {"only the very last", {kRows - 1}},
    };
    for (const auto& [what, refused] : cases) {
        SCOPED_TRACE(what);
        db->SetAutoCommit(true);
        db->Execute("DELETE FROM " + table);
        db->Execute("INSERT INTO " + table + " VALUES (-1, 'there before')");
        std::vector<std::vector<TVariant>> rows;
        std::set<int64_t> expectedKeys = {-1};
        for (size_t i = 0; i < kRows; ++i) {
            const int64_t key = refused.count(i) ? -1 : static_cast<int64_t>(i);
            rows.push_back({key, "row"});
            expectedKeys.insert(key);
        }
        db->SetAutoCommit(false);

        const std::vector<std::exception_ptr> outcomes = Send(rows, true);

        ASSERT_EQ(outcomes.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            if (CodeOf(outcomes[i]) != (refused.count(i) ? "23505" : "taken")) ADD_FAILURE() << "row " << i;
        db->Commit();
        EXPECT_EQ(CommittedKeys(), expectedKeys);
    }
}

// Texts sent in bulk arrive byte for byte whatever COPY must escape in them, wherever it
// stands; a text holding a NUL, which no text column takes, is refused alone, wherever
// the NUL stands, and the rows around it still go in.
TEST_F(PgSavepointRows, TextsInBulkArriveAsTheyAreAndOneHoldingANulIsRefusedAlone) {
    const std::vector<std::pair<std::string, bool>> texts = {
        {"plain", false},
        {"", false},
        {"\\", false},
        {"tab\there, line\nbreak, return\r, back\\slash", false},
        {"\t\n\r\\", false},
        {"\\N", false},
        {"caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC", false},
        {std::string("\0leading", 8), true},
        {std::string("in\0side", 7), true},
        {std::string("trailing\0", 9), true},
        {std::string("\t\0\n", 3), true},
    };
    std::vector<std::vector<TVariant>> rows;
    for (size_t i = 0; i < 10 * texts.size(); ++i)
        rows.push_back({static_cast<int64_t>(i), texts[i % texts.size()].first});
    db->SetAutoCommit(false);

    const std::vector<std::exception_ptr> outcomes = Send(rows, true);

    ASSERT_EQ(outcomes.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        if (texts[i % texts.size()].second)
            EXPECT_THAT(CodeOf(outcomes[i]), ::testing::HasSubstr("NUL"));
        else
            EXPECT_EQ(CodeOf(outcomes[i]), "taken");
    }
    db->Commit();
    std::map<int64_t, std::string> stored;
    for (const auto& row : pgtest::Rows(*other, "SELECT k, t FROM " + table))
        stored[row[0].GetInteger()] = row[1].GetText();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [text, refused] = texts[i % texts.size()];
        const auto found = stored.find(static_cast<int64_t>(i));
        if (refused)
            EXPECT_EQ(found, stored.end()) << "row " << i;
        else if (found == stored.end() || found->second != text)
            ADD_FAILURE() << "row " << i << " did not arrive as sent";
    }
}

TEST_F(PgSavepointRows, EveryRowRefusedLeavesTheTransactionUsable) {
    db->SetAutoCommit(false);
    db->Execute("INSERT INTO " + table + " VALUES (7, 'kept')");
    const std::vector<std::exception_ptr> outcomes = Send(std::vector<std::vector<TVariant>>(40, {int64_t{7}, "x"}));
    for (const auto& outcome : outcomes) EXPECT_EQ(CodeOf(outcome), "23505");
    db->Commit();
    EXPECT_EQ(CommittedKeys(), (std::set<int64_t>{7}));
}

// A lost connection is no row's refusal: the transaction is gone, so the call raises.
TEST_F(PgSavepointRows, LostConnectionRaises) {
    db->SetAutoCommit(false);
    auto insert = db->Prepare("INSERT INTO " + table + " VALUES ($1, $2)");
    const int64_t backend = pgtest::Scalar(*db, "SELECT pg_backend_pid()").GetInteger();
    // waits until the backend has ended
    pgtest::Rows(*other, "SELECT pg_terminate_backend(" + std::to_string(backend) + ", 5000)");
    std::vector<std::vector<TVariant>> rows(3, {int64_t{1}, "x"});
    std::vector<const std::vector<TVariant>*> pointers;
    for (const auto& row : rows) pointers.push_back(&row);
    EXPECT_THROW(db->ExecuteEachInSavepoint(*insert, pointers, "row"), drivers::DriverError);
}

}  // namespace
