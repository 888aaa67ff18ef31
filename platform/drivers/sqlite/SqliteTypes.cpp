/*
 * Maps SQLite result columns to field types and reads row values into TVariants of those types.
 * MapColumnType parses the declared type text into a name and up to two numbers and picks a field
 * type by name patterns; when no type was declared, the first row's storage class decides instead.
 * ReadValue then compares each value's actual storage class with that field type: a match is
 * converted directly, and anything else goes through ReadAsStored as text, or as bytes for a blob.
 * Numbers are formatted into a 400-character stack buffer rather than into a string.
 */
#include "drivers/sqlite/SqliteTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "data/Errors.h"

namespace drivers::sqlite {

namespace {

std::string Upper(const std::string& text) {
    std::string upper;
    upper.reserve(text.size());
    // ASCII letters only: every other byte, UTF-8 sequences included, passes through unchanged.
    for (char c : text) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return upper;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// An rfind starting at position 0 can only match at the start, so it tests the prefix without
// searching the rest of the text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// "NUMERIC(12, 2)": the type name before the parenthesis and the numbers inside.
struct DeclaredType {
    std::string name;
    int arguments[2] = {0, 0};
    int argumentCount = 0;
};

// Example: "decimal( 12, 2 )" gives name "DECIMAL", arguments 12 and 2, count 2; "varchar" gives
// name "VARCHAR" and count 0.
DeclaredType ParseDeclaredType(const std::string& declared) {
    DeclaredType type;
    std::string upper = Upper(declared);
    size_t open = upper.find('(');
    // substr with npos takes the whole text when there is no parenthesis.
    type.name = upper.substr(0, open);
    while (!type.name.empty() && type.name.back() == ' ') type.name.pop_back();
    while (!type.name.empty() && type.name.front() == ' ') type.name.erase(0, 1);
    if (open == std::string::npos) return type;
    const char* p = upper.c_str() + open + 1;
    while (type.argumentCount < 2) {
        char* end = nullptr;
        long value = std::strtol(p, &end, 10);
        // Stops at the first text that is not a number, so "VARCHAR(MAX)" keeps an argument count
        // of 0.
        if (end == p) break;
        type.arguments[type.argumentCount++] = static_cast<int>(value);
        p = end;
        while (*p == ' ') ++p;
        // Only a comma leads to a second argument, and at most two are read, so "(1,2,3)" keeps 1
        // and 2.
        if (*p != ',') break;
        ++p;
    }
    return type;
}

ColumnType ByStorageClass(int storageClass) {
    switch (storageClass) {
        case SQLITE_INTEGER: return {ftLargeint};
        case SQLITE_FLOAT: return {ftFloat};
        case SQLITE_BLOB: return {ftBlob};
        default: return {ftMemo};  // text, or nothing seen yet: text holds any value
    }
}

// The text of a number written as SQLite itself would show it, into `buffer`.
std::string_view IntegerText(int64_t value, char (&buffer)[400]) {
    // The int64 text needs at most 20 characters, well inside the buffer.
    return {buffer, static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer)};
}

std::string_view DoubleText(double value, std::chars_format format, char (&buffer)[400]) {
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    // If to_chars fails, the text of std::to_string is used instead, cut to the buffer's size.
    if (error == std::errc()) return {buffer, static_cast<size_t>(end - buffer)};
    const std::string text = std::to_string(value);
    const size_t size = std::min(text.size(), sizeof buffer);
    std::copy_n(text.data(), size, buffer);
    return {buffer, size};
}

// Valid while the row stays current.
std::string_view Text(const Api& api, sqlite3_stmt* stmt, int index) {
    // column_text is called before column_bytes, so the length counts the text form of the value
    // just fetched.
    const unsigned char* text = api.column_text(stmt, index);
    int length = api.column_bytes(stmt, index);
    // column_text gives a null pointer, for instance for a NULL value, and that reads as an empty
    // view.
    return text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length))
                : std::string_view();
}

std::string_view Bytes(const Api& api, sqlite3_stmt* stmt, int index) {
    const void* data = api.column_blob(stmt, index);
    int length = api.column_bytes(stmt, index);
    // A zero-length blob can come back as a null pointer; either way the view is empty.
    return data ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(length)) : std::string_view();
}

// A value in its own storage class, for a column type it does not fit.
void ReadAsStored(const Api& api, sqlite3_stmt* stmt, int index, int storageClass, TVariant& out) {
    char buffer[400];
    switch (storageClass) {
        // An integer in a column of another type, for example 42 in a DATE column, comes out as
        // the text "42".
        case SQLITE_INTEGER: out.AssignText(IntegerText(api.column_int64(stmt, index), buffer)); return;
        case SQLITE_FLOAT:
            // General format with no precision gives the shortest text that reads back as the same
            // double, for example 0.1 as "0.1".
            out.AssignText(DoubleText(api.column_double(stmt, index), std::chars_format::general, buffer));
            return;
        case SQLITE_BLOB: out.AssignBytes(Bytes(api, stmt, index)); return;
        default: out.AssignText(Text(api, stmt, index)); return;
    }
}

// SQLite keeps a numeric value that fits in 15 digits as a double, dropping trailing
// zeros: written back with the column's scale, "123.45" in DECIMAL(10,4) reads "123.4500".
void ReadDecimalWithScale(std::string_view digits, int scale, TVariant& out) {
    // Trace with scale 4: "123.45" has 2 decimals, so size is 6 + 0 + 2 = 8 and the result is
    // "123.4500"; "7" has no point, so size is 1 + 1 + 4 = 6 and the result is "7.0000".
    char padded[512];
    std::string_view text = digits;
    // A scale of 0 or less passes the digits through unchanged, and more decimals than the scale
    // are never cut, because only max(scale - decimals, 0) zeros are added.
    if (scale > 0) {
        size_t point = text.find('.');
        int decimals = point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
        const size_t size = text.size() + (point == std::string_view::npos ? 1 : 0) +
                            static_cast<size_t>(std::max(scale - decimals, 0));
        // Text longer than 512 characters is padded in a std::string and parsed from there instead
        // of from the stack buffer.
        if (size > sizeof padded) {
            std::string longer(text);
            if (point == std::string_view::npos) longer += '.';
            if (decimals < scale) longer.append(static_cast<size_t>(scale - decimals), '0');
            out = TVariant(ParseDecimal(longer));
            return;
        }
        char* end = std::copy(text.begin(), text.end(), padded);
        if (point == std::string_view::npos) *end++ = '.';
        if (decimals < scale) end = std::fill_n(end, scale - decimals, '0');
        text = std::string_view(padded, static_cast<size_t>(end - padded));
    }
    out.AssignDecimal(text);
}

// The text parsed as `parse` reads it, or kept as text when it does not read.
template <typename Parse>
void ReadParsedOrText(std::string_view text, Parse parse, TVariant& out) {
    try {
        out = TVariant(parse(text));
    } catch (const EConvertError&) {
        out.AssignText(text);
    }
}

}  // namespace

// Order matters here: "INT" is tested first, so "POINT" and "INTERVAL" map to ftLargeint, and the
// CHAR/CLOB/TEXT test comes before BLOB, REAL and the decimal names.
ColumnType MapColumnType(const std::string& declaredType, int storageClass) {
    DeclaredType declared = ParseDeclaredType(declaredType);
    const std::string& name = declared.name;
    // With no declared type, as for an expression, the first row's storage class decides, and
    // SQLITE_NULL maps to text.
    if (name.empty()) return ByStorageClass(storageClass);

    // Every integer type of SQLite is 64 bits wide, whatever size its name suggests.
    if (Contains(name, "INT")) return {ftLargeint};
    if (name == "BOOLEAN" || name == "BOOL" || name == "BIT") return {ftBoolean};
    if (name == "DATE") return {ftDate};
    if (name == "TIME") return {ftTime};
    if (StartsWith(name, "DATETIME") || StartsWith(name, "TIMESTAMP") || name == "SMALLDATETIME") return {ftDateTime};
    if (Contains(name, "CHAR") || Contains(name, "CLOB") || Contains(name, "TEXT")) {
        // Example: "VARCHAR(40)" gives ftString of size 40, while "TEXT(40)", "CLOB", "VARCHAR"
        // and "CHAR(0)" give ftMemo.
        bool bounded = declared.argumentCount > 0 && declared.arguments[0] > 0 && !Contains(name, "CLOB") &&
                       !Contains(name, "TEXT");
        return bounded ? ColumnType{ftString, declared.arguments[0]} : ColumnType{ftMemo};
    }
    if (Contains(name, "BLOB") || Contains(name, "BINARY")) return {ftBlob};
    // FLOA and DOUB match FLOAT and DOUBLE PRECISION along with their longer spellings.
    if (Contains(name, "REAL") || Contains(name, "FLOA") || Contains(name, "DOUB")) return {ftFloat};
    // Only exact names match, so "DECIMAL(12,2)", whose name is DECIMAL, gets precision 12 and
    // scale 2, while "UNSIGNED DECIMAL" falls through to ftMemo.
    for (const char* exact : {"NUMERIC", "DECIMAL", "DEC", "NUMBER", "MONEY", "CURRENCY"}) {
        if (name == exact) {
            ColumnType type{ftFMTBcd};
            if (declared.argumentCount > 0) type.precision = declared.arguments[0];
            if (declared.argumentCount > 1) type.scale = declared.arguments[1];
            return type;
        }
    }
    // Any other name (UUID, JSON, ...) has numeric affinity but usually holds text.
    return {ftMemo};
}

// Each case returns when the stored value fits the field type; a break leaves the value to
// ReadAsStored at the end.
void ReadValue(const Api& api, sqlite3_stmt* stmt, int index, const ColumnType& type, TVariant& out) {
    int storageClass = api.column_type(stmt, index);
    // NULL reads as an empty TVariant, whatever the column type.
    if (storageClass == SQLITE_NULL) {
        out = TVariant();
        return;
    }

    char buffer[400];
    switch (type.fieldType) {
        case ftLargeint:
            if (storageClass == SQLITE_INTEGER) {
                out = TVariant(static_cast<int64_t>(api.column_int64(stmt, index)));
                return;
            }
            break;
        case ftFloat:
            if (storageClass == SQLITE_FLOAT) {
                out = TVariant(api.column_double(stmt, index));
                return;
            }
            if (storageClass == SQLITE_INTEGER) {
                int64_t value = api.column_int64(stmt, index);
                // Integers within ±2^53 convert to double exactly; a larger one such as 2^53 + 1
                // would be rounded, so it comes out as text instead.
                constexpr int64_t kExactDoubleLimit = int64_t(1) << 53;
                if (value >= -kExactDoubleLimit && value <= kExactDoubleLimit) {
                    out = TVariant(static_cast<double>(value));
                    return;
                }
            }
            break;
        case ftFMTBcd:
            if (storageClass == SQLITE_INTEGER) {
                ReadDecimalWithScale(IntegerText(api.column_int64(stmt, index), buffer), type.scale, out);
                return;
            }
            if (storageClass == SQLITE_FLOAT) {
                double value = api.column_double(stmt, index);
                if (std::isfinite(value)) {
                    // Fixed format writes every digit with no exponent, so 1e20 reads as
                    // "100000000000000000000"; infinities and NaN skip this branch and come out as
                    // text.
                    ReadDecimalWithScale(DoubleText(value, std::chars_format::fixed, buffer), type.scale, out);
                    return;
                }
            }
            if (storageClass == SQLITE_TEXT) return ReadParsedOrText(Text(api, stmt, index), ParseDecimal, out);
            break;
        case ftBoolean:
            if (storageClass == SQLITE_INTEGER) {
                int64_t value = api.column_int64(stmt, index);
                // Only 0 and 1 become booleans; 2 comes out as the text "2".
                if (value == 0 || value == 1) {
                    out = TVariant(value == 1);
                    return;
                }
            }
            if (storageClass == SQLITE_TEXT) {
                // Compared without case, so "true" and "False" are read as booleans, while "yes"
                // comes out as text.
                std::string text = Upper(std::string(Text(api, stmt, index)));
                if (text == "TRUE" || text == "FALSE") {
                    out = TVariant(text == "TRUE");
                    return;
                }
            }
            break;
        case ftDate:
            // A date text that does not parse stays text, through ReadParsedOrText.
            if (storageClass == SQLITE_TEXT) return ReadParsedOrText(Text(api, stmt, index), ParseIsoDate, out);
            break;
        case ftTime:
            if (storageClass == SQLITE_TEXT) return ReadParsedOrText(Text(api, stmt, index), ParseIsoTime, out);
            break;
        case ftDateTime:
            if (storageClass == SQLITE_TEXT) return ReadParsedOrText(Text(api, stmt, index), ParseIsoDateTime, out);
            break;
        case ftBlob:
            // Text stored in a blob column is handed out as its raw bytes.
            if (storageClass == SQLITE_BLOB || storageClass == SQLITE_TEXT) {
                out.AssignBytes(Bytes(api, stmt, index));
                return;
            }
            break;
        default:  // text types
            break;
    }
    ReadAsStored(api, stmt, index, storageClass, out);
}

}  // namespace drivers::sqlite
