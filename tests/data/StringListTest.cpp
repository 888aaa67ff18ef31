/*
 * Checks TStringList in two modes. In sorted mode, items compare without regard to case, keep
 * their order of adding among equals, and refuse positional writes. In unsorted mode, order is
 * kept and every index is checked. Text joins items with CR LF, and SetText splits on any line
 * break.
 */
#include <gtest/gtest.h>

#include "data/Errors.h"
#include "data/StringList.h"

namespace {

TEST(StringList, SortedModeIsCaseInsensitiveStableAndKeepsDuplicates) {
    TStringList list{"beta", "Alpha", "BETA", "alpha", "_x", "Gamma"};
    // Switching to sorted mode sorts the items that are already in the list.
    list.SetSorted(true);
    // "_" lies between "Z" and "a": compared as capitals, letters come first.
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"Alpha", "alpha", "beta", "BETA", "Gamma", "_x"}));

    // Later items go after their equals, so the order of adding is kept among them.
    EXPECT_EQ(list.Add("ALPHA"), 2);
    // "B" is a prefix of "BETA", so it sorts before both betas. That gives index 3, after the
    // three alphas.
    EXPECT_EQ(list.Add("b"), 3);
    EXPECT_EQ(list[2], "ALPHA");
    // After the two adds the list is Alpha, alpha, ALPHA, b, beta, BETA, Gamma, _x, so gamma is
    // found at 6.
    EXPECT_EQ(list.IndexOf("gamma"), 6);
    EXPECT_EQ(list.IndexOf("beta"), 4);  // the first of equal items
    EXPECT_EQ(list.IndexOf("_X"), 7);
    EXPECT_EQ(list.IndexOf("delta"), -1);
    // In sorted mode both Insert and Put at a given index are refused.
    EXPECT_THROW(list.Insert(0, "z"), EListError);
    EXPECT_THROW(list.Put(0, "z"), EListError);
}

TEST(StringList, UnsortedKeepsOrderAndChecksIndexes) {
    TStringList list;
    list.Add("b");
    list.Insert(0, "a");
    list.Put(1, "B");
    // Lookup ignores case in unsorted mode too: "b" finds "B".
    EXPECT_EQ(list.IndexOf("b"), 1);
    list.Delete(0);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"B"}));
    // Reading one past the last item throws instead of returning an empty string.
    EXPECT_THROW(list[1], EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
    EXPECT_THROW(list.Insert(3, "x"), EListError);
}

TEST(StringList, TextEndsEveryItemWithCrLfAndSplitsAnyLineBreak) {
    TStringList list{"SELECT *", "", "FROM t"};
    // The last item also gets its CR LF, while an empty list gives empty text.
    EXPECT_EQ(list.Text(), "SELECT *\r\n\r\nFROM t\r\n");
    EXPECT_EQ(TStringList().Text(), "");

    TStringList read;
    // CR LF, LF and lone CR each end one line. "\r\n\r\n" gives exactly one empty item, and a
    // final break adds no empty item.
    read.SetText("a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(read.Items(), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    read.SetText("only\n");
    EXPECT_EQ(read.Items(), (std::vector<std::string>{"only"}));
    read.SetText("");
    EXPECT_TRUE(read.IsEmpty());
}

}  // namespace
