/*
 * Builds table descriptions by hand for the cloner tests. Column and ForeignPair carry what a test
 * states about one column or one foreign-key pair. AddTable adds a table to a TQdTableInfos,
 * passes each Column in order to AddColumn, which fills a new field, and then records one imported
 * key per ForeignPair. Typed makes a one-column description for the type tests. Tables and fields
 * come back by reference, so a test can still change them afterwards, as with PrimaryKeysAssumed
 * or DroppedColumns.
 */
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "QdTableInfo.h"

// Table descriptions made by hand, as the builder leaves them, for the cloner's scripts.
namespace clonermodels {

struct Column {
    // The defaults let a test give just a name and a type: nullable, not a key, no precision or
    // scale, no source type name, source kind dtMsSql.
    Column(std::string name, TFieldType type, int32_t length = 0, bool notNull = false, bool key = false,
           int32_t precision = 0, int32_t scale = 0, std::string sourceType = {}, TQdDatabaseType sourceKind = dtMsSql)
        : name(std::move(name)),
          type(type),
          length(length),
          notNull(notNull),
          key(key),
          precision(precision),
          scale(scale),
          sourceType(std::move(sourceType)),
          sourceKind(sourceKind) {}

    std::string name;
    TFieldType type;
    int32_t length;
    bool notNull;
    bool key;
    int32_t precision;
    int32_t scale;
    std::string sourceType;  // FieldType, the source's type name
    TQdDatabaseType sourceKind;
};

struct ForeignPair {
    ForeignPair(std::string column, std::string foreignTable, std::string foreignColumn,
                std::string constraintName = {})
        : column(std::move(column)),
          foreignTable(std::move(foreignTable)),
          foreignColumn(std::move(foreignColumn)),
          constraintName(std::move(constraintName)) {}

    std::string column;
    std::string foreignTable;
    std::string foreignColumn;
    std::string constraintName;  // none when empty
};

inline TQdFieldInfo& AddColumn(TQdTableInfo& table, const Column& column) {
    TQdFieldInfo& field = table.AllFields().Add();
    field.FieldName = column.name;
    field.DataType = column.type;
    field.Length = column.length;
    // AllowNull is the opposite of notNull, so a column is nullable unless a test says otherwise.
    field.AllowNull = !column.notNull;
    field.IsPrimaryKey = column.key;
    field.Precision = column.precision;
    field.Scale = column.scale;
    field.FieldType = column.sourceType;
    field.FieldDbType = column.sourceKind;
    // A key column is also added to PrimaryKeys, in column order, so a composite key lists its
    // parts as the columns were given.
    if (field.IsPrimaryKey) table.PrimaryKeys().Add().Assign(&field);
    return field;
}

inline TQdTableInfo& AddTable(TQdTableInfos& tables, const std::string& name, const std::vector<Column>& columns,
                              const std::vector<ForeignPair>& keys = {}) {
    TQdTableInfo& table = tables.Add();
    table.SetTablename(name);
    for (const Column& column : columns) AddColumn(table, column);
    for (const ForeignPair& pair : keys) {
        TQdImportedKeyInfo& key = table.ImportedKeys().Add();
        key.ConstraintName = pair.constraintName;
        key.ColumnName = pair.column;
        // Every imported key carries the name of the table that owns it.
        key.SetTablename(name);
        key.SetForeignTableName(pair.foreignTable);
        key.ForeignColumnName = pair.foreignColumn;
    }
    return table;
}

// A single column of a given field type, for the type table.
inline Column Typed(TFieldType type, int32_t length = 0, int32_t precision = 0, int32_t scale = 0,
                    std::string sourceType = {}, TQdDatabaseType sourceKind = dtMsSql) {
    // Named "c", nullable and not a key; only the type, its sizes and its source vary.
    return Column{"c", type, length, false, false, precision, scale, std::move(sourceType), sourceKind};
}

}  // namespace clonermodels
