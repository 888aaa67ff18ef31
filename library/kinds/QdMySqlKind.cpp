#include "QdServerKinds.h"

using textscan::kBackquotes;

// MySQL and MariaDB, through MariaDB Connector/C. A schema is a database here.
extern const TQdServerKind kQdMySqlKind = {
    .kind = dtMySql,
    .engines = {.sqlDbConnectorType = "MySQL 5.6", .zeosProtocol = "mysql"},
    .connection = {.defaultSchema = TQdDefaultSchema::DatabaseName},
    .dialect = {.identifiers = kBackquotes,
                .backslashEscapes = true,
                .rowLimit = TQdRowLimit::Limit,
                .namesOtherSchemas = true},
    .tableModel = {.keepsSchema = true,
                   .fieldNames = kBackquotes,
                   .columnNames = kQdBare,
                   .foreignColumnNames = kBackquotes},
    .sourceTypes = {.intNameCoversUnsigned = true},
    .cloner =
        {
            .makesTables = true,
            .tableQuotes = kBackquotes,
            .maxIdentifierLength = 64,
            .commaBeforeConstraints = true,
            .namesPrimaryKey = true,
            .foreignKeys = TQdForeignKeyForm::Constraint,
            .scriptEnd = ";",
            .text = {"varchar", 16383, false},  // 65,535 bytes of utf8mb4
            .nationalText = {"varchar", 16383, false},
            .unboundedText = "longtext",
            .unboundedBinary = "longblob",
            .boundedBinary = "blob",
            .integer = "int",
            .largeInteger = "bigint",
            .boolean = "tinyint(1)",
            .floating = "double",
            .exactNumber = "decimal",
            .exactNumbers = {.name = "decimal", .maxPrecision = 65, .maxScale = 30, .unknownScale = 30},
            .date = "date",
            .time = "time(6)",
            .dateTime = "datetime(6)",
            .identity = "bigint auto_increment",
            .identity32 = "int auto_increment",
            .guid = "char(36)",
            .guidTextLength = 36,
            .maxRowBytes = 65535,
        },
    // Compared, not matched as a LIKE pattern, where "_" and "%" are wildcards.
    .databases = {.exists = TQdDatabaseTest::Statement,
                  .existsBefore = "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ",
                  .existsAfter = ";",
                  .creation = TQdDatabaseCreation::Statement,
                  // MariaDB's own default character set is latin1, which cannot hold most text.
                  .createOptions = " CHARACTER SET utf8mb4"},
};
