/*
 * Reads catalogue rows into records and runs catalogue queries with bound values. A BoundQuery
 * pairs one query with its values and, for each value, the driver's marker, which the statement
 * text uses in place of the value. Open binds the values by position, ForEachRow walks the rows
 * from the first to Eof, and FirstColumn collects column 0. The free FirstColumn uses a BoundQuery
 * with no values. The Read functions fill one record from the row a query stands on, trimming text
 * and reading lengths through Size.
 */
#include "QdCatalogFields.h"

#include <charconv>
#include <limits>

#include "QdDbMetadata.h"
#include "data/Field.h"
#include "data/TextScan.h"

namespace catalogfields {

// The trimmed view is turned into a string within the same expression, while the text it points
// into still exists.
std::string Trimmed(const TField& field) { return std::string(textscan::TrimBlanks(field.AsString())); }

bool ReadWholeNumber(std::string_view text, int32_t& value) {
    text = textscan::TrimBlanks(text);
    // std::from_chars accepts a leading '-' but not '+', so the plus sign is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Fails on empty text, no digits, a value outside 32 bits, or trailing characters: " +42 "
    // gives 42 and true, while "12a" and "2147483648" give false.
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

std::unique_ptr<TStringList> FirstColumn(TQdDbConnectionInfo& info, const std::string& sql, bool trim) {
    return BoundQuery(info, {}).FirstColumn(sql, trim);
}

BoundQuery::BoundQuery(TQdDbConnectionInfo& info, const std::vector<std::string>& values) : query_(info) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        values_.emplace_back(values[i]);
        // Marker i and value i are made together, so the text's i-th marker always pairs with the
        // i-th value.
        markers_.push_back(query_.ParameterMarker(static_cast<int>(i)));
    }
}

TQdQuery& BoundQuery::Open(const std::string& sql) {
    query_.Open(sql, values_);
    return query_;
}

std::unique_ptr<TStringList> BoundQuery::FirstColumn(const std::string& sql, bool trim) {
    auto names = std::make_unique<TStringList>();
    // Field 0 of each row, trimmed only when `trim` is set.
    ForEachRow(sql, [&](const TQdQuery& row) { names->Add(trim ? Trimmed(row.Fields(0)) : row.Fields(0).AsString()); });
    return names;
}

int32_t Size(const TField& field) {
    // NULL or blank text returns 0 before any number conversion is tried.
    if (field.IsNull() || Trimmed(field).empty()) return 0;
    const int64_t value = field.AsLargeInt();
    // Covers both ends: 4294967295 is above 2147483647, and anything below -2147483648 maps to
    // kQdUnboundedLength as well.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return kQdUnboundedLength;
    return static_cast<int32_t>(value);
}

void ReadForeignKey(const TQdQuery& row, TQdForeignKey& key) {
    // Every text is trimmed, so trailing blanks a catalogue returns do not become part of a name.
    key.ConstraintName = Trimmed(row.FieldByName("CONSTRAINT_NAME"));
    key.Schema = Trimmed(row.FieldByName("SCHEMA"));
    key.TableName = Trimmed(row.FieldByName("TABLE_NAME"));
    key.ColumnName = Trimmed(row.FieldByName("COLUMN_NAME"));
    key.ForeignSchema = Trimmed(row.FieldByName("FOREIGN_SCHEMA"));
    key.ForeignTableName = Trimmed(row.FieldByName("FOREIGN_TABLE_NAME"));
    key.ForeignColumnName = Trimmed(row.FieldByName("FOREIGN_COLUMN_NAME"));
}

void ReadColumn(const TQdQuery& row, TQdColumn& column) {
    column.ColumnName = Trimmed(row.FieldByName("COLUMN_NAME"));
    column.DataType = Trimmed(row.FieldByName("DATA_TYPE"));
    column.MaxLength = Size(row.FieldByName("MAX_LENGTH"));
    column.Precision = Size(row.FieldByName("DATA_PRECISION"));
    column.Scale = Size(row.FieldByName("DATA_SCALE"));
    // The three sizes go through Size, so NULL gives 0 and an oversized length gives
    // kQdUnboundedLength; AllowNull is read directly as a boolean.
    column.AllowNull = row.FieldByName("ALLOW_NULL").AsBoolean();
}

void ReadIndex(const TQdQuery& row, TQdIndex& index) {
    index.IndexName = Trimmed(row.FieldByName("INDEX_NAME"));
    index.ColumnName = Trimmed(row.FieldByName("COLUMN_NAME"));
    // The direction is kept as the catalogue's text, not turned into a flag.
    index.Descend = Trimmed(row.FieldByName("DESCEND"));
}

void ReadTrigger(const TQdQuery& row, TQdTrigger& trigger) {
    trigger.Owner = Trimmed(row.FieldByName("TRIGGER_OWNER"));
    trigger.Name = Trimmed(row.FieldByName("TRIGGER_NAME"));
    trigger.Body = Trimmed(row.FieldByName("TRIGGER_BODY"));
    trigger.Event = Trimmed(row.FieldByName("TRIGGER_EVENT"));
    trigger.Status = Trimmed(row.FieldByName("TRIGGER_STATUS"));
}

void ReadProcedureParam(const TQdQuery& row, TQdProcedureParam& param) {
    param.ParamName = Trimmed(row.FieldByName("PARAM_NAME"));
    param.DataType = Trimmed(row.FieldByName("DATA_TYPE"));
    // Read through Size like a column's length, so an unbounded parameter length also becomes
    // kQdUnboundedLength.
    param.MaxLength = Size(row.FieldByName("MAX_LENGTH"));
    param.ParamType = Trimmed(row.FieldByName("PARAM_TYPE"));
}

}  // namespace catalogfields
