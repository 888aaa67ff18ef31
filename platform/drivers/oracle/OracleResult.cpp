/*
 * Turns an executed OCI query into rows of TVariant values. The constructor asks OCI for the
 * column count, then for each column it describes it through a parameter descriptor, maps it with
 * MapOracleColumn and defines one buffer or LOB locator for it. After that it sets row
 * prefetching. Next fetches one row at a time into those same buffers and converts each slot with
 * Value, which decodes text, numbers, dates, raw bytes and length-prefixed LONG data, or reads a
 * LOB piece by piece. Every OCI call goes through the statement's Session(), which throws once the
 * session has closed, and locators are freed by the destructor or when construction fails.
 */
#include "OracleResult.h"

#include <cstring>

#include "OracleValues.h"

namespace drivers::oracle {

using namespace oci;

namespace {

// Rows OCI fetches ahead in one round trip; Next still takes them one at a time from that batch.
constexpr ub4 kPrefetchRows = 256;
// Size of each piece OCILobRead2 fills; for example, a 2.5 MiB LOB arrives in three pieces, the
// last holding 0.5 MiB.
constexpr size_t kLobChunk = 1 << 20;
// A column value cut short by the define buffer.
constexpr ub2 kTruncated = 1406;

// Reads a describe attribute of type T (OCI writes exactly its size).
template <typename T>
T Attribute(const OracleSession& s, void* param, ub4 attribute, const char* what) {
    // Zero-initialised so the value is defined before OCI writes into it.
    T value{};
    // Check throws a DriverError labelled with `what` when the call fails, so a missing mandatory
    // attribute ends the describe.
    s.Check(s.Api().OCIAttrGet(param, OCI_DTYPE_PARAM, &value, nullptr, attribute, s.Err()), what);
    return value;
}

// Number, DateTime, Boolean, Text and any other kind fall to SQLT_CHR, so OCI converts them to
// text and Value decodes that text.
ub2 DefineType(OracleFetch fetch) {
    switch (fetch) {
        case OracleFetch::Double: return SQLT_BDOUBLE;
        case OracleFetch::Raw: return SQLT_BIN;
        case OracleFetch::LongText: return SQLT_LVC;
        case OracleFetch::LongRaw: return SQLT_LVB;
        case OracleFetch::CharLob: return SQLT_CLOB;
        case OracleFetch::BinaryLob: return SQLT_BLOB;
        case OracleFetch::File: return SQLT_BFILEE;
        default: return SQLT_CHR;
    }
}

// These kinds get a locator instead of a buffer in Define and are read through ReadLob.
bool IsLob(OracleFetch fetch) {
    return fetch == OracleFetch::CharLob || fetch == OracleFetch::BinaryLob || fetch == OracleFetch::File;
}

}  // namespace

OracleResult::OracleResult(std::unique_ptr<OracleStatement> statement) : statement_(std::move(statement)) {
    OracleSession& s = statement_->Session();
    ub4 count = 0;
    // The number of select-list columns of the already executed statement.
    s.Check(s.Api().OCIAttrGet(statement_->Handle(), OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, s.Err()),
            "OCIAttrGet(column count)");
    // Sized once, before any Define, because OCIDefineByPos keeps pointers into each Slot (buffer,
    // indicator, length, return code); a later reallocation of slots_ would leave OCI writing to
    // freed memory.
    slots_.resize(count);
    try {
        for (ub4 position = 1; position <= count; ++position) {
            // OCI column positions start at 1, slot indexes at 0.
            Slot& slot = slots_[position - 1];
            slot.column = MapOracleColumn(Describe(position));
            Define(position, slot);
            // Kept in position order, which is the order Columns reports.
            infos_.push_back(slot.column.info);
        }
        ub4 prefetch = kPrefetchRows;
        s.Check(s.Api().OCIAttrSet(statement_->Handle(), OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS, s.Err()),
                "OCIAttrSet(prefetch rows)");
    } catch (...) {
        // A throwing constructor never runs the destructor, so locators that Define allocated for
        // earlier columns are freed here.
        FreeLocators();
        throw;
    }
}

OracleResult::~OracleResult() {
    // A closed session freed the locators with its environment.
    if (statement_ && statement_->IsAlive()) FreeLocators();
}

// Frees each allocated locator with the descriptor type Define allocated it with, and nulls it so
// a second call frees nothing twice.
void OracleResult::FreeLocators() {
    const OciApi& api = statement_->Session().Api();
    for (Slot& slot : slots_) {
        if (!slot.locator) continue;
        api.OCIDescriptorFree(slot.locator, slot.column.fetch == OracleFetch::File ? OCI_DTYPE_FILE : OCI_DTYPE_LOB);
        slot.locator = nullptr;
    }
}

// Every mandatory attribute is read through Attribute and throws on failure; the three optional
// ones below ignore a failed status. The parameter descriptor is freed on both the normal and the
// throwing path.
OracleColumnDescription OracleResult::Describe(ub4 position) const {
    const OracleSession& s = statement_->Session();
    void* param = nullptr;
    s.Check(s.Api().OCIParamGet(statement_->Handle(), OCI_HTYPE_STMT, s.Err(), &param, position), "OCIParamGet");
    OracleColumnDescription d;
    try {
        OraText* name = nullptr;
        ub4 nameLength = 0;
        s.Check(s.Api().OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, s.Err()),
                "OCIAttrGet(column name)");
        // OCI's name is not NUL-terminated, so the copy uses the length OCI reports.
        d.name.assign(reinterpret_cast<const char*>(name), nameLength);
        d.dataType = Attribute<ub2>(s, param, OCI_ATTR_DATA_TYPE, "OCIAttrGet(data type)");
        d.dataSize = Attribute<ub2>(s, param, OCI_ATTR_DATA_SIZE, "OCIAttrGet(data size)");
        d.precision = Attribute<sb2>(s, param, OCI_ATTR_PRECISION, "OCIAttrGet(precision)");
        d.scale = Attribute<sb1>(s, param, OCI_ATTR_SCALE, "OCIAttrGet(scale)");
        d.nullable = Attribute<ub1>(s, param, OCI_ATTR_IS_NULL, "OCIAttrGet(nullable)") != 0;
        // Character set form and size belong to text columns, identity to release 12.1 on:
        // where OCI has none, the defaults stand.
        ub1 form = 0;
        // A form of 0 leaves the description's default in place.
        if (s.Api().OCIAttrGet(param, OCI_DTYPE_PARAM, &form, nullptr, OCI_ATTR_CHARSET_FORM, s.Err()) == OCI_SUCCESS &&
            form != 0)
            d.charsetForm = form;
        ub2 chars = 0;
        if (s.Api().OCIAttrGet(param, OCI_DTYPE_PARAM, &chars, nullptr, OCI_ATTR_CHAR_SIZE, s.Err()) == OCI_SUCCESS)
            d.charSize = chars;
        ub8 properties = 0;
        if (s.Api().OCIAttrGet(param, OCI_DTYPE_PARAM, &properties, nullptr, OCI_ATTR_COL_PROPERTIES, s.Err()) ==
            OCI_SUCCESS)
            d.identity = (properties & OCI_ATTR_COL_PROPERTY_IS_IDENTITY) != 0;
    } catch (...) {
        s.Api().OCIDescriptorFree(param, OCI_DTYPE_PARAM);
        throw;
    }
    s.Api().OCIDescriptorFree(param, OCI_DTYPE_PARAM);
    return d;
}

// LOB kinds bind the address of slot.locator, which OCI fills for each row. All other kinds bind a
// zeroed buffer of bufferSize bytes. The indicator and the return code are always bound; the
// length only for kinds other than LOB and LONG.
void OracleResult::Define(ub4 position, Slot& slot) {
    OracleSession& s = statement_->Session();
    const OracleFetch fetch = slot.column.fetch;
    void* value = nullptr;
    sb4 size = 0;
    if (IsLob(fetch)) {
        const ub4 type = fetch == OracleFetch::File ? OCI_DTYPE_FILE : OCI_DTYPE_LOB;
        s.Check(s.Api().OCIDescriptorAlloc(s.Env(), &slot.locator, type, 0, nullptr), "OCIDescriptorAlloc(LOB)");
        value = &slot.locator;
        size = sizeof(void*);
    } else {
        // bufferSize comes from MapOracleColumn; a NUMBER column, for example, gets 130 bytes.
        slot.buffer.assign(slot.column.bufferSize, 0);
        value = slot.buffer.data();
        size = static_cast<sb4>(slot.buffer.size());
    }
    OCIDefine* define = nullptr;
    // LONG and LONG RAW carry their length in the buffer; the 16-bit length would not hold it.
    const bool lengthInBuffer = fetch == OracleFetch::LongText || fetch == OracleFetch::LongRaw;
    s.Check(s.Api().OCIDefineByPos(statement_->Handle(), &define, s.Err(), position, value, size, DefineType(fetch),
                                   &slot.indicator, lengthInBuffer || IsLob(fetch) ? nullptr : &slot.length,
                                   &slot.returnCode, OCI_DEFAULT),
            "OCIDefineByPos");
}

// After OCI_NO_DATA, this and every later call returns false without calling OCI. `row` is cleared
// only after a successful fetch.
bool OracleResult::Next(std::vector<TVariant>& row) {
    if (finished_) return false;
    OracleSession& s = statement_->Session();
    const sword status = s.Api().OCIStmtFetch2(statement_->Handle(), s.Err(), 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    if (status == OCI_NO_DATA) {
        finished_ = true;
        return false;
    }
    // Any status other than OCI_NO_DATA goes through Check, so OCI_SUCCESS_WITH_INFO still yields
    // the row.
    s.Check(status, "OCIStmtFetch2");
    row.clear();
    row.reserve(slots_.size());
    for (Slot& slot : slots_) {
        // An indicator of -1 marks NULL, which becomes an empty TVariant.
        if (slot.indicator == -1) {
            row.emplace_back();
            continue;
        }
        // Return code 1406, indicator -2 or a positive indicator all mean the value did not fit
        // the define buffer. The fetch throws rather than return a cut value.
        if (slot.returnCode == kTruncated || slot.indicator == -2 || slot.indicator > 0)
            throw DriverError("the value of column " + slot.column.info.name + " is longer than " +
                              std::to_string(slot.column.bufferSize) + " bytes and cannot be read whole");
        row.push_back(Value(slot));
    }
    return true;
}

TVariant OracleResult::Value(Slot& slot) const {
    const char* bytes = reinterpret_cast<const char*>(slot.buffer.data());
    switch (slot.column.fetch) {
        // Decodes the text into the field type and scale that MapNumber chose.
        case OracleFetch::Number:
            return DecodeOracleNumber(std::string_view(bytes, slot.length), slot.column.info.fieldType,
                                      slot.column.info.scale);
        case OracleFetch::DateTime: return DecodeOracleDateTime(std::string_view(bytes, slot.length));
        // TRUE/1 and FALSE/0 become booleans; any other text is returned unchanged as a string.
        case OracleFetch::Boolean: {
            const std::string text(bytes, slot.length);
            if (text == "TRUE" || text == "1") return true;
            if (text == "FALSE" || text == "0") return false;
            return text;
        }
        case OracleFetch::Double: {
            double value = 0;
            // SQLT_BDOUBLE fills the first 8 bytes; memcpy copies them without relying on the
            // buffer's alignment.
            std::memcpy(&value, slot.buffer.data(), sizeof value);
            return value;
        }
        case OracleFetch::Raw: return TBytes{std::string(bytes, slot.length)};
        case OracleFetch::LongText:
        case OracleFetch::LongRaw: {
            sb4 length = 0;
            // The first sb4 of the buffer holds the length and the data follows it. With a 16 MiB
            // buffer, a length may be at most 16 MiB minus 4 bytes.
            std::memcpy(&length, slot.buffer.data(), sizeof length);
            if (length < 0 || static_cast<size_t>(length) > slot.buffer.size() - sizeof length)
                throw DriverError("the value of column " + slot.column.info.name + " came with a wrong length");
            std::string data(bytes + sizeof length, static_cast<size_t>(length));
            if (slot.column.fetch == OracleFetch::LongRaw) return TBytes{std::move(data)};
            return data;
        }
        case OracleFetch::CharLob: return ReadLob(slot);
        case OracleFetch::BinaryLob:
        case OracleFetch::File: return TBytes{ReadLob(slot)};
        // Text leaves the switch and is returned as the bytes OCI wrote.
        case OracleFetch::Text: break;
    }
    return std::string(bytes, slot.length);
}

// Opens a BFILE read-only before reading and closes it afterwards, also when a read throws (that
// close's status is ignored). A CLOB is read in the character set form from its describe; all
// other kinds use SQLCS_IMPLICIT.
std::string OracleResult::ReadLob(Slot& slot) const {
    OracleSession& s = statement_->Session();
    const OciApi& api = s.Api();
    auto* lob = static_cast<OCILobLocator*>(slot.locator);
    const bool file = slot.column.fetch == OracleFetch::File;
    if (file) s.Check(api.OCILobFileOpen(s.Svc(), s.Err(), lob, OCI_FILE_READONLY), "OCILobFileOpen");
    const ub1 form =
        slot.column.fetch == OracleFetch::CharLob ? static_cast<ub1>(slot.column.charsetForm) : SQLCS_IMPLICIT;
    std::string data;
    std::vector<unsigned char> chunk(kLobChunk);
    ub1 which = OCI_FIRST_PIECE;
    try {
        for (;;) {
            // Both amounts 0: the whole LOB, one buffer at a time, however long it is.
            ub8 bytes = 0;
            ub8 chars = 0;
            // The offset is 1 because LOB offsets start at 1. OCI sets `bytes` to the amount it
            // wrote into this piece.
            const sword status = api.OCILobRead2(s.Svc(), s.Err(), lob, &bytes, &chars, 1, chunk.data(), chunk.size(),
                                                 which, nullptr, nullptr, 0, form);
            // OCI_NEED_DATA means more pieces follow. Any other status is checked, so a failure
            // throws before its piece is appended.
            if (status != OCI_NEED_DATA) s.Check(status, "OCILobRead2");
            data.append(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(bytes));
            if (status != OCI_NEED_DATA) break;
            // Every call after the first continues the same piecewise read.
            which = OCI_NEXT_PIECE;
        }
    } catch (...) {
        if (file) api.OCILobFileClose(s.Svc(), s.Err(), lob);
        throw;
    }
    if (file) s.Check(api.OCILobFileClose(s.Svc(), s.Err(), lob), "OCILobFileClose");
    return data;
}

}  // namespace drivers::oracle
