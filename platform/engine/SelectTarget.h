#pragma once
#include <string>

namespace engine {

// The table a SELECT of one table reads ("SELECT TOP 1 * FROM [dbo].[Orders]" gives
// "[dbo].[Orders]"), written exactly as in the statement: an optional schema and the
// table name, each bare or quoted with [..], ".." or `..`. Empty when the statement is
// not a SELECT or reads anything but one table (joins, several tables, a subquery,
// UNION, ...).
std::string SingleTableOfSelect(const std::string& sql);

}  // namespace engine
