/*
 * Builds the Transact-SQL text the driver sends and the SQL types of parameters. Given the T-SQL
 * rules for comments, quotes and brackets, the shared scanner yields words, and words of the form
 * @P<n> become marker spans. ReplaceMarkers later swaps chosen markers for literals. Type helpers
 * map values or the server's suggestions to declarations, declarations to the DB-Library type of a
 * NULL, and a type list to the @params text.
 */
#include "TdsSql.h"

#include <sybdb.h>

#include "FreeTdsDriver.h"
#include "TdsValues.h"
#include "data/TextScan.h"
#include "drivers/Driver.h"

namespace drivers::freetds {

namespace {

// XSYBNVARCHAR, which sybdb.h does not name: text the library sends as UTF-16.
constexpr int kNVarCharParameter = 231;

// '@' and '#' count as word characters, so "@P12" reaches MarkerNumber as one word.
bool IsIdentifierChar(char c) { return IsCommonWordChar(c) || c == '@' || c == '#'; }

// Allows only ASCII letters, digits and underscores, not starting with a digit, since savepoint
// names go into the SQL unquoted.
bool IsPlainIdentifier(const std::string& name) {
    if (name.empty() || !(textscan::IsAsciiLetter(name[0]) || name[0] == '_')) return false;
    for (char c : name)
        if (!(textscan::IsAsciiLetter(c) || textscan::IsAsciiDigit(c) || c == '_')) return false;
    return true;
}

const std::string& CheckedSavepointName(const std::string& name) {
    if (!IsPlainIdentifier(name)) throw DriverError("invalid savepoint name \"" + name + "\"");
    return name;
}

size_t SkipQuotedText(const std::string& sql, size_t at) {
    switch (sql[at]) {
        case '\'':
        // Returns `at` unchanged when no quoted text starts there.
        case '"': return SkipQuoted(sql, at, false);
        case '[': return SkipQuotedName(sql, at, textscan::kBrackets);
        default: return at;
    }
}

const SqlDialect kTransactSql{SkipStandardCommentNested, SkipQuotedText, IsIdentifierChar, textscan::kBrackets,
                              "DEFAULT VALUES"};

// "@P<n>" with n from 1 and at most six digits: a marker; 0 for any other word.
int MarkerNumber(std::string_view word) {
    // At most eight characters leaves room for six digits, so the number cannot overflow. "@p2"
    // gives 2, and "@P0" gives 0, which is not a marker.
    if (word.size() < 3 || word.size() > 8 || word[0] != '@' || (word[1] != 'P' && word[1] != 'p')) return 0;
    int number = 0;
    for (char c : word.substr(2)) {
        if (!textscan::IsAsciiDigit(c)) return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

std::string ServerAddress(const std::string& host, int port) {
    const std::string server = host.empty() ? "localhost" : host;
    // A backslash marks a named instance, so the port is left out and "db\sales" stays as it is.
    // ("db", 1433) becomes "db:1433", and an empty host becomes "localhost".
    if (port <= 0 || server.find('\\') != std::string::npos) return server;
    return server + ":" + std::to_string(port);
}

const SqlDialect& Dialect() { return kTransactSql; }

std::string UnquoteDatabaseName(const std::string& name) {
    // Only a name wrapped in brackets is unquoted before UseDatabaseSql quotes it again.
    if (name.size() < 2 || name.front() != '[' || name.back() != ']') return name;
    return textscan::Unquoted(name, textscan::kBrackets);
}

std::string QuoteName(const std::string& name) { return textscan::Quoted(name, textscan::kBrackets); }

std::string UseDatabaseSql(const std::string& database) { return "USE " + QuoteName(UnquoteDatabaseName(database)); }

const char* SessionSetupSql() {
    // A TEXTSIZE of the int maximum keeps long text values from being cut short.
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
    SqlScanner scanner(sql, kTransactSql);
    SqlToken token;
    while (scanner.Next(token)) {
        if (token.kind != SqlToken::Kind::Word) continue;
        // Markers are numbered from 1 in the SQL and indexed from 0 in MarkerSpan; the span covers
        // the whole word.
        if (const int number = MarkerNumber(token.Text(sql)))
            markers.push_back(MarkerSpan{token.begin, token.end - token.begin, number - 1});
    }
    return markers;
}

std::string ReplaceMarkers(const std::string& sql, const std::vector<MarkerSpan>& markers,
                           const std::vector<const char*>& literals) {
    std::string result;
    result.reserve(sql.size());
    size_t copied = 0;
    // The copy position relies on markers coming in text order, as FindParameterMarkers yields
    // them; a marker without a literal stays as it is.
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
            // decimal(38,s) keeps the value's scale. A value too large for it is sent as text and
            // so declared nvarchar(max).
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
    const std::string lower = textscan::LowerAscii(suggested);
    const std::string base = lower.substr(0, lower.find('('));
    // Text types widen to nvarchar(max) and binary types to varbinary(max), so a longer value in a
    // later execution still fits. "varchar(20)" becomes "nvarchar(max)", while "decimal(10,2)"
    // stays as it is.
    if (base == "char" || base == "varchar" || base == "nchar" || base == "nvarchar" || base == "text" ||
        base == "ntext")
        return "nvarchar(max)";
    if (base == "binary" || base == "varbinary" || base == "image") return "varbinary(max)";
    return lower;
}

int NullParameterType(const std::string& declaredType) {
    const std::string base = declaredType.substr(0, declaredType.find('('));
    // Compares without lowercasing; the types it receives come lowercase from
    // WidenedParameterType, NaturalParameterType or the nvarchar(max) default.
    if (base == "binary" || base == "varbinary" || base == "image" || base == "timestamp" || base == "rowversion")
        return SYBVARBINARY;
    if (base == "date" || base == "time" || base == "datetime2" || base == "datetimeoffset" || base == "datetime" ||
        base == "smalldatetime")
        return SYBMSDATETIME2;
    // Every other type, numbers included, gets an nvarchar NULL, to be read as a NULL of the
    // declared type.
    return kNVarCharParameter;
}

std::string ParameterDeclarations(const std::vector<std::string>& types) {
    std::string declarations;
    for (size_t i = 0; i < types.size(); ++i) {
        if (i) declarations += ", ";
        // {"bigint", "nvarchar(max)"} gives "@P1 bigint, @P2 nvarchar(max)".
        declarations += "@P" + std::to_string(i + 1) + " " + types[i];
    }
    return declarations;
}

}  // namespace drivers::freetds
