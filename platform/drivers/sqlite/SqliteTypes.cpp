#include "drivers/sqlite/SqliteTypes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "data/Errors.h"

namespace drivers::sqlite {

namespace {

std::string Upper(const std::string& text) {
    std::string upper;
    upper.reserve(text.size());
    for (char c : text) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return upper;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// "NUMERIC(12, 2)": the type name before the parenthesis and the numbers inside.
struct DeclaredType {
    std::string name;
    int arguments[2] = {0, 0};
    int argumentCount = 0;
};

DeclaredType ParseDeclaredType(const std::string& declared) {
    DeclaredType type;
    std::string upper = Upper(declared);
    size_t open = upper.find('(');
    type.name = upper.substr(0, open);
    while (!type.name.empty() && type.name.back() == ' ') type.name.pop_back();
    while (!type.name.empty() && type.name.front() == ' ') type.name.erase(0, 1);
    if (open == std::string::npos) return type;
    const char* p = upper.c_str() + open + 1;
    while (type.argumentCount < 2) {
        char* end = nullptr;
        long value = std::strtol(p, &end, 10);
        if (end == p) break;
        type.arguments[type.argumentCount++] = static_cast<int>(value);
        p = end;
        while (*p == ' ') ++p;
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

std::string IntegerText(int64_t value) { return std::to_string(value); }

std::string DoubleText(double value, std::chars_format format) {
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

std::string Text(const Api& api, sqlite3_stmt* stmt, int index) {
    const unsigned char* text = api.column_text(stmt, index);
    int length = api.column_bytes(stmt, index);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length)) : std::string();
}

TBytes Bytes(const Api& api, sqlite3_stmt* stmt, int index) {
    const void* data = api.column_blob(stmt, index);
    int length = api.column_bytes(stmt, index);
    return TBytes{data ? std::string(static_cast<const char*>(data), static_cast<size_t>(length)) : std::string()};
}

// A value in its own storage class, for a column type it does not fit.
TVariant AsStored(const Api& api, sqlite3_stmt* stmt, int index, int storageClass) {
    switch (storageClass) {
        case SQLITE_INTEGER: return TVariant(IntegerText(api.column_int64(stmt, index)));
        case SQLITE_FLOAT: return TVariant(DoubleText(api.column_double(stmt, index), std::chars_format::general));
        case SQLITE_BLOB: return TVariant(Bytes(api, stmt, index));
        default: return TVariant(Text(api, stmt, index));
    }
}

// SQLite keeps a numeric value that fits in 15 digits as a double, dropping trailing
// zeros: written back with the column's scale, "123.45" in DECIMAL(10,4) reads "123.4500".
TDecimal DecimalWithScale(std::string text, int scale) {
    if (scale > 0) {
        size_t point = text.find('.');
        int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
        if (point == std::string::npos) text += '.';
        if (decimals < scale) text.append(static_cast<size_t>(scale - decimals), '0');
    }
    return ParseDecimal(text);
}

template <typename Parse>
TVariant ParsedOrText(const std::string& text, Parse parse) {
    try {
        return TVariant(parse(text));
    } catch (const EConvertError&) {
        return TVariant(text);
    }
}

}  // namespace

ColumnType MapColumnType(const std::string& declaredType, int storageClass) {
    DeclaredType declared = ParseDeclaredType(declaredType);
    const std::string& name = declared.name;
    if (name.empty()) return ByStorageClass(storageClass);

    // Every integer type of SQLite is 64 bits wide, whatever size its name suggests.
    if (Contains(name, "INT")) return {ftLargeint};
    if (name == "BOOLEAN" || name == "BOOL" || name == "BIT") return {ftBoolean};
    if (name == "DATE") return {ftDate};
    if (name == "TIME") return {ftTime};
    if (StartsWith(name, "DATETIME") || StartsWith(name, "TIMESTAMP") || name == "SMALLDATETIME") return {ftDateTime};
    if (Contains(name, "CHAR") || Contains(name, "CLOB") || Contains(name, "TEXT")) {
        bool bounded = declared.argumentCount > 0 && declared.arguments[0] > 0 && !Contains(name, "CLOB") &&
                       !Contains(name, "TEXT");
        return bounded ? ColumnType{ftString, declared.arguments[0]} : ColumnType{ftMemo};
    }
    if (Contains(name, "BLOB") || Contains(name, "BINARY")) return {ftBlob};
    if (Contains(name, "REAL") || Contains(name, "FLOA") || Contains(name, "DOUB")) return {ftFloat};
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

TVariant ReadValue(const Api& api, sqlite3_stmt* stmt, int index, const ColumnType& type) {
    int storageClass = api.column_type(stmt, index);
    if (storageClass == SQLITE_NULL) return TVariant();

    switch (type.fieldType) {
        case ftLargeint:
            if (storageClass == SQLITE_INTEGER) return TVariant(static_cast<int64_t>(api.column_int64(stmt, index)));
            break;
        case ftFloat:
            if (storageClass == SQLITE_FLOAT) return TVariant(api.column_double(stmt, index));
            if (storageClass == SQLITE_INTEGER) {
                int64_t value = api.column_int64(stmt, index);
                constexpr int64_t kExactDoubleLimit = int64_t(1) << 53;
                if (value >= -kExactDoubleLimit && value <= kExactDoubleLimit)
                    return TVariant(static_cast<double>(value));
            }
            break;
        case ftFMTBcd:
            if (storageClass == SQLITE_INTEGER)
                return TVariant(DecimalWithScale(IntegerText(api.column_int64(stmt, index)), type.scale));
            if (storageClass == SQLITE_FLOAT) {
                double value = api.column_double(stmt, index);
                if (std::isfinite(value))
                    return TVariant(DecimalWithScale(DoubleText(value, std::chars_format::fixed), type.scale));
            }
            if (storageClass == SQLITE_TEXT) return ParsedOrText(Text(api, stmt, index), ParseDecimal);
            break;
        case ftBoolean:
            if (storageClass == SQLITE_INTEGER) {
                int64_t value = api.column_int64(stmt, index);
                if (value == 0 || value == 1) return TVariant(value == 1);
            }
            if (storageClass == SQLITE_TEXT) {
                std::string text = Upper(Text(api, stmt, index));
                if (text == "TRUE" || text == "FALSE") return TVariant(text == "TRUE");
            }
            break;
        case ftDate:
            if (storageClass == SQLITE_TEXT) return ParsedOrText(Text(api, stmt, index), ParseIsoDate);
            break;
        case ftTime:
            if (storageClass == SQLITE_TEXT) return ParsedOrText(Text(api, stmt, index), ParseIsoTime);
            break;
        case ftDateTime:
            if (storageClass == SQLITE_TEXT) return ParsedOrText(Text(api, stmt, index), ParseIsoDateTime);
            break;
        case ftBlob:
            if (storageClass == SQLITE_BLOB || storageClass == SQLITE_TEXT) return TVariant(Bytes(api, stmt, index));
            break;
        default:  // text types
            break;
    }
    return AsStored(api, stmt, index, storageClass);
}

}  // namespace drivers::sqlite
