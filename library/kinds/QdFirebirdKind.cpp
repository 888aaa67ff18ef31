#include "QdServerKinds.h"

using textscan::kDoubleQuotes;

// Firebird: the database is a file, on the server or, embedded, on this machine; there
// are no schemas.
extern const TQdServerKind kQdFirebirdKind = {
    .kind = dtFirebirdd,
    .engines = {.sqlDbConnectorType = "Firebird", .zeosProtocol = "firebirdd-2.5"},
    .connection = {.defaultSchema = TQdDefaultSchema::DatabaseFileName},
    .dialect = {.identifiers = kDoubleQuotes, .rowLimit = TQdRowLimit::First},
    .tableModel = {.keepsSchema = true,
                   .fieldNames = kQdBare,
                   .columnNames = kDoubleQuotes,
                   .foreignColumnNames = kDoubleQuotes},
    .sourceTypes = {},
    .cloner =
        {
            .makesTables = true,
            .tableQuotes = kDoubleQuotes,
            .bareNameFolding = TQdNameFolding::ToUpper,
            .maxIdentifierLength = 31,  // Firebird 3
            .commaBeforeConstraints = true,
            .namesPrimaryKey = true,
            .foreignKeys = TQdForeignKeyForm::Constraint,
            .text = {"varchar", 8191, false},  // 32,765 bytes of UTF8
            .nationalText = {"varchar", 8191, false},
            .unboundedText = "blob sub_type text",
            .unboundedBinary = "blob",
            .boundedBinary = "blob",
            .integer = "int",
            .largeInteger = "bigint",
            .boolean = "boolean",
            .floating = "double precision",
            .exactNumber = "decimal",
            .exactNumbers = {.name = "decimal", .maxPrecision = 18, .maxScale = 18, .unknownScale = 4},
            .date = "date",
            .time = "time",
            .dateTime = "timestamp",
            .identity = "bigint",
            .identity32 = "int",
            .guid = "char(36)",
            .guidTextLength = 36,
            .maxRowBytes = 65535,
        },
    .databases = {.exists = TQdDatabaseTest::Attach,
                  .missingFileError = "335544344",  // isc_io_error
                  .creation = TQdDatabaseCreation::FileOnConnect},
};
