/*
 * Maps each kind's ordinal to its description through a fixed table, falling back to a description
 * with every rule off, and applies a description's delimiters to a name.
 */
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

std::string QuotedName(const TQdServerKind& kind, textscan::QuoteStyle quotes, std::string_view name) {
    const TQdQuotes& instead = kind.dialect.namesHoldingBracket;
    // Only bracket delimiters switch to the kind's alternative delimiters for names holding "]";
    // any other style is quoted directly.
    if (instead && quotes.close == ']') return textscan::QuotedUnlessClosed(name, quotes, *instead);
    return textscan::Quoted(name, quotes);
}
