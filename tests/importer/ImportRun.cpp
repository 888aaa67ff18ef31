/*
 * Sets up one copy run the way the main window does. It makes a table description in a collection
 * bound to each side's connection, points the importer at both and lets callers add field mappings
 * in a chain. Results are read back as plain string vectors. ReadRows reads a query's rows as text
 * and then rolls back and closes its connection.
 */
#include "ImportRun.h"

#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "data/Field.h"

namespace importtest {

// Members are built in declaration order, so both collections exist before Add is called on them.
// The importer comes last, after both table pointers.
ImportRun::ImportRun(TQdDbConnectionInfo& source, const std::string& sourceTable, TQdDbConnectionInfo& destination,
                     const std::string& destinationTable, const std::string& sourceSql)
    : sourceTables_(nullptr, &source),
      destinationTables_(nullptr, &destination),
      sourceTable_(&sourceTables_.Add()),
      destinationTable_(&destinationTables_.Add()),
      importer_(&source, &destination, sourceSql) {
    sourceTable_->SetTablename(sourceTable);
    // Each table starts in its connection's current schema; callers may override this through
    // SourceTable().
    sourceTable_->Schema = source.Schema();
    destinationTable_->SetTablename(destinationTable);
    destinationTable_->Schema = destination.Schema();
    importer_.SetSourceTable(sourceTable_);
    importer_.SetDestinationTable(destinationTable_);
}

// Ownership of the new map moves to the importer. Returning *this lets calls chain.
ImportRun& ImportRun::Map(const std::string& sourceField, const std::string& destinationField) {
    auto map = std::make_unique<TQdFieldMap>();
    map->SourceField = sourceField;
    map->DestinationField = destinationField;
    importer_.AddMapping(std::move(map));
    return *this;
}

ImportRun& ImportRun::MapSame(std::initializer_list<std::string> names) {
    for (const std::string& name : names) Map(name, name);
    return *this;
}

namespace {

// Copies into a vector so that gtest matchers and comparisons can be used.
std::vector<std::string> Lines(const TCompactStringList& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

}  // namespace

std::vector<std::string> ImportRun::ImportedRows() const { return Lines(importer_.ImportedRows()); }
std::vector<std::string> ImportRun::ErrorRows() const { return Lines(importer_.ErrorRows()); }

std::vector<std::string> ReadRows(std::unique_ptr<TQdDbConnectionInfo> connection, const std::string& sql) {
    std::vector<std::string> rows;
    {
        // The inner block ends the query before Rollback and Close act on the connection.
        TQdQuery query(*connection);
        query.Open(sql);
        for (; !query.Eof(); query.Next()) {
            std::string row;
            for (int i = 0; i < query.FieldCount(); ++i) {
                const TField& field = query.Fields(i);
                // Values are joined with "|", none before the first. A NULL and the text "NULL"
                // read the same.
                row += (i ? "|" : "") + (field.IsNull() ? std::string("NULL") : field.AsString());
            }
            rows.push_back(row);
        }
    }
    // Only reads ran here, so the rollback ends the read without changing data.
    connection->Rollback();
    connection->Close();
    return rows;
}

}  // namespace importtest
