#include "QdServerKinds.h"

using textscan::kBrackets;

// The web-service back end: an HTTP service that logs a client in, lists tables and
// columns and runs SQL for it. It is reached through the web-service client, never an
// engine, and takes no tables and no rows.
extern const TQdServerKind kQdWebServiceKind = {
    .kind = dtWebService,
    .engines = {},
    .connection = {.throughWebService = true, .defaultSchema = TQdDefaultSchema::Fixed, .fixedSchema = "WebService"},
    .dialect = {.identifiers = kBrackets, .rowLimit = TQdRowLimit::Top, .limitedSelectNamesSchema = true},
    .tableModel = {.keepsSchema = true,
                   .everyColumnIsKey = true,
                   .fieldNames = kQdBare,
                   .columnNames = kQdBare,
                   .foreignColumnNames = kQdBare},
    .sourceTypes = {},
    .cloner = {.makesTables = false, .tableQuotes = kQdBare, .foreignKeys = TQdForeignKeyForm::AlterTable},
    .databases = {.exists = TQdDatabaseTest::Never},
};
