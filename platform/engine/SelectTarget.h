#pragma once
#include <string>

#include "drivers/StatementScan.h"

namespace engine {

// A dialect that reads the name quotes of every server kind ([..], ".." and `..`), for a
// statement whose server is not known.
extern const drivers::SqlDialect kAnySqlDialect;

// The table a SELECT of one table reads ("SELECT TOP 1 * FROM [dbo].[Orders]" gives
// "[dbo].[Orders]"), written exactly as in the statement: an optional schema and the
// table name, each bare or quoted. Empty when the statement is not a SELECT or reads
// anything but one table (joins, several tables, a subquery, UNION, ...).
std::string SingleTableOfSelect(const std::string& sql, const drivers::SqlDialect& dialect = kAnySqlDialect);

}  // namespace engine
