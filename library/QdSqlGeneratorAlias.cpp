/*
 * Decides whether a table alias can be written unquoted in SQL. The alias must start with an ASCII
 * letter and consist only of ASCII letters, digits and underscores. Its lower-cased form must also
 * be absent from a fixed table of reserved words. The reserved-word lookup is a binary search, so
 * the table's order is part of its contract.
 */
#include "QdSqlGeneratorAlias.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "data/TextScan.h"

namespace {

// Words reserved by SQL Server, PostgreSQL, MySQL, Oracle or Firebird, in lower case and
// sorted. Aliases made from a table name are lower-case letters, so only words of
// letters are listed.
// clang-format off
constexpr std::string_view kReservedWords[] = {
    "access", "add", "all", "alter", "analyse", "analyze", "and", "any", "array", "as", "asc",
    "asymmetric", "at", "audit", "authorization", "avg", "backup", "before", "begin", "between",
    "bigint", "binary", "blob", "boolean", "both", "break", "browse", "bulk", "by", "cascade",
    "case", "cast", "change", "char", "character", "check", "checkpoint", "close", "cluster",
    "clustered", "coalesce", "collate", "collation", "column", "comment", "commit", "compress",
    "compute", "concurrently", "connect", "constraint", "contains", "containstable", "continue",
    "convert", "count", "create", "cross", "current", "cursor", "database", "databases", "date",
    "day", "dbcc", "deallocate", "dec", "decimal", "declare", "default", "deferrable", "delayed",
    "delete", "deleting", "deny", "desc", "describe", "deterministic", "disconnect", "disk",
    "distinct", "distributed", "div", "do", "double", "drop", "dual", "dump", "each", "else",
    "elseif", "enclosed", "end", "errlvl", "escape", "escaped", "except", "exclusive", "exec",
    "execute", "exists", "exit", "explain", "external", "extract", "false", "fetch", "file",
    "fillfactor", "filter", "float", "for", "force", "foreign", "freetext", "freetexttable",
    "freeze", "from", "full", "fulltext", "function", "gdscode", "generated", "get", "global",
    "goto", "grant", "group", "groups", "having", "high", "holdlock", "hour", "identified",
    "identity", "identitycol", "if", "ignore", "ilike", "immediate", "in", "increment", "index",
    "infile", "initial", "initially", "inner", "inout", "insensitive", "insert", "inserting", "int",
    "integer", "intersect", "interval", "into", "is", "isnull", "iterate", "join", "key", "keys",
    "kill", "lateral", "leading", "leave", "left", "level", "like", "limit", "linear", "lineno",
    "lines", "load", "localtime", "localtimestamp", "lock", "long", "loop", "low", "lower", "match",
    "max", "maxextents", "merge", "min", "minus", "minute", "mlslabel", "mod", "mode", "modify",
    "month", "national", "natural", "nchar", "no", "noaudit", "nocheck", "nocompress",
    "nonclustered", "not", "notnull", "nowait", "null", "nullif", "number", "numeric", "octet",
    "of", "off", "offline", "offset", "offsets", "on", "online", "only", "open", "opendatasource",
    "openquery", "openrowset", "openxml", "optimize", "option", "optionally", "or", "order", "out",
    "outer", "outfile", "over", "overlaps", "parameter", "partition", "pctfree", "percent", "pivot",
    "placing", "plan", "position", "precision", "primary", "print", "prior", "privileges", "proc",
    "procedure", "public", "raiserror", "range", "rank", "raw", "read", "reads", "readtext", "real",
    "reconfigure", "recreate", "recursive", "references", "regexp", "release", "rename", "repeat",
    "replace", "replication", "require", "resignal", "resource", "restore", "restrict", "return",
    "returning", "returns", "revert", "revoke", "right", "rollback", "row", "rowcount",
    "rowguidcol", "rowid", "rownum", "rows", "rule", "save", "savepoint", "schema", "schemas",
    "scroll", "second", "securityaudit", "select", "sensitive", "separator", "session", "set",
    "setuser", "share", "show", "shutdown", "signal", "similar", "size", "smallint", "some",
    "spatial", "specific", "sql", "sqlcode", "sqlexception", "sqlstate", "sqlwarning", "ssl",
    "start", "starting", "statistics", "stored", "straight", "successful", "sum", "symmetric",
    "synonym", "sysdate", "table", "tablesample", "terminated", "textsize", "then", "time",
    "timestamp", "to", "top", "trailing", "tran", "transaction", "trigger", "trim", "true",
    "truncate", "tsequal", "uid", "undo", "union", "unique", "unknown", "unlock", "unpivot",
    "unsigned", "update", "updatetext", "updating", "upper", "usage", "use", "user", "using", "utc",
    "validate", "value", "values", "varbinary", "varchar", "varcharacter", "variable", "variadic",
    "varying", "verbose", "view", "virtual", "waitfor", "when", "whenever", "where", "while",
    "window", "with", "within", "write", "writetext", "xor", "year", "zerofill",
};
// clang-format on

using textscan::IsAsciiLetter;

// Used with std::all_of, so one hyphen, space or non-ASCII byte anywhere makes the alias unplain.
bool IsIdentifierChar(char c) { return IsAsciiLetter(c) || textscan::IsAsciiDigit(c) || c == '_'; }

}  // namespace

bool IsPlainSqlAlias(const std::string& alias) {
    // Examples: "" and "1" fail here because there is no leading letter, and so does "my-alias",
    // because of the hyphen. "t0" and "Order_2" pass on to the word check.
    if (alias.empty() || !IsAsciiLetter(alias.front()) || !std::all_of(alias.begin(), alias.end(), IsIdentifierChar))
        return false;
    // Lower-casing lets "OR", "Or" and "or" all meet the single lower-case entry "or".
    const std::string word = textscan::LowerAscii(alias);
    // std::binary_search gives correct answers only while kReservedWords stays sorted in plain
    // byte order of its lower-case spellings. A word added out of place can be missed, and an
    // alias equal to it would then pass as plain. "order_2" is not a listed word, so it is
    // accepted, while "or" is found and rejected.
    return !std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), std::string_view(word));
}
