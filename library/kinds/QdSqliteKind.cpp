#include "QdServerKinds.h"

using textscan::kBrackets;
using textscan::kDoubleQuotes;

// SQLite: the database is a file on this machine.
extern const TQdServerKind kQdSqliteKind = {
    .kind = dtSQLite,
    .engines = {.sqlDbConnectorType = "SQLite3", .zeosProtocol = "sqlite-3"},
    .connection = {.databaseIsLocalFile = true, .defaultSchema = TQdDefaultSchema::DatabaseFileName},
    .dialect = {.identifiers = kBrackets, .namesHoldingBracket = kDoubleQuotes, .rowLimit = TQdRowLimit::Limit},
    .tableModel = {.keepsSchema = false,
                   .fieldNames = kBrackets,
                   .columnNames = kBrackets,
                   .foreignColumnNames = kBrackets},
    .sourceTypes = {.everyIntegerIs64Bits = true},
    .cloner =
        {
            .makesTables = true,
            .tableQuotes = kDoubleQuotes,
            .commaBeforeConstraints = true,
            .foreignKeys = TQdForeignKeyForm::Plain,
            .keysMayNameLaterTables = true,
            // SQLite does not limit what the type holds; a length beyond this is a
            // catalogue's mark for unbounded text (MySQL's LONGTEXT, for one).
            .text = {"varchar", 10485760, false},
            .nationalText = {"varchar", 10485760, false},
            .unboundedText = "text",
            .unboundedBinary = "blob",
            .boundedBinary = "blob",
            .integer = "integer",
            .largeInteger = "integer",
            .boolean = "integer",
            .floating = "real",
            .exactNumber = "decimal",
            // Numbers are kept as 64-bit integers or doubles: exact up to 15 digits.
            // Longer ones stay exact only as text.
            .exactNumbers =
                {.name = "decimal", .maxPrecision = 15, .maxScale = 15, .unconstrained = "text", .beyondMax = "text"},
            .date = "date",
            .time = "time",
            .dateTime = "datetime",
            .identity = "integer",
            .identity32 = "integer",
            .guid = "text",
        },
    .databases = {.exists = TQdDatabaseTest::LocalFile, .creation = TQdDatabaseCreation::EmptyFile},
    .editor = {.tabsShareConnection = true},
};
