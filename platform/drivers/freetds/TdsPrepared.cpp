/*
 * Turns each execution of a statement with @P<n> markers into a call of sp_executesql whose
 * parameters carry the values with DB-Library types. The constructor finds the markers, takes the
 * parameter count from the highest marker number, and may ask the server once for the parameters'
 * types. DeclarationsFor then picks a type for each parameter from three sources: the described
 * types, the values' own types, or the previous execution's types. SendCall runs inside the
 * session's Call. It first swaps the markers of empty values for literals, then fills member
 * buffers that every execution reuses and sends each parameter from them.
 */
#include "TdsPrepared.h"

#include <algorithm>

#include "TdsValues.h"
#include "data/TextScan.h"

namespace drivers::freetds {

namespace {

// XSYBNVARCHAR: text that DB-Library converts from UTF-8 and sends as UTF-16.
constexpr int kNVarChar = 231;
// Longer texts go as nvarchar(max) (SYBNTEXT), longer byte strings as varbinary(max).
constexpr size_t kLongestShortText = 4000;
constexpr size_t kLongestShortBinary = 8000;

// Only drops const, so that const values can be handed to dbrpcparam, whose data parameter is a
// non-const BYTE*.
BYTE* Bytes(const void* data) { return static_cast<BYTE*>(const_cast<void*>(data)); }

bool SendText(const TdsApi& api, DBPROCESS* process, const char* name, const std::string& text) {
    // Chooses by byte length of the UTF-8 text: 4000 bytes still go as nvarchar, 4001 bytes as
    // SYBNTEXT. The pointer must stay valid until dbrpcsend; here it points into sql_, statement_,
    // declarations_ or the caller's parameters.
    const int type = text.size() <= kLongestShortText ? kNVarChar : SYBNTEXT;
    return api.dbrpcparam(process, name, 0, type, -1, static_cast<DBINT>(text.size()), Bytes(text.data())) != FAIL;
}

// A zero length with no data sends the parameter as NULL of `type`; every caller passes
// NullParameterType of the declared type.
bool SendNull(const TdsApi& api, DBPROCESS* process, const char* name, int type) {
    return api.dbrpcparam(process, name, 0, type, -1, 0, nullptr) != FAIL;
}

// Compares the lowercased column name with `name`, which must itself be lowercase, and returns the
// first match's 0-based index, or -1 when no column matches.
int ColumnIndex(const std::vector<ColumnInfo>& columns, const char* name) {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (textscan::LowerAscii(columns[i].name) == name) return static_cast<int>(i);
    }
    return -1;
}

// "@P3" -> 2; -1 for any other name.
int MarkerIndex(const std::string& name) {
    // Checking for more than 99999 before each further digit accepts at most six digits, as
    // MarkerNumber does, so the number cannot overflow. "@P0" gives -1, which the caller's range
    // check drops.
    if (name.size() < 3 || name[0] != '@' || (name[1] != 'P' && name[1] != 'p')) return -1;
    int number = 0;
    for (size_t i = 2; i < name.size(); ++i) {
        if (!textscan::IsAsciiDigit(name[i]) || number > 99999) return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number - 1;
}

// Empty text and empty byte strings get a literal in the statement in SendCall; NULL values are
// not counted here.
bool IsEmptyString(const TVariant& value) {
    return (value.Type() == TVarType::Text && value.GetText().empty()) ||
           (value.Type() == TVarType::Bytes && value.GetBytes().data.empty());
}

}  // namespace

TdsPreparedStatement::TdsPreparedStatement(std::shared_ptr<TdsSession> session, std::string sql, bool describe)
    : session_(std::move(session)), sql_(std::move(sql)), markers_(FindParameterMarkers(sql_)) {
    // Only space, tab, CR and LF count as blank, and a statement of those alone is refused before
    // any server call.
    if (sql_.find_first_not_of(" \t\r\n") == std::string::npos) throw DriverError("the statement is empty");
    // The count is the highest marker number, not the number of markers. "@P1 ... @P3" needs three
    // values even though @P2 never appears, while "@P1 + @P1" needs one.
    for (const MarkerSpan& marker : markers_) paramCount_ = std::max(paramCount_, marker.index + 1);
    for (int i = 1; i <= paramCount_; ++i) names_.push_back("@P" + std::to_string(i));
    // The per-parameter vectors are sized now, so DeclarationsFor and SendCall can index them
    // without checks; Run refuses any other number of values first.
    lastTypes_.resize(static_cast<size_t>(paramCount_));
    types_.resize(static_cast<size_t>(paramCount_));
    literals_.resize(static_cast<size_t>(paramCount_));
    if (describe) Describe();
}

void TdsPreparedStatement::Describe() {
    // A statement without markers has nothing to declare, and SendCall then sends no @params at
    // all.
    if (paramCount_ == 0) return;
    try {
        // A DriverQuery does not begin the lazy transaction; a failure raises DriverError into the
        // catch below.
        TdsOutcome outcome = session_->Call(TdsSession::Purpose::DriverQuery, [this](const TdsApi& api, DBPROCESS* p) {
            return api.dbrpcinit(p, "sp_describe_undeclared_parameters", 0) != FAIL &&
                   SendText(api, p, "@tsql", sql_) && api.dbrpcsend(p) != FAIL;
        });
        const int nameColumn = ColumnIndex(outcome.columns, "name");
        const int typeColumn = ColumnIndex(outcome.columns, "suggested_system_type_name");
        // Without both columns the result cannot be used: describedTypes_ stays empty and each
        // execution declares from its values.
        if (nameColumn < 0 || typeColumn < 0) return;
        std::vector<std::string> types(static_cast<size_t>(paramCount_));
        for (const std::vector<TVariant>& row : outcome.rows) {
            const int index = MarkerIndex(row[static_cast<size_t>(nameColumn)].ToString());
            const TVariant& type = row[static_cast<size_t>(typeColumn)];
            // A row whose name is no marker in range, or whose suggested type is NULL, leaves that
            // parameter undescribed.
            if (index >= 0 && index < paramCount_ && !type.IsNull())
                types[static_cast<size_t>(index)] = WidenedParameterType(type.ToString());
        }
        // Only when every parameter got a type are the declarations fixed for good. Otherwise the
        // known types are kept per parameter and mixed with value types in DeclarationsFor.
        fullyDescribed_ = std::none_of(types.begin(), types.end(), [](const std::string& t) { return t.empty(); });
        if (fullyDescribed_) {
            declarations_ = ParameterDeclarations(types);
            types_ = types;
        }
        describedTypes_ = std::move(types);
    } catch (const DriverError&) {
        // Servers before 2012, and statements the server cannot analyse, are declared from
        // the values of each execution instead.
        describedTypes_.clear();
        // Finish does not check driver queries for a dropped transaction, so the failed describe
        // call does it here, and later work is refused if the user's transaction was lost.
        session_->NoteFailureInTransaction();
    }
}

const std::string& TdsPreparedStatement::DeclarationsFor(const std::vector<TVariant>& params) {
    if (fullyDescribed_) return declarations_;
    // For each parameter, a described type wins. Otherwise a non-NULL value's natural type is used
    // and remembered in lastTypes_. Otherwise the type remembered from an earlier execution is
    // used, or nvarchar(max) when none was seen. Example: values (5, NULL) and then (NULL, NULL)
    // declare @P1 bigint both times, while @P2 stays nvarchar(max).
    for (size_t i = 0; i < params.size(); ++i) {
        if (!describedTypes_.empty() && !describedTypes_[i].empty()) {
            types_[i] = describedTypes_[i];
        } else if (!params[i].IsNull()) {
            types_[i] = lastTypes_[i] = NaturalParameterType(params[i]);
        } else {
            types_[i] = lastTypes_[i].empty() ? "nvarchar(max)" : lastTypes_[i];
        }
    }
    // Rebuilt on every call, so the returned reference holds only until the next call.
    declarations_ = ParameterDeclarations(types_);
    return declarations_;
}

int64_t TdsPreparedStatement::Execute(const std::vector<TVariant>& params) { return Run(params).rowsAffected; }

TdsOutcome TdsPreparedStatement::Run(const std::vector<TVariant>& params) {
    // Checked before Call, so a wrong count neither starts the transaction nor touches the
    // connection.
    if (static_cast<int>(params.size()) != paramCount_)
        throw DriverError("the statement takes " + std::to_string(paramCount_) + " parameters, " +
                          std::to_string(params.size()) + " were given");
    return session_->Call(TdsSession::Purpose::UserStatement,
                          [this, &params](const TdsApi& api, DBPROCESS* p) { return SendCall(api, p, params); });
}

bool TdsPreparedStatement::SendCall(const TdsApi& api, DBPROCESS* process, const std::vector<TVariant>& params) {
    // Must run first, because it fills types_, which the NULL cases below read.
    const std::string& declarations = DeclarationsFor(params);
    bool replaced = false;
    for (size_t i = 0; i < params.size(); ++i) {
        literals_[i] = nullptr;
        // A zero length already means NULL (as SendNull shows). So an empty text or byte value has
        // its marker replaced in the statement by N'' or 0x, and its parameter goes as NULL below.
        if (IsEmptyString(params[i])) {
            literals_[i] = params[i].Type() == TVarType::Text ? "N''" : "0x";
            replaced = true;
        }
    }
    // statement_ is rebuilt and sent only when some value was empty; otherwise sql_ goes as it is.
    // Every marker of that parameter is replaced, so "@P1 = @P1" with an empty text becomes "N'' =
    // N''".
    if (replaced) statement_ = ReplaceMarkers(sql_, markers_, literals_);

    // These buffers are sized before any dbrpcparam and never resized afterwards. The addresses
    // handed to DB-Library therefore stay valid until dbrpcsend.
    numerics_.assign(params.size(), DBNUMERIC{});
    dates_.assign(params.size(), DBDATETIMEALL{});
    integers_.assign(params.size(), 0);
    floats_.assign(params.size(), 0);
    bits_.assign(params.size(), 0);

    if (api.dbrpcinit(process, "sp_executesql", 0) == FAIL) return false;
    if (!SendText(api, process, "@stmt", replaced ? statement_ : sql_)) return false;
    // With no parameters, @params is left out entirely.
    if (paramCount_ > 0 && !SendText(api, process, "@params", declarations)) return false;

    for (size_t i = 0; i < params.size(); ++i) {
        const char* name = names_[i].c_str();
        const TVariant& value = params[i];
        bool ok = true;
        switch (value.Type()) {
            // NULL goes with the broad DB-Library type of the declared SQL type, for example
            // SYBMSDATETIME2 for a date.
            case TVarType::Null: ok = SendNull(api, process, name, NullParameterType(types_[i])); break;
            case TVarType::Boolean:
                bits_[i] = value.GetBoolean() ? 1 : 0;
                ok = api.dbrpcparam(process, name, 0, SYBBIT, -1, -1, &bits_[i]) != FAIL;
                break;
            case TVarType::Integer:
                integers_[i] = value.GetInteger();
                ok = api.dbrpcparam(process, name, 0, SYBINT8, -1, -1, Bytes(&integers_[i])) != FAIL;
                break;
            case TVarType::Float:
                floats_[i] = value.GetFloat();
                ok = api.dbrpcparam(process, name, 0, SYBFLT8, -1, -1, Bytes(&floats_[i])) != FAIL;
                break;
            case TVarType::Decimal:
                // EncodeNumeric gives nothing when the value does not fit numeric(38). The text
                // sent instead matches the nvarchar(max) that NaturalParameterType declares for
                // such a value.
                if (auto numeric = EncodeNumeric(value.GetDecimal())) {
                    numerics_[i] = *numeric;
                    ok = api.dbrpcparam(process, name, 0, SYBDECIMAL, -1, sizeof(DBNUMERIC), Bytes(&numerics_[i])) !=
                         FAIL;
                } else {
                    // More digits than numeric(38) holds: the server reads the text itself.
                    ok = SendText(api, process, name, value.GetDecimal().text);
                }
                break;
            case TVarType::Text:
                // An empty text's marker became N'': the parameter itself goes as NULL.
                ok = value.GetText().empty() ? SendNull(api, process, name, NullParameterType(types_[i]))
                                             : SendText(api, process, name, value.GetText());
                break;
            case TVarType::Bytes: {
                const std::string& data = value.GetBytes().data;
                if (data.empty()) {
                    ok = SendNull(api, process, name, NullParameterType(types_[i]));
                } else {
                    // Byte strings up to 8000 bytes go as varbinary; longer ones go as SYBIMAGE.
                    const int type = data.size() <= kLongestShortBinary ? SYBVARBINARY : SYBIMAGE;
                    ok = api.dbrpcparam(process, name, 0, type, -1, static_cast<DBINT>(data.size()),
                                        Bytes(data.data())) != FAIL;
                }
                break;
            }
            case TVarType::Date:
                dates_[i] = EncodeDate(value.GetDate());
                // Date and DateTime both go as SYBMSDATETIME2; they differ only in what EncodeDate
                // and EncodeDateTime fill and in their declared types.
                ok = api.dbrpcparam(process, name, 0, SYBMSDATETIME2, -1, sizeof(DBDATETIMEALL), Bytes(&dates_[i])) !=
                     FAIL;
                break;
            case TVarType::Time:
                dates_[i] = EncodeTime(value.GetTime());
                ok = api.dbrpcparam(process, name, 0, SYBMSTIME, -1, sizeof(DBDATETIMEALL), Bytes(&dates_[i])) != FAIL;
                break;
            case TVarType::DateTime:
                dates_[i] = EncodeDateTime(value.GetDateTime());
                ok = api.dbrpcparam(process, name, 0, SYBMSDATETIME2, -1, sizeof(DBDATETIMEALL), Bytes(&dates_[i])) !=
                     FAIL;
                break;
        }
        // The first refused parameter stops the call; Call then sees false, and Finish cancels and
        // raises with the library's messages.
        if (!ok) return false;
    }
    return api.dbrpcsend(process) != FAIL;
}

int64_t TdsPreparedStatement::ExecuteAndCommit(const std::vector<TVariant>& params) {
    // Commit runs only after Execute returned; a failing execution raises first and leaves the
    // transaction to the caller.
    const int64_t affected = Execute(params);
    session_->Commit();
    return affected;
}

}  // namespace drivers::freetds
