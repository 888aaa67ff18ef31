/*
 * Runs the product's TQdDataImporter between two bench targets and returns timing, memory and row
 * counts. Both connections are opened before measuring, and then the resident size is read. The
 * stopwatch then covers Execute alone in ImportCopy, or the describe, clone, commit and copy
 * together in CloneAndCopy. In both, each column is mapped to the one of the same name.
 */
#include "ImportCopy.h"

#include "CopyColumns.h"
#include "ProcessUsage.h"
#include "QdDataImporter.h"
#include "QdDatabaseCloner.h"
#include "QdDbConnectionInfo.h"
#include "QdTableInfo.h"

namespace {

// Adds an entry to the list and names it; its schema is the one the connection reports.
TQdTableInfo& AddTable(TQdTableInfos& tables, const std::string& name, const TQdDbConnectionInfo& info) {
    TQdTableInfo& table = tables.Add();
    table.SetTablename(name);
    table.Schema = info.Schema();
    return table;
}

// Connected first, so that neither the time nor the memory counts loading the client
// libraries and logging in.
void Connect(TQdDbConnectionInfo& info, const BenchTarget& target) {
    DescribeTarget(info, target, deSqlDB);
    info.Open();
}

// Counts come from the importer's lists after Execute; only the first error is kept, cut to 400
// characters.
void TakeLists(const TQdDataImporter& importer, ImportOutcome& outcome) {
    outcome.importedRows = importer.ImportedRows().Count();
    outcome.errorRows = importer.ErrorRows().Count();
    if (outcome.errorRows > 0) outcome.firstError = importer.ErrorRows()[0].substr(0, 400);
}

}  // namespace

ImportOutcome ImportCopy(const BenchTarget& source, const std::string& sourceTable, const BenchTarget& destination,
                         const std::string& destinationTable, bool ticked) {
    TQdDbConnectionInfo sourceInfo(true);
    TQdDbConnectionInfo destinationInfo(true);
    Connect(sourceInfo, source);
    Connect(destinationInfo, destination);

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
    // The baseline is read right after ReturnFreedMemory, with both connections already open and
    // the mapping built.
    ReturnFreedMemory();
    outcome.residentBefore = ResidentBytes();
    const Stopwatch stopwatch;
    importer.Execute(ticked);
    outcome.timing = stopwatch.Elapsed();
    TakeLists(importer, outcome);
    return outcome;
}

ImportOutcome CloneAndCopy(const BenchTarget& source, const std::string& sourceTable, const BenchTarget& destination) {
    TQdDbConnectionInfo sourceInfo(true);
    TQdDbConnectionInfo destinationInfo(true);
    Connect(sourceInfo, source);
    Connect(destinationInfo, destination);

    ImportOutcome outcome;
    ReturnFreedMemory();
    outcome.residentBefore = ResidentBytes();
    const Stopwatch stopwatch;
    TQdTableInfos sourceTables(nullptr, &sourceInfo);
    // The source table is described inside the timed span, and its field list drives both the
    // clone and the mapping.
    TQdTableInfo& described = sourceTables.AddTable(sourceInfo.Schema(), sourceTable, false);
    TQdDatabaseCloner cloner(destinationInfo, "");
    cloner.CloneTable(described, true, true);
    // Commits the clone on the destination connection before the new table is described and
    // filled.
    destinationInfo.Commit();
    TQdTableInfos destinationTables(nullptr, &destinationInfo);
    TQdDataImporter importer(&sourceInfo, &destinationInfo, "");
    importer.SetSourceTable(&described);
    // The destination is looked up under the source table's name, which the clone keeps.
    importer.SetDestinationTable(&destinationTables.AddTable(destinationInfo.Schema(), sourceTable, false));
    // Maps every described field onto the same name, rather than the fixed CopyColumnNames list
    // that ImportCopy uses.
    for (int i = 0; i < described.AllFields().Count(); ++i) {
        auto map = std::make_unique<TQdFieldMap>();
        map->SourceField = described.AllFields()[i].FieldName;
        map->DestinationField = map->SourceField;
        importer.AddMapping(std::move(map));
    }
    importer.Execute(false);
    outcome.timing = stopwatch.Elapsed();
    TakeLists(importer, outcome);
    return outcome;
}
