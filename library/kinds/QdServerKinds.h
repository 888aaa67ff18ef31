#pragma once
#include "QdServerKind.h"

// The descriptions, one per source file, that ServerKindOf hands out.
extern const TQdServerKind kQdMssqlKind;
extern const TQdServerKind kQdOracleKind;
extern const TQdServerKind kQdMySqlKind;
extern const TQdServerKind kQdSqliteKind;
extern const TQdServerKind kQdFirebirdKind;
extern const TQdServerKind kQdPostgresKind;
extern const TQdServerKind kQdWebServiceKind;
