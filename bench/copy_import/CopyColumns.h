#pragma once
#include <string>
#include <vector>

#include "QdDatabaseTypes.h"

// The copied table's columns in table order, the integer key first. Names are plain
// lower case and always written through QuoteIdentifier, so every kind keeps them as
// they are.
const std::vector<std::string>& CopyColumnNames();

// CREATE TABLE <table> with every column in `kind`'s own types.
std::string CreateCopyTableSql(TQdDatabaseType kind, const std::string& table);

// INSERT INTO <table> (<columns>) VALUES (<markers>), the i-th marker (from 1) made by
// `marker`.
std::string CopyInsertSql(TQdDatabaseType kind, const std::string& table, std::string (*marker)(int));

// "<column>, <column>, ...", quoted for `kind`.
std::string CopyColumnList(TQdDatabaseType kind);
