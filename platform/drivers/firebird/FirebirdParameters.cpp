#include "FirebirdParameters.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "FirebirdBlob.h"
#include "FirebirdError.h"
#include "FirebirdTypes.h"
#include "FirebirdValues.h"
#include "drivers/Driver.h"

namespace drivers::firebird {

namespace {

bool IsNumber(short type) {
    switch (type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return true;
        default: return false;
    }
}

bool IsScaledInteger(short type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }

bool IsText(short type) { return type == SQL_TEXT || type == SQL_VARYING; }

// The longest value a VARYING parameter carries.
constexpr size_t kLongestVarying = std::numeric_limits<short>::max();

template <typename Integer>
bool Fits(int64_t number) {
    return number >= std::numeric_limits<Integer>::min() && number <= std::numeric_limits<Integer>::max();
}

// What a blob parameter gets: bytes and text as they are, other values as their text
// (kept in `converted`).
std::string_view BlobContent(const TVariant& value, std::string& converted) {
    switch (value.Type()) {
        case TVarType::Bytes: return value.GetBytes().data;
        case TVarType::Text: return value.GetText();
        default: return converted = value.ToString();
    }
}

// Whether a value for a blob parameter of `subtype` and `charset` may go as text that the
// server makes the blob of itself: that saves the round trips of creating and closing a
// blob of our own for it. Only where the server then stores the same bytes and refuses the
// same values as from a blob written segment by segment: binary blobs, and text blobs in
// NONE or OCTETS, or in UTF8 when the value is well-formed UTF-8 (the server refuses
// malformed UTF-8 either way, but each way in words of its own).
bool GoesInline(short subtype, short charset, std::string_view content) {
    if (content.size() > kLongestVarying) return false;
    if (subtype == isc_blob_untyped) return true;
    if (subtype != isc_blob_text) return false;
    return charset == kCharsetNone || charset == kCharsetOctets ||
           (charset == kCharsetUtf8 && IsWellFormedUtf8(content));
}

}  // namespace

void Parameters::Describe(const Api& api, isc_stmt_handle* statement) {
    Status status;
    api.dsql_describe_bind(status.vector, statement, SQLDA_VERSION1, sqlda_.Get());
    Check(api, status);
    if (sqlda_.Count() > sqlda_.Capacity()) {
        sqlda_ = Sqlda(sqlda_.Count());
        api.dsql_describe_bind(status.vector, statement, SQLDA_VERSION1, sqlda_.Get());
        Check(api, status);
    }
    targets_.clear();
    for (int i = 0; i < sqlda_.Count(); ++i) {
        const XSQLVAR& var = sqlda_.Var(i);
        targets_.push_back(Target{static_cast<short>(var.sqltype & ~1), var.sqlsubtype, var.sqlscale, var.sqllen});
    }
    slots_.assign(targets_.size(), Slot{});
}

XSQLDA* Parameters::Bind(ValueRows rows, const Api& api, isc_db_handle* db, isc_tr_handle* tr) {
    size_t values = 0;
    for (const std::vector<TVariant>* row : rows) values += row->size();
    if (values != targets_.size())
        throw DriverError("The statement has " + std::to_string(targets_.size()) + " parameters but " +
                          std::to_string(values) + " values were given");
    if (targets_.empty()) return nullptr;
    int index = 0;
    for (const std::vector<TVariant>* row : rows)
        for (const TVariant& value : *row) BindOne(index++, value, api, db, tr);
    return sqlda_.Get();
}

void Parameters::BindOne(int index, const TVariant& value, const Api& api, isc_db_handle* db, isc_tr_handle* tr) {
    const Target& target = targets_[index];
    Slot& slot = slots_[index];
    XSQLVAR& var = sqlda_.Var(index);
    var.sqlind = &slot.indicator;
    slot.indicator = 0;
    var.sqlsubtype = 0;
    var.sqlscale = 0;

    // A value of fixed size, sent from the slot's own room as `type`.
    auto fixed = [&](short type, const auto& data) {
        static_assert(sizeof data <= sizeof slot.fixed);
        var.sqltype = static_cast<short>(type | 1);
        var.sqllen = static_cast<short>(sizeof data);
        var.sqldata = reinterpret_cast<ISC_SCHAR*>(&slot.fixed);
        std::memcpy(&slot.fixed, &data, sizeof data);
    };
    auto varying = [&](std::string_view data, short charset) {
        if (data.size() > kLongestVarying)
            throw DriverError("Parameter " + std::to_string(index + 1) + " has " + std::to_string(data.size()) +
                              " bytes, more than the 32767 a non-BLOB Firebird value can hold");
        const auto length = static_cast<ISC_USHORT>(data.size());
        // A text parameter keeps its declared room whatever the value's length, so the
        // message the server is sent keeps one layout from row to row.
        const size_t room =
            IsText(target.type) ? std::max<size_t>(data.size(), static_cast<size_t>(target.length)) : data.size();
        slot.bytes.resize(sizeof length + room);
        std::memcpy(slot.bytes.data(), &length, sizeof length);
        std::memcpy(slot.bytes.data() + sizeof length, data.data(), data.size());
        var.sqltype = SQL_VARYING | 1;
        var.sqllen = static_cast<short>(room);
        var.sqlsubtype = charset;
        var.sqldata = slot.bytes.data();
    };
    // In the parameter's own integer type where the number fits it, so the server is
    // sent the layout it described; otherwise as a 64-bit integer it converts.
    auto scaledInteger = [&](int64_t number, short scale) {
        var.sqlscale = scale;
        const bool ownScale = target.scale == scale;
        if (ownScale && target.type == SQL_LONG && Fits<ISC_LONG>(number))
            fixed(SQL_LONG, static_cast<ISC_LONG>(number));
        else if (ownScale && target.type == SQL_SHORT && Fits<ISC_SHORT>(number))
            fixed(SQL_SHORT, static_cast<ISC_SHORT>(number));
        else
            fixed(SQL_INT64, ISC_INT64{number});
    };
    auto boolean = [&](bool on) { fixed(SQL_BOOLEAN, static_cast<unsigned char>(on ? FB_TRUE : FB_FALSE)); };
    const short textCharset = IsText(target.type) ? target.subtype : static_cast<short>(kCharsetUtf8);

    if (value.IsNull()) {
        // The parameter's own type, with a data area of its size the client may read.
        var.sqltype = static_cast<short>(target.type | 1);
        var.sqlsubtype = target.subtype;
        var.sqlscale = target.scale;
        var.sqllen = target.length;
        slot.bytes.assign(static_cast<size_t>(DataAreaSize(var)) + sizeof(ISC_INT64), '\0');
        var.sqldata = slot.bytes.data();
        slot.indicator = -1;
        return;
    }
    if (target.type == SQL_BLOB) {
        std::string converted;
        const std::string_view content = BlobContent(value, converted);
        // A blob's scale is its character set.
        if (GoesInline(target.subtype, target.scale, content)) {
            varying(content, kCharsetOctets);
            return;
        }
        fixed(SQL_BLOB, WriteBlob(api, db, tr, content));
        var.sqlsubtype = target.subtype;
        return;
    }
    switch (value.Type()) {
        case TVarType::Null: break;
        case TVarType::Boolean:
            if (IsNumber(target.type))
                scaledInteger(value.GetBoolean() ? 1 : 0, 0);
            else
                boolean(value.GetBoolean());
            break;
        case TVarType::Integer:
            if (target.type == SQL_BOOLEAN)
                boolean(value.GetInteger() != 0);
            else
                scaledInteger(value.GetInteger(), 0);
            break;
        case TVarType::Float: fixed(SQL_DOUBLE, value.GetFloat()); break;
        case TVarType::Decimal: {
            const std::string& text = value.GetDecimal().text;
            if (IsScaledInteger(target.type) && target.scale <= 0) {
                if (auto scaled = TextToScaled(text, target.scale)) {
                    scaledInteger(*scaled, target.scale);
                    break;
                }
            }
            // Out of range or not for an integer: the server converts the text and
            // reports what it cannot take.
            varying(text, kCharsetUtf8);
            break;
        }
        case TVarType::Text: varying(value.GetText(), textCharset); break;
        case TVarType::Bytes: varying(value.GetBytes().data, kCharsetOctets); break;
        case TVarType::Date: fixed(SQL_TYPE_DATE, ISC_DATE{EncodeDate(value.GetDate())}); break;
        case TVarType::Time: fixed(SQL_TYPE_TIME, ISC_TIME{EncodeTime(value.GetTime())}); break;
        case TVarType::DateTime:
            fixed(SQL_TIMESTAMP,
                  ISC_TIMESTAMP{EncodeDate(value.GetDateTime().date), EncodeTime(value.GetDateTime().time)});
            break;
    }
}

}  // namespace drivers::firebird
