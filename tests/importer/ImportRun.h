#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "QdDataImporter.h"
#include "QdTableInfo.h"

namespace importtest {

// One copy run as the main window sets it up: a table description on each side (in a
// collection bound to that side's connection) and an importer naming both.
class ImportRun {
public:
    ImportRun(TQdDbConnectionInfo& source, const std::string& sourceTable, TQdDbConnectionInfo& destination,
              const std::string& destinationTable, const std::string& sourceSql = {});

    ImportRun& Map(const std::string& sourceField, const std::string& destinationField);
    // Each name onto the destination column of the same name.
    ImportRun& MapSame(std::initializer_list<std::string> names);

    TQdDataImporter& Importer() { return importer_; }
    TQdTableInfo& SourceTable() { return *sourceTable_; }
    TQdTableInfo& DestinationTable() { return *destinationTable_; }

    std::vector<std::string> ImportedRows() const;
    std::vector<std::string> ErrorRows() const;

private:
    TQdTableInfos sourceTables_;
    TQdTableInfos destinationTables_;
    TQdTableInfo* sourceTable_;
    TQdTableInfo* destinationTable_;
    TQdDataImporter importer_;
};

// The rows `sql` gives on `connection`, a connection of their own so that only
// committed rows are seen; it is closed afterwards. Each row is its values as text
// joined by "|", NULL written as NULL.
std::vector<std::string> ReadRows(std::unique_ptr<TQdDbConnectionInfo> connection, const std::string& sql);

}  // namespace importtest
