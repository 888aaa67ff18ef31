#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QdDbConnectionInfo.h"
#include "SqliteTestDatabase.h"

// The pieces of a copy between two kinds: a new database of either kind, and the table
// of every common type created in that kind's own dialect as the source of a copy.
namespace transfertest {

inline const char kTransferTable[] = "TransferRows";
// The text of row 1: accents, CJK and a 4-byte character.
inline const char kWorldText[] = "Zo\xC3\xAB \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80 \xC3\x91"
                                 "and\xC3\xBA";

// A new empty database: an SQLite file of its own, or a database on the test server of
// that kind.
class KindDatabase {
public:
    KindDatabase(TQdDatabaseType kind, const std::string& prefix);

    TQdDatabaseType Kind() const { return kind_; }
    // A description of the database on `engine`, not connected.
    std::unique_ptr<TQdDbConnectionInfo> Describe(TQdDatabaseEngineType engine) const;
    // Runs each statement on a connection of its own and commits it.
    void Run(const std::vector<std::string>& statements) const;

private:
    TQdDatabaseType kind_;
    std::optional<testsupport::SqliteTestDatabase> file_;
    std::string database_;
};

// The columns of the transfer table, key first.
const std::vector<std::string>& TransferColumns();

// Creates the transfer table on `database` with these rows, ordered by "Id":
//   1 the upper limits (32- and 64-bit integers, 13 integer digits of DECIMAL(15,2)), a
//     double near its largest, text with accents, CJK and a 4-byte character, a text of
//     70,000 characters, a blob with NUL bytes, a date, a time, a timestamp with a
//     fraction of a second, true;
//   2 the lower limits, a tiny fraction, a one-letter text, false;
//   3 NULL in every column but the key;
//   4 empty text, empty memo and an empty blob, NULL elsewhere.
// The DECIMAL(38,10) column: Firebird's largest precision is 18, so a Firebird source
// declares DECIMAL(18,10), and a value of 38 digits is given only when `wideDecimals`
// (no Firebird on either side); otherwise its value has 18 digits.
void CreateTransferTable(const KindDatabase& database, bool wideDecimals);

}  // namespace transfertest
