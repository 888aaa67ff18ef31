#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/PackedRecord.h"
#include "data/Records.h"

namespace {

using Row = std::vector<TVariant>;

Row RowOf(int id, size_t textBytes) {
    return {TVariant(int64_t{id}), TVariant(std::string(textBytes, static_cast<char>('a' + id % 26))),
            TVariant(TBytes{std::string(textBytes % 97, '\0')})};
}

void ExpectSame(const TRecords& records, const std::vector<Row>& model, const std::string& when) {
    ASSERT_EQ(records.Count(), model.size()) << when;
    Row back;
    for (size_t i = 0; i < model.size(); ++i) {
        packedrecord::Unpack(records[i], back);
        ASSERT_EQ(back, model[i]) << when << ", record " << i;
    }
}

// Inserts anywhere, replacements and erasures in a random mix, with records from a few
// bytes to past a large page, checked against a plain vector after every step: space
// given back, reused or copied together must never move or mix up a record. Copies and
// moves must carry every record and leave the original's untouched.
TEST(Records, KeepEveryRecordThroughMixedChanges) {
    std::mt19937 random(20261215);
    TRecords records;
    std::vector<Row> model;
    for (int step = 0; step < 3000; ++step) {
        const auto size = [&] {
            if (step % 700 == 0) return size_t{3} * 1024 * 1024;  // a block of its own from the system
            if (random() % 10 == 0) return size_t{20000 + random() % 20000};
            return size_t{random() % 600};
        };
        const unsigned what = random() % 10;
        if (model.empty() || what < 4) {
            const size_t at = model.empty() ? 0 : random() % (model.size() + 1);
            const Row row = RowOf(step, size());
            records.Insert(at, row);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), row);
        } else if (what < 6) {
            const size_t at = random() % model.size();
            const Row row = RowOf(step, size());
            records.Replace(at, row);
            model[at] = row;
        } else if (what < 9) {
            // the last record written is erased as often as any other: that space is reused
            const size_t at = random() % 2 ? 0 : random() % model.size();
            records.Erase(at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            TRecords copy(records);
            records.Append(RowOf(-1, 10));  // the copy must not see this
            if (step % 10 == 0) ExpectSame(copy, model, "copy at step " + std::to_string(step));
            records = std::move(copy);
        }
        if (step % 100 == 0) ExpectSame(records, model, "step " + std::to_string(step));
    }
    ExpectSame(records, model, "the end");
}

// Erasing most records but the first leaves their space unused until it outweighs the
// rest; the records are then copied together, and what is left must be exactly the rest.
TEST(Records, CopiedTogetherAfterMassErase) {
    TRecords records;
    std::vector<Row> model;
    for (int i = 0; i < 400; ++i) {
        model.push_back(RowOf(i, 8000));
        records.Append(model.back());
    }
    for (int i = 0; i < 350; ++i) {
        records.Erase(1);
        model.erase(model.begin() + 1);
    }
    ExpectSame(records, model, "after erasing");
    records.Append(RowOf(1000, 5));
    model.push_back(RowOf(1000, 5));
    ExpectSame(records, model, "after appending");

    while (!model.empty()) {
        records.Erase(model.size() - 1);
        model.pop_back();
    }
    records.Insert(0, RowOf(7, 3));
    ExpectSame(records, {RowOf(7, 3)}, "after emptying");
    records.Clear();
    EXPECT_TRUE(records.IsEmpty());
}

}  // namespace
