/*
 * Turns one fetched output variable into a TVariant, picking the variant's type from the SQL type
 * and the column's field type. After the null indicator is checked, the nullable bit is masked off
 * the type. Integers with a negative scale become decimal text, CHAR data is trimmed back to the
 * declared number of characters, and a blob id goes to the caller's reader so the content comes
 * back whole.
 */
#include "FirebirdDecode.h"

#include <cstring>

#include "FirebirdValues.h"

namespace drivers::firebird {

namespace {

template <typename T>
T Read(const XSQLVAR& var) {
    // memcpy reads the value without requiring sqldata to be aligned for T.
    T value;
    std::memcpy(&value, var.sqldata, sizeof value);
    return value;
}

int64_t ReadInteger(const XSQLVAR& var, int type) {
    switch (type) {
        case SQL_SHORT: return Read<ISC_SHORT>(var);
        case SQL_LONG: return Read<ISC_LONG>(var);
        // Everything else is read as 64 bits; the caller only passes SQL_INT64 here.
        default: return Read<ISC_INT64>(var);
    }
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A multi-byte CHAR(n) arrives padded to its byte length (4 n for UTF8); the value has
// n characters, so blanks past the n-th character are the transport's, not the data's.
void TrimToCharacters(std::string& text, int characters) {
    size_t count = 0;
    for (char c : text) count += !IsContinuationByte(c);
    // A UTF8 CHAR(2) holding 'ab' arrives as 8 bytes, 'ab' and six blanks, counted as 8
    // characters; blanks are dropped until 2 remain. Only trailing blanks go, so blanks within the
    // n characters stay.
    while (count > static_cast<size_t>(characters) && !text.empty() && text.back() == ' ') {
        text.pop_back();
        --count;
    }
}

}  // namespace

TVariant DecodeValue(const XSQLVAR& var, const ColumnInfo& column,
                     const std::function<std::string(const ISC_QUAD&)>& readBlob) {
    // A negative indicator marks NULL; a variable without an indicator is never null.
    if (var.sqlind && *var.sqlind < 0) return TVariant();
    // The low bit of sqltype only says the column is nullable, so it is cleared before the type is
    // matched.
    const int type = var.sqltype & ~1;
    switch (type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            const int64_t number = ReadInteger(var, type);
            // The value 12345 with scale -2 becomes the decimal 123.45; a zero scale keeps a plain
            // integer.
            if (var.sqlscale < 0) return TDecimal{ScaledToText(number, var.sqlscale)};
            return number;
        }
        case SQL_FLOAT: return static_cast<double>(Read<float>(var));
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return Read<double>(var);
        case SQL_TEXT: {
            std::string text(var.sqldata, static_cast<size_t>(var.sqllen));
            if (column.fieldType == ftBytes) return TBytes{std::move(text)};
            TrimToCharacters(text, column.size);
            return text;
        }
        case SQL_VARYING: {
            // VARCHAR data starts with its two-byte length, followed by that many bytes.
            const auto length = Read<ISC_USHORT>(var);
            std::string text(var.sqldata + sizeof length, length);
            if (column.fieldType == ftVarBytes) return TBytes{std::move(text)};
            return text;
        }
        case SQL_TYPE_DATE: return DecodeDate(Read<ISC_DATE>(var));
        case SQL_TYPE_TIME: return DecodeTime(Read<ISC_TIME>(var));
        case SQL_TIMESTAMP: {
            const auto stamp = Read<ISC_TIMESTAMP>(var);
            return TDateTime{DecodeDate(stamp.timestamp_date), DecodeTime(stamp.timestamp_time)};
        }
        case SQL_BOOLEAN: return Read<unsigned char>(var) != FB_FALSE;
        case SQL_BLOB: {
            std::string content = readBlob(Read<ISC_QUAD>(var));
            // Only a memo column yields text; any other blob comes back as bytes.
            if (column.fieldType == ftMemo) return content;
            return TBytes{std::move(content)};
        }
        // Any type not listed comes back as the raw sqllen bytes.
        default: return std::string(var.sqldata, static_cast<size_t>(var.sqllen));
    }
}

}  // namespace drivers::firebird
