/*
 * Binds parameter values by name (:1, :2, ...) to a prepared Oracle statement and executes it.
 * Each parameter index owns fixed slots for its indicator, integer, double, text and timestamp
 * descriptor, because the bind hands OCI addresses that the statement reads when it executes. The
 * vectors are sized once in the constructor and never resized, so those addresses stay put between
 * Bind and Execute. Query hands the OracleStatement over to an OracleResult, after which this
 * object can no longer execute.
 */
#include "OraclePrepared.h"

#include "OracleResult.h"
#include "OracleSql.h"

namespace drivers::oracle {

using namespace oci;

namespace {

// Longer texts and byte strings are bound as LONG and LONG RAW, which LOB columns take.
constexpr size_t kLongestInline = 32767;

}  // namespace

OraclePreparedStatement::OraclePreparedStatement(std::shared_ptr<OracleSession> session, const std::string& sql)
    : session_(session), statement_(std::make_unique<OracleStatement>(session, sql)), paramCount_(ParameterCount(sql)) {
    for (int i = 1; i <= paramCount_; ++i) names_.push_back(":" + std::to_string(i));
    const size_t count = static_cast<size_t>(paramCount_);
    indicators_.resize(count);
    integers_.resize(count);
    doubles_.resize(count);
    texts_.resize(count);
    // Timestamp descriptors are allocated on the first Date or DateTime bind of a position and
    // reused afterwards.
    timestamps_.resize(count, nullptr);
}

OraclePreparedStatement::~OraclePreparedStatement() {
    // A closed session freed the descriptors with its environment.
    if (!session_->IsOpen()) return;
    const OciApi& api = session_->Api();
    for (void* timestamp : timestamps_)
        if (timestamp) api.OCIDescriptorFree(timestamp, OCI_DTYPE_TIMESTAMP);
}

OracleStatement& OraclePreparedStatement::Statement() const {
    // statement_ is null once Query has moved it into a result.
    if (!statement_) throw DriverError("the statement was handed over to the rows of its query");
    return *statement_;
}

int64_t OraclePreparedStatement::Execute(const std::vector<TVariant>& params) {
    // The count is checked before any bind, so a wrong count leaves every slot as it was.
    if (static_cast<int>(params.size()) != paramCount_)
        throw DriverError("the statement takes " + std::to_string(paramCount_) + " parameters, " +
                          std::to_string(params.size()) + " were given");
    OracleStatement& statement = Statement();
    // Every parameter is rebound on each call, since a slot's type, length or address may differ
    // from the last call.
    for (size_t i = 0; i < params.size(); ++i) Bind(i, params[i]);
    statement.Execute();
    // A query reports 0 here; its rows come from the result instead.
    return statement.IsQuery() ? 0 : statement.RowCount();
}

// A query's values are read when it executes, so its rows need none of the bound storage.
std::unique_ptr<Result> OraclePreparedStatement::Query(const std::vector<TVariant>& params, int64_t& rowsAffected) {
    rowsAffected = Execute(params);
    if (!Statement().IsQuery()) return std::make_unique<OracleEmptyResult>();
    return std::make_unique<OracleResult>(std::move(statement_));
}

void OraclePreparedStatement::Bind(size_t index, const TVariant& value) {
    OracleSession& s = Statement().Session();
    const OciApi& api = s.Api();
    // An indicator of 0 means a value; the NULL case sets -1 and still binds a one-byte buffer.
    sb2& indicator = indicators_[index];
    indicator = 0;
    void* data = nullptr;
    sb4 size = 0;
    ub2 type = SQLT_CHR;
    auto bindText = [&](std::string text, ub2 shortType, ub2 longType) {
        texts_[index] = std::move(text);
        data = texts_[index].data();
        size = static_cast<sb4>(texts_[index].size());
        // A 40000-byte text exceeds 32767 and goes as the long type; a text of exactly 32767 bytes
        // still goes as the short type.
        type = texts_[index].size() <= kLongestInline ? shortType : longType;
    };
    switch (value.Type()) {
        case TVarType::Null:
            indicator = -1;
            texts_[index].assign(1, '\0');
            data = texts_[index].data();
            size = 1;
            break;
        case TVarType::Boolean:
        case TVarType::Integer:
            // A boolean becomes the integer 1 for true and 0 for false.
            integers_[index] = value.Type() == TVarType::Boolean ? (value.GetBoolean() ? 1 : 0) : value.GetInteger();
            data = &integers_[index];
            size = sizeof(int64_t);
            type = SQLT_INT;
            break;
        case TVarType::Float:
            doubles_[index] = value.GetFloat();
            data = &doubles_[index];
            size = sizeof(double);
            type = SQLT_BDOUBLE;
            break;
        // The session reads "." as the decimal point (NLS_NUMERIC_CHARACTERS).
        case TVarType::Decimal: bindText(value.GetDecimal().text, SQLT_CHR, SQLT_CHR); break;
        case TVarType::Text: bindText(value.GetText(), SQLT_CHR, SQLT_LNG); break;
        case TVarType::Bytes: bindText(value.GetBytes().data, SQLT_BIN, SQLT_LBI); break;
        // Oracle has no time-of-day type: a time goes as its text.
        case TVarType::Time: bindText(FormatIsoTime(value.GetTime()), SQLT_CHR, SQLT_CHR); break;
        case TVarType::Date:
        case TVarType::DateTime: {
            const TDateTime dt =
                value.Type() == TVarType::Date ? TDateTime{value.GetDate(), TTime{}} : value.GetDateTime();
            void*& timestamp = timestamps_[index];
            // The descriptor comes from the environment handle and is freed in the destructor
            // while the session is open.
            if (!timestamp)
                s.Check(api.OCIDescriptorAlloc(s.Env(), &timestamp, OCI_DTYPE_TIMESTAMP, 0, nullptr),
                        "OCIDescriptorAlloc(timestamp)");
            s.Check(api.OCIDateTimeConstruct(s.Env(), s.Err(), static_cast<OCIDateTime*>(timestamp),
                                             static_cast<sb2>(dt.date.year), static_cast<ub1>(dt.date.month),
                                             static_cast<ub1>(dt.date.day), static_cast<ub1>(dt.time.hour),
                                             static_cast<ub1>(dt.time.minute), static_cast<ub1>(dt.time.second),
                                             static_cast<ub4>(dt.time.microsecond) * 1000u, nullptr, 0),
                    "OCIDateTimeConstruct");
            // The bind gets the address of the slot holding the descriptor pointer, so that slot
            // in timestamps_ must stay in place until execution.
            data = &timestamp;
            size = sizeof(void*);
            type = SQLT_TIMESTAMP;
            break;
        }
    }
    OCIBind* bind = nullptr;
    const std::string& name = names_[index];
    // The indicator is passed from indicators_ so OCI sees -1 for NULL. The trailing nulls and
    // zeros ask for no length or return-code arrays and a single, non-array value.
    s.Check(api.OCIBindByName(Statement().Handle(), &bind, s.Err(), reinterpret_cast<const OraText*>(name.data()),
                              static_cast<sb4>(name.size()), data, size, type, &indicator, nullptr, nullptr, 0, nullptr,
                              OCI_DEFAULT),
            "OCIBindByName");
}

int64_t OraclePreparedStatement::ExecuteAndCommit(const std::vector<TVariant>& params) {
    const int64_t affected = Execute(params);
    // The commit runs only after Execute returns, so a failed execution commits nothing.
    Statement().Session().Commit();
    return affected;
}

}  // namespace drivers::oracle
