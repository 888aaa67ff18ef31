#include <array>

#include "QdServerKinds.h"

namespace {

// Every rule empty or off.
const TQdServerKind kUnknownKind = {};

// In the order of the kinds' ordinals.
const std::array<const TQdServerKind*, 7> kKinds = {&kQdMssqlKind,     &kQdOracleKind,   &kQdMySqlKind,
                                                    &kQdSqliteKind,    &kQdFirebirdKind, &kQdPostgresKind,
                                                    &kQdWebServiceKind};

}  // namespace

bool IsKnownKind(TQdDatabaseType kind) { return kind >= 0 && static_cast<std::size_t>(kind) < kKinds.size(); }

const TQdServerKind& ServerKindOf(TQdDatabaseType kind) {
    return IsKnownKind(kind) ? *kKinds[static_cast<std::size_t>(kind)] : kUnknownKind;
}
