#pragma once
#include <stdexcept>
#include <string>

class TStringList;

// An expression that the regular-expression engine refuses; the message is the engine's.
class ERegExprError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TQdRegExUtils {
public:
    TQdRegExUtils() = delete;

    // Fills `list` with the whole text of every match of `expression` in `text`, left to
    // right. The dialect is Perl-like with every quantifier lazy ("*" acts as "*?"),
    // case-sensitive, "." matching line breaks too, "^" and "$" anchored to the whole
    // text only, extended syntax off. An empty match resumes one character further on.
    // When `list` is null a new list is made and handed back; the caller owns it. The
    // list is cleared first, so an expression that does not compile (ERegExprError)
    // leaves it empty.
    static void GetMatches(const std::string& text, const std::string& expression, TStringList*& list);
};
