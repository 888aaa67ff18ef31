#include "QdTableInfo.h"

// The table model's quoted names. Each operation has its own rule of which kinds quote
// and with what; they differ from one another and from QuoteIdentifier, and the
// importer and the cloner write SQL with exactly these forms.

namespace {

struct TQuoteMarks {
    char open;
    char close;
};

constexpr TQuoteMarks kBrackets{'[', ']'};
constexpr TQuoteMarks kDoubleQuotes{'"', '"'};
constexpr TQuoteMarks kBackquotes{'`', '`'};
constexpr TQuoteMarks kNone{0, 0};

// Between the marks, with the closing mark doubled so that the name cannot end the
// quoted identifier early; unchanged for kNone.
std::string Quoted(const std::string& name, TQuoteMarks marks)
{
    if (marks.open == 0)
        return name;
    std::string quoted(1, marks.open);
    for (char c : name) {
        quoted += c;
        if (c == marks.close)
            quoted += c;
    }
    quoted += marks.close;
    return quoted;
}

TQuoteMarks FieldNameMarks(TQdDatabaseType kind)
{
    switch (kind) {
    case dtMsSql:
    case dtSQLite: return kBrackets;
    case dtOracle: return kDoubleQuotes;
    case dtMySql: return kBackquotes;
    default: return kNone;
    }
}

TQuoteMarks ColumnNameMarks(TQdDatabaseType kind)
{
    switch (kind) {
    case dtMsSql:
    case dtSQLite: return kBrackets;
    case dtOracle:
    case dtFirebirdd: return kDoubleQuotes;
    default: return kNone;
    }
}

TQuoteMarks ForeignColumnNameMarks(TQdDatabaseType kind)
{
    switch (kind) {
    case dtMsSql:
    case dtSQLite: return kBrackets;
    case dtOracle:
    case dtFirebirdd:
    case dtPostgreSql: return kDoubleQuotes;
    case dtMySql: return kBackquotes;
    default: return kNone;
    }
}

}  // namespace

std::string TQdFieldInfo::GetQuotedFieldName(TQdDatabaseType kind) const
{
    return Quoted(FieldName, FieldNameMarks(kind));
}

std::string TQdImportedKeyInfo::GetQuotedColumnName(TQdDatabaseType kind) const
{
    return Quoted(ColumnName, ColumnNameMarks(kind));
}

std::string TQdImportedKeyInfo::GetQuotedForeignColumnName(TQdDatabaseType kind) const
{
    return Quoted(ForeignColumnName, ForeignColumnNameMarks(kind));
}
