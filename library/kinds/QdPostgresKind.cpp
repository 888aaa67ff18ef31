#include "QdServerKinds.h"

using textscan::kDoubleQuotes;

// PostgreSQL, through libpq.
extern const TQdServerKind kQdPostgresKind = {
    .kind = dtPostgreSql,
    .engines = {.sqlDbConnectorType = "PostgreSQL", .zeosProtocol = "postgresql-9"},
    .connection = {.defaultSchema = TQdDefaultSchema::Fixed,
                   .fixedSchema = "public",
                   .failedStatementAbortsTransaction = true},
    .dialect = {.identifiers = kDoubleQuotes,
                .rowLimit = TQdRowLimit::Limit,
                .limitedSelectNamesSchema = true,
                .namesOtherSchemas = true},
    .tableModel = {.keepsSchema = true,
                   .fieldNames = kQdBare,
                   .columnNames = kQdBare,
                   .foreignColumnNames = kDoubleQuotes},
    .sourceTypes = {},
    .cloner =
        {
            .makesTables = true,
            .tableQuotes = kDoubleQuotes,
            .bareWhereItCan = true,
            .bareNameFolding = TQdNameFolding::ToLower,
            .maxIdentifierLength = 63,
            .primaryKeyAfterTable = true,
            .foreignKeys = TQdForeignKeyForm::AlterTable,
            // The type does not limit what it holds in practice; a length beyond this is
            // a catalogue's mark for unbounded text (MySQL's LONGTEXT, for one).
            .text = {"character varying", 10485760, false},
            .nationalText = {"character varying", 10485760, false},
            .unboundedText = "text",
            .unboundedBinary = "bytea",
            .boundedBinary = "bytea",
            .integer = "bigint",
            .largeInteger = "bigint",
            .boolean = "boolean",
            .floating = "double precision",
            .exactNumber = "numeric",
            .exactNumbers = {.name = "numeric", .maxPrecision = 1000, .maxScale = 1000, .unconstrained = "numeric"},
            .date = "date",
            .time = "time",
            .dateTime = "timestamp",
            .identity = "bigserial",
            .identity32 = "bigserial",
            .guid = "uuid",
        },
    .databases = {.exists = TQdDatabaseTest::Statement,
                  .existsBefore = "SELECT COUNT(*) FROM pg_database WHERE datname = ",
                  .existsAfter = ";",
                  .creation = TQdDatabaseCreation::Statement,
                  .reconnectsToNew = true},
};
