#include "QdServerKinds.h"

using textscan::kBrackets;

// Microsoft SQL Server, through FreeTDS.
extern const TQdServerKind kQdMssqlKind = {
    .kind = dtMsSql,
    .engines = {.sqlDbConnectorType = "MSSQLServer",
                .zeosProtocol = "mssql",
                .zeosDatabase = TQdZeosDatabase::InBrackets},
    .connection = {.defaultSchema = TQdDefaultSchema::Fixed, .fixedSchema = "dbo"},
    .dialect = {.identifiers = kBrackets,
                .textLiteralPrefix = "N",
                .rowLimit = TQdRowLimit::Top,
                .limitedSelectNamesSchema = true,
                .namesOtherSchemas = true},
    .tableModel = {.keepsSchema = true,
                   .fieldNames = kBrackets,
                   .columnNames = kBrackets,
                   .foreignColumnNames = kBrackets},
    .sourceTypes = {},
    .cloner =
        {
            .makesTables = true,
            .tableQuotes = kBrackets,
            .maxIdentifierLength = 128,
            // The key clause follows the last column's blank directly, with no comma.
            .commaBeforeConstraints = false,
            .foreignKeys = TQdForeignKeyForm::Constraint,
            .text = {"varchar", 8000, false},
            .nationalText = {"nvarchar", 4000, false},
            .unboundedText = "nvarchar(max)",
            .unboundedBinary = "varbinary(max)",
            // Bounded binary columns hold at most 65,535 bytes on any source.
            .boundedBinary = "varbinary(max)",
            .integer = "int",
            .largeInteger = "bigint",
            .boolean = "bit",
            .floating = "float(53)",
            .exactNumber = "decimal",
            .exactNumbers = {.name = "decimal", .maxPrecision = 38, .maxScale = 38, .unknownScale = 10},
            .date = "date",
            .time = "time(6)",
            .dateTime = "datetime2(6)",
            .identity = "bigint identity",
            .identity32 = "int identity",
            .guid = "uniqueidentifier",
        },
    .databases = {.exists = TQdDatabaseTest::Statement,
                  .existsBefore = "if DB_ID(",
                  .existsAfter = ") IS NOT NULL BEGIN SELECT 1 END ELSE BEGIN SELECT 0 END;",
                  .creation = TQdDatabaseCreation::Statement},
    .editor = {.completionQuotesNamesWithBlanks = true},
};
