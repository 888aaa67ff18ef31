/*
 * Covers the string helpers: a case-insensitive search that reports the last hit, character
 * removal, delimiter splitting that honours double-quoted parts, recognition of the platform's
 * integer notations within 32 bits, name quoting by style, and the identifier and alias builders.
 * Each test compares outputs for the edge cases it lists: empty text, blanks, quotes and
 * out-of-range values.
 */
#include <gtest/gtest.h>

#include "QdStringUtils.h"
#include "data/StringList.h"

namespace {

TEST(FindTextInList, ReportsTheLastItemContainingTheTextWithoutRegardToCase) {
    int index = -1;
    // "CustomerName" at 0 and "name2" at 2 both match, and the later index wins.
    EXPECT_TRUE(FindTextInList(std::vector<std::string>{"CustomerName", "Description", "name2"}, "name", index));
    EXPECT_EQ(index, 2);

    index = -1;
    EXPECT_TRUE(FindTextInList(TStringList{"Id", "FullNAME", "Remark"}, "Name", index));
    EXPECT_EQ(index, 1);
}

TEST(FindTextInList, LeavesTheIndexAloneWhenNothingMatches) {
    const std::vector<std::string> items{"Id", "Name"};
    int index = 7;
    // Empty search text never matches, and on failure the index keeps its earlier value.
    EXPECT_FALSE(FindTextInList(items, "", index));
    EXPECT_EQ(index, 7);
    EXPECT_FALSE(FindTextInList(items, "Description", index));
    EXPECT_EQ(index, 7);
    EXPECT_FALSE(FindTextInList(std::vector<std::string>{}, "x", index));
    EXPECT_EQ(index, 7);
}

TEST(RemoveChars, RemovesEveryOccurrenceOfEachCharacterCaseSensitively) {
    EXPECT_EQ(RemoveChars("[dbo].[Orders]", {'[', ']'}), "dbo.Orders");
    EXPECT_EQ(RemoveChars("\"Sales\"", {'"'}), "Sales");
    EXPECT_EQ(RemoveChars("aAaA", {'a'}), "AA");
    EXPECT_EQ(RemoveChars("kept", {}), "kept");
    EXPECT_EQ(RemoveChars("", {'x'}), "");
}

// One input for Explode and the parts it must give.
struct ExplodeCase {
    std::string text;
    TArrayOfString parts;
};

TEST(Explode, SplitsAtTheDelimiterKeepingBlanksEmptyPartsAndQuotedParts) {
    // Empty text gives no parts, while a lone delimiter gives two empty ones. A closing quote ends
    // its part even with no delimiter after it, so "ab"c gives "ab" then "c". A doubled quote
    // inside quotes stands for one quote.
    const ExplodeCase cases[] = {
        {"", {}},
        {"=", {"", ""}},
        {"Name=CustomerName", {"Name", "CustomerName"}},
        {"a==b", {"a", "", "b"}},
        {"=b", {"", "b"}},
        {"a=", {"a", ""}},
        {" a = b ", {" a ", " b "}},
        {"a = b", {"a ", " b"}},
        {"\"x=y\"=z", {"x=y", "z"}},
        {"\"ab\"c=d", {"ab", "c", "d"}},
        {"\"a\"\"b\"=c", {"a\"b", "c"}},
        {"\"ab\"", {"ab"}},
        {"\"ab\"=", {"ab", ""}},
        {"\"open=ended", {"open=ended"}},  // no closing mark: runs to the end
        {"a\"b=\"c\"", {"a\"b", "c"}},     // a mark inside a part is kept
        {"x=\"\"", {"x", ""}},             // an empty quoted part
    };
    for (const auto& c : cases) EXPECT_EQ(Explode(c.text, '='), c.parts) << "text: " << c.text;
    EXPECT_EQ(Explode("a;b;;c", ';'), (TArrayOfString{"a", "b", "", "c"}));
}

TEST(IsInteger, AcceptsThePlatformIntegerNotationsWithinThirtyTwoBits) {
    // These notations are accepted: leading blanks, signs, $, 0x and x for hex, % for binary and &
    // for octal.
    for (const char* text : {"12", " 12", "\t12", "-7", "+7", "$1F", "0x1f", "x1F", "-$10", "%101", "&17", "2147483647",
                             "-2147483648", "$7FFFFFFF", "007"})
        EXPECT_TRUE(IsInteger(text)) << text;
    // Trailing blanks, bare prefixes and digits outside the base are rejected, as are values past
    // the int32 range such as 2147483648 or $80000000.
    for (const char* text : {"12 ", "1.5", "", " ", "-", "+", "$", "0x", "%", "%102", "&8", "$G", "abc", "2147483648",
                             "-2147483649", "$80000000", "99999999999999999999", "1e3", "- 1"})
        EXPECT_FALSE(IsInteger(text)) << text;
}

TEST(IsInteger, SingleCharacterIsAnIntegerExactlyForDecimalDigits) {
    // Only '0' to '9' qualify, so no lone prefix or sign character counts as a number.
    for (int c = 0; c < 256; ++c) {
        const std::string text(1, static_cast<char>(c));
        EXPECT_EQ(IsInteger(text), c >= '0' && c <= '9') << "code " << c;
    }
}

TEST(ContainsChar, ComparesBytesExactly) {
    EXPECT_TRUE(ContainsChar("abc", 'b'));
    EXPECT_FALSE(ContainsChar("abc", 'B'));
    EXPECT_FALSE(ContainsChar("", 'a'));
    EXPECT_TRUE(ContainsChar(std::string("a\0b", 3), '\0'));
}

// Style 0 uses brackets and doubles "]", style 1 uses double quotes and doubles '"', style 2
// leaves the name as is, and any other style gives empty text.
TEST(QuoteName, WrapsByStyleDoublingTheClosingDelimiterOnly) {
    const struct {
        std::string name;
        int style;
        std::string quoted;
    } cases[] = {
        {"Sales", 0, "[Sales]"}, {"a]b", 0, "[a]]b]"},      {"a[b", 0, "[a[b]"},       {" x ", 0, "[ x ]"},
        {"", 0, "[]"},           {"Sales", 1, "\"Sales\""}, {"a\"b", 1, "\"a\"\"b\""}, {"a]b", 1, "\"a]b\""},
        {"Sales", 2, "Sales"},   {"a]\"b", 2, "a]\"b"},     {"Sales", 3, ""},          {"Sales", -1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteName(c.name, c.style), c.quoted) << c.name << " style " << c.style;
}

TEST(GetUpperLetters, KeepsOnlyAsciiCapitalsInOrder) {
    EXPECT_EQ(GetUpperLetters("CustomerOrderItems"), "COI");
    // Bytes above 127 are never capitals.
    EXPECT_EQ(GetUpperLetters("x1_Y\xC4Z\xE9"), "YZ");  // accented bytes are no capitals
    EXPECT_EQ(GetUpperLetters(""), "");
}

TEST(ToValidIdentifier, KeepsLettersAndDigitsAfterReplacingALeadingDigit) {
    // A leading digit is replaced by N before non-alphanumerics are dropped. So "_1x" keeps a
    // leading digit: its first character was "_" when the digit test ran.
    const std::pair<std::string, std::string> cases[] = {
        {"1st Quarter-Sales", "NstQuarterSales"},
        {"my table", "mytable"},
        {"9", "N"},
        {"123", "N23"},
        {"_1x", "1x"},  // the digit test looks at the first character before dropping
        {"", ""},
        {"Caf\xE9 Bar", "CafBar"},
        {"__", ""},
    };
    for (const auto& [text, identifier] : cases) EXPECT_EQ(ToValidIdentifier(text), identifier) << text;
}

TEST(MakeAlias, GivesTheLowerCasedCapitalsOrAFirstCharacter) {
    // In these cases, a name that is all capitals (ORDERS, A) or has none (orders, 1st) gives its
    // first character in lower case. Otherwise the capitals are lower-cased: ORDER_ITEMS gives
    // orderitems. Blank names give empty text, and outer blanks are ignored.
    const std::pair<std::string, std::string> cases[] = {
        {"CustomerOrders", "co"},
        {"tblCustomer", "c"},
        {"ORDERS", "o"},
        {"orders", "o"},
        {"ORDER_ITEMS", "orderitems"},
        {"1st", "1"},
        {"A", "a"},
        {"", ""},
        {"   ", ""},
        {"\t\r\n", ""},
        {" Orders ", "o"},
    };
    for (const auto& [name, alias] : cases) EXPECT_EQ(MakeAlias(name), alias) << "'" << name << "'";
}

}  // namespace
