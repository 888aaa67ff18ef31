#include "PgStatement.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "PgTypes.h"

namespace drivers::postgresql {

namespace {

bool IsNumericType(Oid type) {
    return type == pgtype::kInt2 || type == pgtype::kInt4 || type == pgtype::kInt8 || type == pgtype::kNumeric ||
           type == pgtype::kFloat4 || type == pgtype::kFloat8 || type == pgtype::kOid;
}

// The server's text of a number, flag, date or time, written at `out` (kIsoTextRoom
// characters of room) so that binding a row formats into the statement's own buffers
// rather than into a new string per value; nullptr for a value spelt as its ToString.
char* PutScalarText(char* out, const TVariant& value, Oid type) {
    char* const room = out + kIsoTextRoom;
    switch (value.Type()) {
        case TVarType::Boolean:
            if (type == pgtype::kBool) {
                *out = value.GetBoolean() ? 't' : 'f';
                return out + 1;
            }
            if (IsNumericType(type)) {
                *out = value.GetBoolean() ? '1' : '0';
                return out + 1;
            }
            return nullptr;
        case TVarType::Integer: return std::to_chars(out, room, value.GetInteger()).ptr;
        case TVarType::Float: return std::to_chars(out, room, value.GetFloat()).ptr;
        case TVarType::Date: return PutIsoDate(out, value.GetDate());
        case TVarType::Time: return PutIsoTime(out, value.GetTime());
        case TVarType::DateTime:
            out = PutIsoDateTime(out, value.GetDateTime());
            // a timestamptz value is meant as UTC, whatever the session's time zone
            return type == pgtype::kTimestamptz ? std::copy_n("+00", 3, out) : out;
        default: return nullptr;
    }
}

}  // namespace

std::unique_ptr<PgStatement> PgStatement::Prepare(std::shared_ptr<PgSession> session, const std::string& sql) {
    const PgApi& api = session->Api();
    const std::string name = session->NextStatementName();
    session->Check(api.PQprepare(session->Handle(), name.c_str(), sql.c_str(), 0, nullptr));

    auto statement = std::make_unique<PgStatement>(session, name);
    PgResultPtr description = session->Check(api.PQdescribePrepared(session->Handle(), name.c_str()));
    const int count = api.PQnparams(description.get());
    for (int i = 0; i < count; ++i) statement->types_.push_back(api.PQparamtype(description.get(), i));
    statement->buffers_.resize(count);
    statement->values_.resize(count);
    statement->lengths_.resize(count);
    statement->formats_.resize(count);
    return statement;
}

PgStatement::PgStatement(std::shared_ptr<PgSession> session, std::string name)
    : session_(std::move(session)), name_(std::move(name)) {}

PgStatement::~PgStatement() { session_->Deallocate(name_); }

void PgStatement::Bind(int index, const TVariant& value) {
    const Oid type = types_[index];
    formats_[index] = 0;
    auto useText = [&](const std::string& text) {
        if (type == pgtype::kBytea) {
            formats_[index] = 1;
        } else if (std::memchr(text.data(), '\0', text.size())) {
            // a text parameter ends at its first NUL: refuse rather than cut it short
            throw DriverError("Parameter " + std::to_string(index + 1) +
                              " holds a NUL byte, which PostgreSQL accepts only for bytea values");
        }
        values_[index] = text.data();
        lengths_[index] = static_cast<int>(text.size());
    };

    switch (value.Type()) {
        case TVarType::Null:
            values_[index] = nullptr;
            lengths_[index] = 0;
            return;
        case TVarType::Decimal: return useText(value.GetDecimal().text);
        case TVarType::Text: return useText(value.GetText());
        case TVarType::Bytes: return useText(value.GetBytes().data);
        default: break;
    }
    std::string& buffer = buffers_[index];
    char text[kIsoTextRoom];
    if (const char* end = PutScalarText(text, value, type))
        buffer.assign(text, static_cast<size_t>(end - text));
    else
        buffer = value.ToString();
    values_[index] = buffer.c_str();
    lengths_[index] = static_cast<int>(buffer.size());
}

int64_t PgStatement::Execute(const std::vector<TVariant>& params) { return Run(params, false); }

int64_t PgStatement::ExecuteAndCommit(const std::vector<TVariant>& params) { return Run(params, true); }

PgPreparedCall PgStatement::Bound(const std::vector<TVariant>& params) {
    if (static_cast<int>(params.size()) != ParamCount())
        throw DriverError("The statement has " + std::to_string(ParamCount()) + " parameters, but " +
                          std::to_string(params.size()) + " values were given");
    for (int i = 0; i < ParamCount(); ++i) Bind(i, params[i]);
    return PgPreparedCall{name_.c_str(), ParamCount(), values_.data(), lengths_.data(), formats_.data()};
}

void PgStatement::AppendCopyLine(const std::vector<TVariant>& params, std::string& line) {
    static const char kHex[] = "0123456789abcdef";
    Bound(params);
    for (int i = 0; i < ParamCount(); ++i) {
        if (i > 0) line += '\t';
        if (!values_[i]) {
            line += "\\N";
            continue;
        }
        const std::string_view value(values_[i], static_cast<size_t>(lengths_[i]));
        if (formats_[i] == 1) {
            // bytea's hex form, its backslash doubled as COPY reads backslashes
            line += "\\\\x";
            for (unsigned char byte : value) {
                line += kHex[byte >> 4];
                line += kHex[byte & 15];
            }
            continue;
        }
        for (char c : value) {
            switch (c) {
                case '\\': line += "\\\\"; break;
                case '\t': line += "\\t"; break;
                case '\n': line += "\\n"; break;
                case '\r': line += "\\r"; break;
                default: line += c;
            }
        }
    }
    line += '\n';
}

int64_t PgStatement::Run(const std::vector<TVariant>& params, bool commit) {
    PgResultPtr result = session_->RunPrepared(Bound(params), commit);
    // an empty count (a statement that reports none) stays 0
    const char* count = session_->Api().PQcmdTuples(result.get());
    int64_t rows = 0;
    std::from_chars(count, count + std::strlen(count), rows);
    return rows;
}

}  // namespace drivers::postgresql
