/*
 * Checks that a compact string list gives every line back byte for byte: by iteration, by index
 * and as one text with CRLF after each line. The parameterised cases run from an empty list to
 * tens of thousands of lines. They include lines holding CR, LF, NUL and high bytes, random noise
 * and one line of over 300000 bytes. Fixed tests cover index reads during iteration, copied
 * iterators, and reuse after Clear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/CompactStringList.h"
#include "data/Errors.h"

namespace {

// A report line like the importer's, of a length that varies with n.
std::string InsertText(int n) {
    std::string notes;
    // The word count runs from 10 to 69 as n % 60 grows, so line lengths vary. For n = 3 there are
    // 13 words, and the data part is "0x" plus 6 copies of the hex digit '3'.
    for (int word = 0; word < 10 + n % 60; ++word) notes += "word" + std::to_string((n * 7 + word) % 13) + ' ';
    return "INSERT INTO t(id,name,notes,data) VALUES ('" + std::to_string(n) + "','name " + std::to_string(n * 31) +
           "','" + notes + "','0x" + std::string(static_cast<size_t>(n % 97) * 2, "0123456789ABCDEF"[n % 16]) + "')";
}

struct ListCase {
    const char* name;
    std::vector<std::string> lines;
};

std::vector<ListCase> Cases() {
    std::vector<ListCase> cases;
    cases.push_back({"Empty", {}});
    cases.push_back({"OneLine", {"INSERT INTO t(a) VALUES ('1')"}});
    cases.push_back({"AnyByte",
                     {"", "two\r\nlines", std::string("nul\0inside", 10), "\r\n", "", "\n", "\r", std::string(1, '\0'),
                      "\xFF\xFE high bytes", ""}});
    std::vector<std::string> many;
    for (int n = 0; n < 4000; ++n) many.push_back(InsertText(n));
    cases.push_back({"ManyBlocks", many});
    // Blocks that zlib cannot shrink.
    std::mt19937 random(11);
    std::vector<std::string> noise;
    for (int n = 0; n < 300; ++n) {
        // Each noise line is 0 to 1999 random bytes. The fixed seed gives the same lines on every
        // run.
        std::string bytes(static_cast<size_t>(random() % 2000), '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        noise.push_back(bytes);
    }
    cases.push_back({"IncompressibleBytes", noise});
    // Short lines put tens of thousands in one block; a line longer than a block gets one
    // of its own and a length of three bytes.
    std::vector<std::string> mixed(70000, "");
    // Every ninth line holds its own index and the rest stay empty, so most lines are very short.
    for (size_t i = 0; i < mixed.size(); i += 9) mixed[i] = std::to_string(i);
    mixed[30000] = std::string(300000, 'x') + "\r\n" + std::string(5, '\0');
    cases.push_back({"TinyAndHugeLines", mixed});
    return cases;
}

std::vector<std::string> Iterated(const TCompactStringList& list) {
    std::vector<std::string> lines;
    for (const std::string& line : list) lines.push_back(line);
    return lines;
}

std::string JoinedWithCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class CompactStringListCase : public testing::TestWithParam<ListCase> {};

TEST_P(CompactStringListCase, GivesBackEveryLineInOrderAndByIndex) {
    const std::vector<std::string>& lines = GetParam().lines;
    TCompactStringList list;
    // Add returns the index of the new line, which must equal its position in the input.
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(list.Add(lines[i]), static_cast<int>(i));

    const int count = static_cast<int>(lines.size());
    EXPECT_EQ(list.Count(), count);
    EXPECT_EQ(list.IsEmpty(), lines.empty());
    EXPECT_EQ(Iterated(list), lines);
    // CR, LF and NUL inside lines are kept as they are, so Text is only the input with CRLF
    // appended to each line.
    EXPECT_EQ(list.Text(), JoinedWithCrLf(lines));

    // Back and forth between the two ends, then at random, so that reads jump between
    // blocks, stay in one, and reach the open block.
    for (int i = 0; i < count; ++i) {
        // Even steps walk in from the front and odd steps in from the back. For count 6 the order
        // is 0, 5, 1, 4, 2, 3.
        const int at = i % 2 ? count - 1 - i / 2 : i / 2;
        ASSERT_EQ(list[at], lines[static_cast<size_t>(at)]) << "line " << at;
    }
    std::mt19937 random(7);
    // At most 2000 random reads. For an empty list the loop never runs, so the modulo never
    // divides by zero.
    for (int i = 0; i < std::min(count, 2000); ++i) {
        const int at = static_cast<int>(random() % static_cast<unsigned>(count));
        ASSERT_EQ(list.Strings(at), lines[static_cast<size_t>(at)]) << "line " << at;
    }

    // Both ends and a far index must raise rather than read outside the list.
    EXPECT_THROW(list[-1], EListError);
    EXPECT_THROW(list[count], EListError);
    EXPECT_THROW(list.Strings(count + 100), EListError);
}

INSTANTIATE_TEST_SUITE_P(Lists, CompactStringListCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(CompactStringList, ReadingByIndexWhileIteratingLeavesBothRight) {
    TCompactStringList list;
    for (int n = 0; n < 3000; ++n) list.Add(InsertText(n));
    int expected = 0;
    for (auto line = list.begin(); line != list.end(); ++line, ++expected) {
        // Each step reads the mirror line by index while the iterator is live. Both values must
        // stay right, so an index read must not disturb where the iterator is.
        const int other = 2999 - expected;
        ASSERT_EQ(list[other], InsertText(other));
        ASSERT_EQ(*line, InsertText(expected));
    }
    EXPECT_EQ(expected, 3000);

    // A copied iterator walks on by itself.
    auto first = list.begin();
    auto second = first;
    for (int i = 0; i < 500; ++i) ++second;
    EXPECT_EQ(*first, InsertText(0));
    EXPECT_EQ(*second, InsertText(500));
}

TEST(CompactStringList, ClearedListIsEmptyAndTakesNewLines) {
    TCompactStringList list;
    for (int n = 0; n < 2000; ++n) list.Add(InsertText(n));
    ASSERT_EQ(list[1500], InsertText(1500));  // a block in the cache

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_EQ(list.Text(), "");
    EXPECT_THROW(list[0], EListError);

    std::vector<std::string> again;
    for (int n = 5000; n < 6500; ++n) {
        again.push_back(InsertText(n));
        // After Clear, indexes start again at 0.
        EXPECT_EQ(list.Add(again.back()), n - 5000);
    }
    EXPECT_EQ(list[1500 - 1], again[1499]);
    EXPECT_EQ(list[0], again[0]);
    EXPECT_EQ(Iterated(list), again);
}

}  // namespace
