#include "TdsSql.h"

#include <sybdb.h>

#include <cctype>

#include "TdsValues.h"
#include "drivers/Driver.h"

namespace drivers::freetds {

namespace {

// XSYBNVARCHAR, which sybdb.h does not name: text the library sends as UTF-16.
constexpr int kNVarCharParameter = 231;

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#' || c == '$';
}

bool IsPlainIdentifier(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

const std::string& CheckedSavepointName(const std::string& name) {
    if (!IsPlainIdentifier(name)) throw DriverError("invalid savepoint name \"" + name + "\"");
    return name;
}

// The offset just past a quoted run starting at `start` whose closing character is
// `close`; a doubled closing character stays inside.
size_t SkipQuoted(const std::string& sql, size_t start, char close) {
    size_t i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == close) {
            if (i + 1 < sql.size() && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

// Past a block comment starting at `start`; T-SQL block comments nest.
size_t SkipBlockComment(const std::string& sql, size_t start) {
    int depth = 0;
    size_t i = start;
    while (i + 1 < sql.size()) {
        if (sql[i] == '/' && sql[i + 1] == '*') {
            ++depth;
            i += 2;
        } else if (sql[i] == '*' && sql[i + 1] == '/') {
            i += 2;
            if (--depth == 0) return i;
        } else {
            ++i;
        }
    }
    return sql.size();
}

}  // namespace

std::string ServerAddress(const std::string& host, int port) {
    const std::string server = host.empty() ? "localhost" : host;
    if (port <= 0 || server.find('\\') != std::string::npos) return server;
    return server + ":" + std::to_string(port);
}

std::string UnquoteDatabaseName(const std::string& name) {
    if (name.size() < 2 || name.front() != '[' || name.back() != ']') return name;
    std::string plain;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        plain += name[i];
        if (name[i] == ']' && i + 2 < name.size() && name[i + 1] == ']') ++i;
    }
    return plain;
}

std::string QuoteName(const std::string& name) {
    std::string quoted = "[";
    for (char c : name) {
        quoted += c;
        if (c == ']') quoted += ']';
    }
    return quoted + "]";
}

std::string UseDatabaseSql(const std::string& database) { return "USE " + QuoteName(UnquoteDatabaseName(database)); }

const char* SessionSetupSql() {
    return "SET TEXTSIZE 2147483647; SET ANSI_NULLS ON; SET ANSI_PADDING ON; SET ANSI_WARNINGS ON; "
           "SET ARITHABORT ON; SET CONCAT_NULL_YIELDS_NULL ON; SET QUOTED_IDENTIFIER ON; "
           "SET NUMERIC_ROUNDABORT OFF";
}

std::string SavepointSql(const std::string& name) { return "SAVE TRANSACTION " + CheckedSavepointName(name); }

std::string RollbackToSavepointSql(const std::string& name) {
    return "ROLLBACK TRANSACTION " + CheckedSavepointName(name);
}

std::vector<MarkerSpan> FindParameterMarkers(const std::string& sql) {
    std::vector<MarkerSpan> markers;
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        if (c == '\'' || c == '"') {
            i = SkipQuoted(sql, i, c);
        } else if (c == '[') {
            i = SkipQuoted(sql, i, ']');
        } else if (c == '-' && next == '-') {
            const size_t end = sql.find('\n', i);
            i = end == std::string::npos ? sql.size() : end + 1;
        } else if (c == '/' && next == '*') {
            i = SkipBlockComment(sql, i);
        } else if (c == '@' && (next == 'P' || next == 'p') && (i == 0 || !IsIdentifierChar(sql[i - 1]))) {
            size_t end = i + 2;
            while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) ++end;
            const bool digits = end > i + 2 && end - (i + 2) <= 6;
            if (digits && (end == sql.size() || !IsIdentifierChar(sql[end]))) {
                const int number = std::stoi(sql.substr(i + 2, end - i - 2));
                if (number >= 1) markers.push_back(MarkerSpan{i, end - i, number - 1});
            }
            i = end;
        } else if (IsIdentifierChar(c)) {
            while (i < sql.size() && IsIdentifierChar(sql[i])) ++i;
        } else {
            ++i;
        }
    }
    return markers;
}

std::string ReplaceMarkers(const std::string& sql, const std::vector<MarkerSpan>& markers,
                           const std::vector<const char*>& literals) {
    std::string result;
    result.reserve(sql.size());
    size_t copied = 0;
    for (const MarkerSpan& marker : markers) {
        const char* literal =
            static_cast<size_t>(marker.index) < literals.size() ? literals[static_cast<size_t>(marker.index)] : nullptr;
        if (!literal) continue;
        result.append(sql, copied, marker.offset - copied);
        result += literal;
        copied = marker.offset + marker.length;
    }
    result.append(sql, copied, std::string::npos);
    return result;
}

std::string NaturalParameterType(const TVariant& value) {
    switch (value.Type()) {
        case TVarType::Boolean: return "bit";
        case TVarType::Integer: return "bigint";
        case TVarType::Float: return "float";
        case TVarType::Decimal:
            if (auto numeric = EncodeNumeric(value.GetDecimal()))
                return "decimal(38," + std::to_string(numeric->scale) + ")";
            return "nvarchar(max)";
        case TVarType::Date: return "date";
        case TVarType::Time: return "time(7)";
        case TVarType::DateTime: return "datetime2(7)";
        case TVarType::Bytes: return "varbinary(max)";
        case TVarType::Null:
        case TVarType::Text: break;
    }
    return "nvarchar(max)";
}

std::string WidenedParameterType(const std::string& suggested) {
    std::string lower;
    for (char c : suggested) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string base = lower.substr(0, lower.find('('));
    if (base == "char" || base == "varchar" || base == "nchar" || base == "nvarchar" || base == "text" ||
        base == "ntext")
        return "nvarchar(max)";
    if (base == "binary" || base == "varbinary" || base == "image") return "varbinary(max)";
    return lower;
}

int NullParameterType(const std::string& declaredType) {
    const std::string base = declaredType.substr(0, declaredType.find('('));
    if (base == "binary" || base == "varbinary" || base == "image" || base == "timestamp" || base == "rowversion")
        return SYBVARBINARY;
    if (base == "date" || base == "time" || base == "datetime2" || base == "datetimeoffset" || base == "datetime" ||
        base == "smalldatetime")
        return SYBMSDATETIME2;
    return kNVarCharParameter;
}

std::string ParameterDeclarations(const std::vector<std::string>& types) {
    std::string declarations;
    for (size_t i = 0; i < types.size(); ++i) {
        if (i) declarations += ", ";
        declarations += "@P" + std::to_string(i + 1) + " " + types[i];
    }
    return declarations;
}

}  // namespace drivers::freetds
