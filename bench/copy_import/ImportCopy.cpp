#include "ImportCopy.h"

#include "CopyColumns.h"
#include "ProcessUsage.h"
#include "QdDataImporter.h"
#include "QdDbConnectionInfo.h"
#include "QdTableInfo.h"

namespace {

TQdTableInfo& AddTable(TQdTableInfos& tables, const std::string& name, const TQdDbConnectionInfo& info) {
    TQdTableInfo& table = tables.Add();
    table.SetTablename(name);
    table.Schema = info.Schema();
    return table;
}

}  // namespace

ImportOutcome ImportCopy(const BenchTarget& source, const std::string& sourceTable, const BenchTarget& destination,
                         const std::string& destinationTable, bool ticked) {
    TQdDbConnectionInfo sourceInfo(true);
    TQdDbConnectionInfo destinationInfo(true);
    DescribeTarget(sourceInfo, source, deSqlDB);
    DescribeTarget(destinationInfo, destination, deSqlDB);
    // Connected first, so that neither the time nor the memory counts loading the client
    // libraries and logging in.
    sourceInfo.Open();
    destinationInfo.Open();

    TQdTableInfos sourceTables(nullptr, &sourceInfo);
    TQdTableInfos destinationTables(nullptr, &destinationInfo);
    TQdDataImporter importer(&sourceInfo, &destinationInfo, "");
    importer.SetSourceTable(&AddTable(sourceTables, sourceTable, sourceInfo));
    importer.SetDestinationTable(&AddTable(destinationTables, destinationTable, destinationInfo));
    for (const std::string& column : CopyColumnNames()) {
        auto map = std::make_unique<TQdFieldMap>();
        map->SourceField = column;
        map->DestinationField = column;
        importer.AddMapping(std::move(map));
    }

    ImportOutcome outcome;
    ReturnFreedMemory();
    outcome.residentBefore = ResidentBytes();
    const Stopwatch stopwatch;
    importer.Execute(ticked);
    outcome.timing = stopwatch.Elapsed();
    outcome.importedRows = importer.ImportedRows().Count();
    outcome.errorRows = importer.ErrorRows().Count();
    if (outcome.errorRows > 0) outcome.firstError = importer.ErrorRows()[0].substr(0, 400);
    return outcome;
}
