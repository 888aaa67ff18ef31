#include "QdSourceRows.h"

#include <exception>
#include <optional>
#include <string_view>

#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/TextScan.h"
#include "sys/FileSystem.h"

namespace {

// `select` as it can stand inside parentheses: without the semicolon that may end it,
// and with a line break before the closing parenthesis, which a comment ending the
// statement would otherwise swallow.
std::string CountSelectOf(const std::string& select) {
    std::string_view body = textscan::TrimBlanks(select);
    while (!body.empty() && body.back() == ';') body = textscan::TrimBlanks(body.substr(0, body.size() - 1));
    return "SELECT COUNT(*) FROM (\n" + std::string(body) + "\n) counted_rows";
}

// Null when the server cannot count the rows of `select`. The failed count is rolled
// back: on some servers it would fail every later statement of its transaction.
std::optional<int64_t> CountRows(TQdDbConnectionInfo& info, const std::string& select) {
    try {
        TQdQuery counter(info);
        counter.Open(CountSelectOf(select));
        if (counter.FieldCount() != 1 || counter.Eof()) return std::nullopt;
        return counter.Fields(0).AsLargeInt();
    } catch (const std::exception&) {
        info.Rollback();
        return std::nullopt;
    }
}

bool ReadsThroughServerEngine(const TQdDbConnectionInfo& info) {
    return !info.ThroughWebService() && (info.DbEngineType() == deSqlDB || info.DbEngineType() == deZeos);
}

bool OneSqliteFile(const TQdDbConnectionInfo& source, const TQdDbConnectionInfo& destination) {
    return source.DbType() == dtSQLite && destination.DbType() == dtSQLite && !destination.ThroughWebService() &&
           sys::AbsolutePath(source.Database()) == sys::AbsolutePath(destination.Database());
}

}  // namespace

int64_t OpenRowsToCopy(TQdQuery& query, TQdDbConnectionInfo& info, const std::string& select,
                       const TQdDbConnectionInfo& destination) {
    const bool forwardOnly = ReadsThroughServerEngine(info) && !OneSqliteFile(info, destination);
    const std::optional<int64_t> count = forwardOnly ? CountRows(info, select) : std::nullopt;
    query.SetUniDirectional(count.has_value());
    query.Open(select);
    return count ? *count : query.RecordCount();
}

bool ReadsOnConnectionOf(const TQdDbConnectionInfo& source, const TQdDbConnectionInfo& destination) {
    if (&source == &destination) return true;
    if (!ReadsThroughServerEngine(source)) return false;
    const bool sharedSqlDb = source.SqlConnection() && source.SqlConnection() == destination.SqlConnection();
    const bool sharedZeos = source.ZeosConnection() && source.ZeosConnection() == destination.ZeosConnection();
    return sharedSqlDb || sharedZeos;
}

void NextRowToCopy(TQdQuery& query) {
    try {
        query.Next();
    } catch (const std::exception& error) {
        throw EDatabaseError("The source rows could not be read past row " + std::to_string(query.RecNo()) + ": " +
                             error.what());
    }
}
