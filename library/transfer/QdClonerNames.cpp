/*
 * Decides how a cloned table's names are spelled in SQL for a destination kind. A name stands bare
 * when it is a plain ASCII identifier, is not in the shared reserved-word list, and is unchanged
 * by the kind's folding of bare names; otherwise it goes through QuoteIdentifier. ModelNameInSql
 * defers to NameInSql only when the model's quoting left a name as it was. Constraint names longer
 * than the kind's identifier limit are cut at a UTF-8 boundary and given a hash suffix of the full
 * name, so names sharing a long prefix stay distinct.
 */
#include "QdClonerNames.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string_view>

#include "QdServerKind.h"
#include "data/TextScan.h"

namespace {

// Words that one or more of the destination kinds reserve, so that a column or table
// of that name cannot be written bare there. Quoting a name that a kind would accept
// bare changes nothing, so one list serves every kind.
const std::set<std::string_view>& ReservedWords() {
    // clang-format off
    static const std::set<std::string_view> words = {
        "ABSOLUTE", "ACCESS", "ACTION", "ADD", "ALL", "ALLOCATE", "ALTER", "ANALYSE", "ANALYZE", "AND", "ANY",
        "ARE", "ARRAY", "AS", "ASC", "ASENSITIVE", "ASYMMETRIC", "AT", "AUDIT", "AUTHORIZATION", "AUTOINCREMENT",
        "AVG", "BACKUP", "BEFORE", "BEGIN", "BETWEEN", "BIGINT", "BINARY", "BIT", "BLOB", "BOOLEAN", "BOTH",
        "BREAK", "BROWSE", "BULK", "BY", "CALL", "CASCADE", "CASE", "CAST", "CHANGE", "CHAR", "CHARACTER",
        "CHECK", "CHECKPOINT", "CLOSE", "CLUSTER", "CLUSTERED", "COALESCE", "COLLATE", "COLUMN", "COMMENT",
        "COMMIT", "COMPRESS", "COMPUTE", "CONDITION", "CONNECT", "CONSTRAINT", "CONTAINS", "CONTINUE",
        "CONVERT", "COUNT", "CREATE", "CROSS", "CURRENT", "CURRENT_CATALOG", "CURRENT_DATE", "CURRENT_ROLE",
        "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE",
        "DATABASES", "DATE", "DAY", "DBCC", "DEALLOCATE", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DEFERRABLE",
        "DELETE", "DENY", "DESC", "DESCRIBE", "DISCONNECT", "DISK", "DISTINCT", "DISTRIBUTED", "DIV", "DO",
        "DOUBLE", "DROP", "DUAL", "DUMP", "EACH", "ELSE", "ELSEIF", "END", "ERRLVL", "ESCAPE", "EXCEPT",
        "EXCLUSIVE", "EXEC", "EXECUTE", "EXISTS", "EXIT", "EXPLAIN", "EXTERNAL", "EXTRACT", "FALSE", "FETCH",
        "FILE", "FILLFACTOR", "FILTER", "FLOAT", "FOR", "FOREIGN", "FREETEXT", "FROM", "FULL", "FUNCTION",
        "GENERATED", "GET", "GLOBAL", "GOTO", "GRANT", "GROUP", "GROUPS", "HAVING", "HOLDLOCK", "HOUR",
        "IDENTIFIED", "IDENTITY", "IF", "ILIKE", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL",
        "INITIALLY", "INNER", "INOUT", "INSENSITIVE", "INSERT", "INT", "INTEGER", "INTERSECT", "INTERVAL",
        "INTO", "IS", "ISNULL", "JOIN", "KEY", "KEYS", "KILL", "LATERAL", "LEADING", "LEAVE", "LEFT", "LEVEL",
        "LIKE", "LIMIT", "LINENO", "LINES", "LOAD", "LOCAL", "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG",
        "LOOP", "MATCH", "MAX", "MAXEXTENTS", "MERGE", "MIN", "MINUS", "MINUTE", "MOD", "MODE", "MODIFY",
        "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NOAUDIT", "NOCHECK", "NOCOMPRESS", "NONCLUSTERED", "NOT",
        "NOTNULL", "NOWAIT", "NULL", "NULLIF", "NUMBER", "NUMERIC", "OF", "OFF", "OFFLINE", "OFFSET", "OFFSETS",
        "ON", "ONLINE", "ONLY", "OPEN", "OPTION", "OR", "ORDER", "OUT", "OUTER", "OVER", "OVERLAPS", "PARTITION",
        "PCTFREE", "PERCENT", "PLACING", "PLAN", "POSITION", "PRECISION", "PRIMARY", "PRINT", "PRIOR",
        "PRIVILEGES", "PROC", "PROCEDURE", "PUBLIC", "RAISERROR", "RANGE", "RAW", "READ", "REAL", "RECONFIGURE",
        "RECURSIVE", "REFERENCES", "RELEASE", "RENAME", "REPEAT", "REPLACE", "REPLICATION", "RESOURCE",
        "RESTORE", "RESTRICT", "RETURN", "RETURNING", "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROWCOUNT",
        "ROWID", "ROWNUM", "ROWS", "RULE", "SAVE", "SAVEPOINT", "SCHEMA", "SECOND", "SELECT", "SESSION",
        "SESSION_USER", "SET", "SETUSER", "SHARE", "SHOW", "SHUTDOWN", "SIMILAR", "SIZE", "SMALLINT", "SOME",
        "START", "STATISTICS", "SUCCESSFUL", "SUM", "SYMMETRIC", "SYNONYM", "SYSDATE", "SYSTEM_USER", "TABLE",
        "TABLESAMPLE", "TEXTSIZE", "THEN", "TIME", "TIMESTAMP", "TO", "TOP", "TRAILING", "TRAN", "TRANSACTION",
        "TRIGGER", "TRUE", "TRUNCATE", "TYPE", "UID", "UNION", "UNIQUE", "UNKNOWN", "UNLOCK", "UNSIGNED",
        "UPDATE", "USAGE", "USE", "USER", "USING", "VALIDATE", "VALUE", "VALUES", "VARCHAR", "VARCHAR2",
        "VARIABLE", "VARIADIC", "VARYING", "VERBOSE", "VIEW", "WAITFOR", "WHEN", "WHENEVER", "WHERE", "WHILE",
        "WINDOW", "WITH", "WITHIN", "WITHOUT", "WRITE", "WRITETEXT", "XOR", "YEAR", "ZONE",
    };
    // clang-format on
    return words;
}

bool IsPlainIdentifier(const std::string& name) {
    // An empty name or a leading digit fails, and so does any byte outside ASCII letters, digits
    // and underscore. So "2nd" and "naïve" need quoting while "order_id" does not.
    if (name.empty() || textscan::IsAsciiDigit(name.front())) return false;
    for (char c : name)
        if (!textscan::IsAsciiLetter(c) && !textscan::IsAsciiDigit(c) && c != '_') return false;
    return true;
}

bool HasLetterBetween(const std::string& name, char first, char last) {
    for (char c : name)
        if (c >= first && c <= last) return true;
    return false;
}

// Whether the kind reads the bare name with the letters as written.
bool KeepsLettersBare(TQdDatabaseType kind, const std::string& name) {
    // A kind that folds bare names to lower case keeps them only when they have no upper-case
    // ASCII letter: "Name" would be read as "name", so it is quoted. Folding to upper case is the
    // mirror case.
    switch (ServerKindOf(kind).cloner.bareNameFolding) {
        case TQdNameFolding::ToLower: return !HasLetterBetween(name, 'A', 'Z');
        case TQdNameFolding::ToUpper: return !HasLetterBetween(name, 'a', 'z');
        case TQdNameFolding::None: break;
    }
    // A kind without folding keeps every bare name's letters.
    return true;
}

// Compared in upper case, so "order", "Order" and "ORDER" all count as reserved.
bool IsReservedWord(const std::string& name) { return ReservedWords().count(textscan::UpperAscii(name)) > 0; }

// The 32-bit FNV-1a hash: each byte is XORed into the state, which is then multiplied by the FNV
// prime with unsigned wraparound. It only needs to be stable and to spread long names apart.
uint32_t Fnv1a(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

bool CanStandBare(TQdDatabaseType kind, const std::string& name) {
    // The reserved-word lookup runs only for names that pass the other two checks.
    return IsPlainIdentifier(name) && KeepsLettersBare(kind, name) && !IsReservedWord(name);
}

std::string NameInSql(TQdDatabaseType kind, const std::string& name) {
    return CanStandBare(kind, name) ? name : QuoteIdentifier(kind, name);
}

std::string ModelNameInSql(TQdDatabaseType kind, const std::string& modelForm, const std::string& name) {
    // Quoting always adds delimiters, so an unchanged name is one the model left bare.
    return modelForm != name ? modelForm : NameInSql(kind, name);
}

std::string FitConstraintName(TQdDatabaseType kind, const std::string& name) {
    const std::size_t limit = ServerKindOf(kind).cloner.maxIdentifierLength;
    // A limit of zero means the kind sets none, and a name within the limit is returned unchanged.
    if (limit == 0 || name.size() <= limit) return name;
    // Room for an underscore, eight hex digits and the terminator; the suffix itself is nine
    // bytes.
    char suffix[10];
    std::snprintf(suffix, sizeof suffix, "_%08x", static_cast<unsigned>(Fnv1a(name)));
    // Limits count bytes; the cut never splits a UTF-8 character.
    std::size_t keep = limit - 9;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    // For a limit of 31 and a 40-byte ASCII name, 22 bytes are kept and the suffix brings the
    // result to exactly 31. If byte 22 falls inside a multi-byte character, the cut moves back to
    // that character's start and the result is shorter.
    return name.substr(0, keep) + suffix;
}
