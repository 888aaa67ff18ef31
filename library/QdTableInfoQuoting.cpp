#include "QdServerKind.h"
#include "QdTableInfo.h"

// The table model's quoted names. Each operation has its own rule of which kinds quote
// and with what (the kind descriptions hold them); they differ from one another and from
// QuoteIdentifier, and the importer and the cloner write SQL with exactly these forms.

namespace {

// Between the marks, with the closing mark doubled so that the name cannot end the
// quoted identifier early; unchanged where the rule leaves the name bare.
std::string Quoted(TQdDatabaseType kind, const std::string& name, const TQdQuotes& quotes) {
    return quotes ? QuotedName(ServerKindOf(kind), *quotes, name) : name;
}

}  // namespace

std::string TQdFieldInfo::GetQuotedFieldName(TQdDatabaseType kind) const {
    return Quoted(kind, FieldName, ServerKindOf(kind).tableModel.fieldNames);
}

std::string TQdImportedKeyInfo::GetQuotedColumnName(TQdDatabaseType kind) const {
    return Quoted(kind, ColumnName, ServerKindOf(kind).tableModel.columnNames);
}

std::string TQdImportedKeyInfo::GetQuotedForeignColumnName(TQdDatabaseType kind) const {
    return Quoted(kind, ForeignColumnName, ServerKindOf(kind).tableModel.foreignColumnNames);
}
