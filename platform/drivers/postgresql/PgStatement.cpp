#include "PgStatement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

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

// A text parameter ends at its first NUL: refused rather than cut short.
void CheckTextParameter(int index, std::string_view text) {
    if (std::memchr(text.data(), '\0', text.size()))
        throw DriverError("Parameter " + std::to_string(index + 1) +
                          " holds a NUL byte, which PostgreSQL accepts only for bytea values");
}

// bytea's hex form, its backslash doubled as COPY reads backslashes.
void AppendCopyBytea(std::string_view bytes, std::string& line) {
    static const char kHex[] = "0123456789abcdef";
    const size_t at = line.size();
    line.resize(at + 3 + 2 * bytes.size());
    char* out = line.data() + at;
    out = std::copy_n("\\\\x", 3, out);
    for (unsigned char byte : bytes) {
        *out++ = kHex[byte >> 4];
        *out++ = kHex[byte & 15];
    }
}

// The characters that COPY's text format escapes, and NUL, which no text parameter holds:
// one lookup a byte finds them all.
constexpr std::array<char, 256> kCopyEscapes = [] {
    std::array<char, 256> escapes{};
    escapes['\\'] = '\\';
    escapes['\t'] = 't';
    escapes['\n'] = 'n';
    escapes['\r'] = 'r';
    escapes['\0'] = '0';
    return escapes;
}();

// The text of parameter `index` with COPY's escapes, refused as Bind refuses it when it
// holds a NUL; one pass over it, the runs between the characters that need an escape going
// in whole.
void AppendCopyEscaped(int index, std::string_view text, std::string& line) {
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char escape = kCopyEscapes[static_cast<unsigned char>(text[i])];
        if (!escape) continue;
        if (escape == '0') CheckTextParameter(index, text);
        line.append(text.data() + run, i - run);
        line += '\\';
        line += escape;
        run = i + 1;
    }
    line.append(text.data() + run, text.size() - run);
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
        if (type == pgtype::kBytea)
            formats_[index] = 1;
        else
            CheckTextParameter(index, text);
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
    CheckParamCount(params.size());
    for (int i = 0; i < ParamCount(); ++i) Bind(i, params[i]);
    return PgPreparedCall{name_.c_str(), ParamCount(), values_.data(), lengths_.data(), formats_.data()};
}

void PgStatement::CheckParamCount(size_t given) const {
    if (static_cast<int>(given) != ParamCount())
        throw DriverError("The statement has " + std::to_string(ParamCount()) + " parameters, but " +
                          std::to_string(given) + " values were given");
}

// Written straight from the values, into the line: the same texts Bind gives them.
void PgStatement::AppendCopyLine(const std::vector<TVariant>& params, std::string& line) {
    CheckParamCount(params.size());
    for (int i = 0; i < ParamCount(); ++i) {
        if (i > 0) line += '\t';
        const TVariant& value = params[static_cast<size_t>(i)];
        const std::string* text = nullptr;
        switch (value.Type()) {
            case TVarType::Null: line += "\\N"; continue;
            case TVarType::Decimal: text = &value.GetDecimal().text; break;
            case TVarType::Text: text = &value.GetText(); break;
            case TVarType::Bytes: text = &value.GetBytes().data; break;
            default: break;
        }
        if (text && types_[i] == pgtype::kBytea) {
            AppendCopyBytea(*text, line);
        } else if (text) {
            AppendCopyEscaped(i, *text, line);
        } else {
            char scalar[kIsoTextRoom];
            if (const char* end = PutScalarText(scalar, value, types_[i]))
                line.append(scalar, static_cast<size_t>(end - scalar));
            else
                AppendCopyEscaped(i, value.ToString(), line);
        }
    }
    line += '\n';
}

int64_t PgStatement::Run(const std::vector<TVariant>& params, bool commit) {
    return AffectedRows(session_->RunPrepared(Bound(params), commit).get());
}

void PgStatement::StartExecuteAndCommit(const std::vector<TVariant>& params) {
    sentAlone_ = session_->SendPreparedAlone(Bound(params));
    if (!sentAlone_) PreparedStatement::StartExecuteAndCommit(params);
}

int64_t PgStatement::FinishExecuteAndCommit() {
    if (!std::exchange(sentAlone_, false)) return PreparedStatement::FinishExecuteAndCommit();
    return AffectedRows(session_->FinishPreparedAlone().get());
}

int64_t PgStatement::AffectedRows(PGresult* result) const {
    // an empty count (a statement that reports none) stays 0
    const char* count = session_->Api().PQcmdTuples(result);
    int64_t rows = 0;
    std::from_chars(count, count + std::strlen(count), rows);
    return rows;
}

}  // namespace drivers::postgresql
