#pragma once
#include <string>
#include <string_view>
#include <vector>

class TField;
class TStringList;

// Small text functions shared by the whole library. Texts are 8-bit strings; every
// letter and digit test concerns the ASCII ranges only. None of them raises an error of
// its own.

using TArrayOfString = std::vector<std::string>;

// True when some item contains `text`, compared without regard to ASCII letter case;
// `index` then holds the position of the LAST such item. When nothing matches (an
// empty `text` matches nothing) `index` keeps the value it came with.
bool FindTextInList(const TStringList& list, const std::string& text, int& index);
bool FindTextInList(const std::vector<std::string>& list, const std::string& text, int& index);

// `text` with every occurrence of each of `chars` removed (case-sensitive).
std::string RemoveChars(const std::string& text, const std::vector<char>& chars);

// Splits `text` at every `delimiter`, keeping blanks and empty parts. A part that
// begins with a double quotation mark runs to the next unpaired mark and has its doubled
// marks reduced to one; characters after its closing mark form a part of their own.
// An empty text gives no parts.
TArrayOfString Explode(const std::string& text, char delimiter);

// True when the whole text reads as a signed 32-bit integer in the platform's integer
// notation: leading blanks or tabs, an optional sign, then decimal digits, or "$", "0x"
// or "x" and hexadecimal digits, "%" and binary digits, or "&" and octal digits.
bool IsInteger(const std::string& text);

bool ContainsChar(const std::string& text, char c);

// Binary values as text. The field forms read the bytes of the current record's value
// (none for NULL). GUID text follows the little-endian GUID layout in 8-4-4-4-12 form,
// upper case, no braces; bytes missing from a shorter value count as zero, bytes past
// the 16th are not shown. Hexadecimal text is "0x" and two upper-case digits per byte.
std::string BlobToGuidText(const std::string& bytes);
std::string BlobToHexText(const std::string& bytes);
std::string BlobToText(const std::string& bytes);  // GUID text for exactly 16 bytes
// BlobToText's text appended to `out`.
void AppendBlobText(std::string_view bytes, std::string& out);
std::string BlobToGuidText(const TField& field);
std::string BlobToHexText(const TField& field);
std::string BlobToText(const TField& field);

// Style 0: "[name]", style 1: "\"name\"", each with the closing delimiter doubled inside;
// style 2: the name unchanged; any other style: empty text.
std::string QuoteName(const std::string& name, int style);

bool IsUpperChar(char c);
std::string GetUpperLetters(const std::string& text);

// The letters and digits of `text`, with a leading digit first replaced by "N".
std::string ToValidIdentifier(const std::string& text);

// A short lower-case alias of a table name: its capitals lower-cased ("CustomerOrders"
// -> "co"), the first letter of an all-capitals name, or else the name's first character.
std::string MakeAlias(const std::string& tableName);
