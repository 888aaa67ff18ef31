/*
 * Drives TQdRegExUtils::GetMatches, which puts every whole match of an expression into a list
 * given by pointer reference. A single table pins the engine options: quantifiers lazy by default,
 * dot matching line breaks, case sensitivity, ^ and $ anchored to the whole text, and no extended
 * syntax. Further tests cover allocating a list when the pointer is null, clearing a given list
 * and raising on a bad expression.
 */
#include <gtest/gtest.h>

#include <memory>

#include "QdRegExUtils.h"
#include "data/StringList.h"

namespace {

// The check confirms that a given list is filled in place and the pointer is not swapped for a new
// one.
std::vector<std::string> Matches(const std::string& text, const std::string& expression) {
    TStringList list;
    TStringList* target = &list;
    TQdRegExUtils::GetMatches(text, expression, target);
    EXPECT_EQ(target, &list);
    return list.Items();
}

using Items = std::vector<std::string>;

// Group captures are not listed, and an explicit lazy marker does not turn a quantifier greedy. In
// "ab", x* gives three empty matches, at offsets 0, 1 and 2.
TEST(GetMatches, CollectsEveryWholeMatchUnderTheEngineOptions) {
    const struct {
        const char* what;
        std::string text;
        std::string expression;
        Items matches;
    } cases[] = {
        {"whole match, not the group", "a [x] b [y]", R"(\[(.*?)\])", {"[x]", "[y]"}},
        {"quantifiers are lazy", "a [x] b [y]", R"(\[.*\])", {"[x]", "[y]"}},
        {"lazy plus takes one", "ab", R"(\w+)", {"a", "b"}},
        {"dot matches line breaks", "[a\nb]", R"(\[.*\])", {"[a\nb]"}},
        {"case-sensitive", "Abc abc ABC", "abc", {"abc"}},
        {"^ only at the start of the text", "one\ntwo", R"(^\w+)", {"o"}},
        {"$ only at the very end", "one\ntwo\n", R"(\w$)", {}},
        {"$ at the end", "one\ntwo", R"(\w+$)", {"two"}},
        {"extended syntax off", "a b ab", "a b", {"a b"}},
        {"alternation and word boundaries", "cat concat category", R"(\bcat\b|\bcat\B)", {"cat", "cat"}},
        {"search resumes in context", "xcat", R"(\Bcat|x)", {"x", "cat"}},
        {"escaped parentheses", "f(a) g(b)", R"(\w\((\w)\))", {"f(a)", "g(b)"}},
        {"lazy marker keeps the quantifier lazy", "aaaa", "a{2,}?", {"aa", "aa"}},
        {"lazy group repeat", "abab", "(?:ab)+?", {"ab", "ab"}},
        {"lazy optional", "ab", "a??b", {"ab"}},
        {"quantifier characters inside a class", "a*?]b", R"([]*?]+)", {"*", "?", "]"}},
        {"POSIX class inside a class", "a1b2", "[[:digit:]]+?", {"1", "2"}},
        {"quoted literal", "x*?y x*?y", R"(\Qx*?\E)", {"x*?", "x*?"}},
        {"escaped quantifier character", "b *b", R"(\*?b)", {"b", "*b"}},
        {"braced escape is no repeat", "AAb", R"(\x{41}+?)", {"A", "A"}},
        {"brace that is no repeat", "a{x}", "a{x}", {"a{x}"}},
        {"comment", "ab", "a(?#*?)b", {"ab"}},
        {"empty matches step one character", "ab", "x*", {"", "", ""}},
        {"nothing found", "abc", "z", {}},
        {"empty text", "", "a", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Matches(c.text, c.expression), c.matches) << c.what;
}

// When the pointer is null the function allocates the list and the caller owns it, hence the
// unique_ptr.
TEST(GetMatches, MakesAListWhenNoneIsGivenAndClearsAGivenOne) {
    TStringList* made = nullptr;
    TQdRegExUtils::GetMatches("k1 k2", R"(k\d)", made);
    std::unique_ptr<TStringList> owned(made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Items(), (Items{"k1", "k2"}));

    TStringList list{"old"};
    TStringList* target = &list;
    // When there are no matches, the earlier item "old" is cleared and nothing is added.
    TQdRegExUtils::GetMatches("abc", "z", target);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(GetMatches, RaisesTheEngineMessageForABadExpressionAfterClearing) {
    TStringList list{"old"};
    TStringList* target = &list;
    try {
        TQdRegExUtils::GetMatches("abc", "(abc", target);
        // Reached only if no exception was raised.
        FAIL() << "no error raised";
    } catch (const ERegExprError& error) {
        EXPECT_NE(std::string(error.what()).find("missing closing parenthesis"), std::string::npos) << error.what();
    }
    // The list is cleared before the expression fails, so the stale item is gone even after the
    // throw.
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
