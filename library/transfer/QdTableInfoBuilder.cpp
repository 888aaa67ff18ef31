/*
 * Builds the description of one table for a TQdTableInfos collection bound to a connection
 * description: its columns, primary keys and imported foreign keys, plus indexes and triggers when
 * asked, each read through catalog calls on that connection. AddTable reads keys and columns
 * first. It then learns the field types of all columns from one single-row probe SELECT, falling
 * back to one probe per column when that fails, and files each column under AllFields and under
 * either PrimaryKeys or Fields, plus Identities. A column whose type cannot be learned is recorded
 * in DroppedColumns and left out, while the others still load. Each Load method clears its target
 * before refilling it, so calling it again replaces the entries rather than adding to them.
 */
#include <exception>
#include <string>
#include <vector>

#include "QdCatalog.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "QdServerKind.h"
#include "QdSqlGenerator.h"
#include "QdStringUtils.h"
#include "QdTableInfo.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "data/TextScan.h"

namespace {

using textscan::LowerAscii;

// The referenced table's display column: its last text column whose name contains
// "name", else its last containing "description", else its first; none without text
// columns.
std::string ChooseDisplayColumn(const TStringList& textColumns) {
    if (textColumns.IsEmpty()) return {};
    int chosen = 0;
    // The "description" search runs only when the "name" search finds nothing, so a name column
    // wins over a description column; `chosen` starts at 0, the first column, for when neither
    // matches.
    if (!FindTextInList(textColumns, "name", chosen)) FindTextInList(textColumns, "description", chosen);
    return textColumns[chosen];
}

// The field types of all of a table's columns from one single-row SELECT, in the
// reader's order; empty when that SELECT fails or does not answer with exactly those
// columns. A column the server cannot read fails the whole statement, so the caller then
// probes each column alone and drops only that one.
std::vector<TFieldType> ProbeColumnsTogether(TQdQuery& probe, TQdDbConnectionInfo& info, const std::string& schema,
                                             const std::string& tableName, const TQdColumns& columns) {
    std::vector<std::string> names;
    for (const TQdColumn& column : columns) names.push_back(column.ColumnName);
    // Through a web service, AddTable takes each type from the column's declared type and never
    // reads this result, so no statement is sent.
    if (names.empty() || info.ThroughWebService()) return {};
    std::vector<TFieldType> types;
    try {
        probe.Open(GetLimitedFieldsSelect(info.DbType(), schema, tableName, names, 1));
        // When the column count differs, the answer cannot be matched to the columns by position,
        // so the empty result sends the caller to per-column probes.
        if (probe.FieldCount() != static_cast<int>(names.size())) return {};
        types.reserve(names.size());
        for (int i = 0; i < probe.FieldCount(); ++i) types.push_back(probe.Fields(i).DataType());
    } catch (const std::exception&) {
        // The connection is recovered after the failed statement before the caller's per-column
        // probes reuse it, as is done after each dropped column in AddTable.
        RecoverAfterDroppedFailure(info);
        return {};
    }
    return types;
}

// Takes back every entry that `collection` gained since it held `count`.
void TruncateTo(TCollection& collection, int count) {
    while (collection.Count() > count) collection.Delete(collection.Count() - 1);
}

}  // namespace

// AddTable and every Load method call this first, so an unbound collection raises EDatabaseError
// before any entry is added or cleared.
TQdDbConnectionInfo& TQdTableInfos::RequireDbInfo() const {
    if (!dbInfo_) throw EDatabaseError("The table collection is bound to no connection description");
    return *dbInfo_;
}

TQdTableInfo& TQdTableInfos::AddTable(const std::string& schema, const std::string& tableName,
                                      bool loadIndexesAndTriggers) {
    TQdDbConnectionInfo& info = RequireDbInfo();
    const TQdDatabaseType kind = info.DbType();

    TQdTableInfo& table = Add();
    table.SetTablename(tableName);
    table.TableAlias = MakeAlias(tableName);
    table.Name = ToValidIdentifier(tableName);
    table.TableNameAsControlName = GetControlName(tableName);

    const std::unique_ptr<TStringList> primaryKeys = GetPrimaryKeys(info, tableName);
    // Only server kinds whose table model keeps schemas get the schema; for the others an empty
    // schema goes to the loads and probes, and into the description.
    const std::string tableSchema = ServerKindOf(kind).tableModel.keepsSchema ? schema : std::string();
    table.Schema = tableSchema;
    const std::unique_ptr<TQdColumns> columns = GetColumns(info, tableName);
    LoadImportedKeys(tableSchema, tableName, &table.ImportedKeys());
    if (loadIndexesAndTriggers) {
        LoadIndexes(tableSchema, tableName, &table.Indexes());
        LoadTriggers(tableSchema, tableName, &table.Triggers());
    }

    // One query object serves both the combined probe and any per-column fallback probes.
    TQdQuery probe(info);
    const std::vector<TFieldType> probedTypes = ProbeColumnsTogether(probe, info, tableSchema, tableName, *columns);
    size_t columnIndex = 0;
    for (const TQdColumn& column : *columns) {
        // The index follows the column's position in `columns`, which is the order the probe's
        // names were built in, so a dropped column does not shift the types of later columns.
        const size_t index = columnIndex++;
        TQdFieldInfo& field = table.AllFields().Add();
        field.FieldName = column.ColumnName;
        field.FieldType = LowerAscii(column.DataType);
        // Identity is decided at the next step from the probed DataType being ftAutoInc, not from
        // this type name.
        if (field.FieldType == "int identity") field.FieldType = "int";
        field.Length = ColumnLength(kind, field.FieldType, column.MaxLength);
        field.Precision = column.Precision;
        field.Scale = column.Scale;

        // These counts let the catch block take back any copies this column added before its
        // failure.
        const int keyCount = table.PrimaryKeys().Count();
        const int otherCount = table.Fields().Count();
        const int identityCount = table.Identities().Count();
        // A column whose field type cannot be learned (most often a probe the server
        // rejects) is left out of the description, with the reason for the run's report;
        // the others still load.
        try {
            if (info.ThroughWebService()) {
                field.DataType = WebServiceFieldType(column.DataType);
            } else if (!probedTypes.empty()) {
                // A non-empty probedTypes has exactly one type per column (its size was checked
                // against the names), so `index` is always in range.
                field.DataType = probedTypes[index];
            } else {
                // A failure here reaches the catch below and drops only this column.
                probe.Open(GetLimitedFieldSelect(kind, tableSchema, tableName, field.FieldName, 1));
                field.DataType = probe.Fields(0).DataType();
            }
            field.AllowNull = column.AllowNull;
            field.CSharpType = GetCSharpType(field.FieldType);
            field.CSharpName = GetCSharpName(tableName, field.FieldName);
            field.Visible = true;
            field.IsReference = table.ImportedKeys().HasReference(field.FieldName);
            field.ControlType = field.IsReference ? ctComboBox : FieldTypeToControlType(field.DataType);
            field.IsPrimaryKey = primaryKeys->IndexOf(field.FieldName) >= 0;
            field.IsIdentity = field.DataType == ftAutoInc;
            field.FieldDbType = kind;
            // The copies are taken once the column is fully classified, so they agree
            // with its entry in AllFields.
            (field.IsPrimaryKey ? table.PrimaryKeys() : table.Fields()).Add().Assign(&field);
            if (field.IsIdentity) table.Identities().Add().Assign(&field);
        } catch (const std::exception& failure) {
            // The name is recorded before Remove, because Remove frees `field`. The copies are
            // then cut back to the counts taken before this column, and the connection is
            // recovered for the next column's probe.
            table.DroppedColumns.push_back({field.FieldName, failure.what()});
            TruncateTo(table.PrimaryKeys(), keyCount);
            TruncateTo(table.Fields(), otherCount);
            TruncateTo(table.Identities(), identityCount);
            table.AllFields().Remove(&field);
            RecoverAfterDroppedFailure(info);
        }
    }

    // This is true only for server kinds whose table model makes every column a key, and only when
    // the table ended up with primary keys.
    table.PrimaryKeysAssumed = ServerKindOf(kind).tableModel.everyColumnIsKey && table.HasPrimaryKeys();
    table.SetSQL("SELECT * FROM " + QuoteIdentifier(kind, tableName));
    const TQdSqlGenerator generator(info);
    // The display SQL is generated last, from the finished description with its dropped columns
    // already removed.
    table.SQLForDisplay = generator.GenerateQuery(table, 0)->Text();
    return table;
}

void TQdTableInfos::LoadImportedKeys(const std::string& /*schema*/, const std::string& tableName,
                                     TQdImportedKeyInfos* target) {
    // A null target returns before the connection is required, so an unbound collection does not
    // raise here.
    if (!target) return;
    TQdDbConnectionInfo& info = RequireDbInfo();
    target->Clear();
    const std::unique_ptr<TQdForeignKeys> foreignKeys = GetForeignKeys(info, tableName);
    for (const TQdForeignKey& foreignKey : *foreignKeys) {
        TQdImportedKeyInfo& key = target->Add();
        key.ConstraintName = foreignKey.ConstraintName;
        key.ColumnName = foreignKey.ColumnName;
        key.SetTablename(foreignKey.TableName);
        key.ForeignSchema = foreignKey.ForeignSchema;
        key.SetForeignTableName(foreignKey.ForeignTableName);
        key.ForeignColumnName = foreignKey.ForeignColumnName;

        // Each foreign key costs one catalog call for the referenced table's text columns. A
        // chosen display column is also added to the key's SelectFields, while a table without
        // text columns leaves both empty.
        key.ForeignFirstTextField = ChooseDisplayColumn(*GetTextColumnNames(info, key.ForeignTableName()));
        if (!key.ForeignFirstTextField.empty()) key.SelectFields().Add(key.ForeignFirstTextField);
    }
}

void TQdTableInfos::LoadIndexes(const std::string& /*schema*/, const std::string& tableName, TQdIndexInfos* target) {
    if (!target) return;
    TQdDbConnectionInfo& info = RequireDbInfo();
    // The target is cleared only after the connection check passes, so a failing check leaves the
    // old entries in place.
    target->Clear();
    const std::unique_ptr<TQdIndexes> indexes = GetIndexes(info, tableName);
    for (const TQdIndex& index : *indexes) {
        TQdIndexInfo& entry = target->Add();
        entry.Column_Name = index.ColumnName;
        entry.INDEX_Name = index.IndexName;
        entry.ASC_OR_DESC = index.Descend;
    }
}

void TQdTableInfos::LoadTriggers(const std::string& /*schema*/, const std::string& tableName, TQdTriggerInfos* target) {
    if (!target) return;
    TQdDbConnectionInfo& info = RequireDbInfo();
    // As with the indexes, the target keeps its old triggers when the connection check fails.
    target->Clear();
    const std::unique_ptr<TQdTriggers> triggers = GetTriggers(info, tableName);
    for (const TQdTrigger& trigger : *triggers) {
        TQdTriggerInfo& entry = target->Add();
        entry.Owner = trigger.Owner;
        entry.Name = trigger.Name;
        entry.Event = trigger.Event;
        entry.Body = trigger.Body;
        entry.Status = trigger.Status;
    }
}
