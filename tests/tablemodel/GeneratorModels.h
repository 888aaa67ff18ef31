#pragma once
#include <string>
#include <vector>

#include "QdTableInfo.h"

// Table descriptions built by hand, as the builder would leave them, for the generator.
namespace generatormodels {

enum FieldFlags { kPlain = 0, kKey = 1, kIdentity = 2, kReference = 4 };

struct FieldSpec {
    std::string name;
    int flags = kPlain;
};

struct KeySpec {
    std::string column;
    std::string foreignTable;
    std::string foreignColumn;
    std::string displayField;  // none when empty
};

// Adds a description of `name` with `fields` (primary keys also copied into
// PrimaryKeys, in order) and `keys`, each key held by `name`.
inline TQdTableInfo& AddTable(TQdTableInfos& tables, const std::string& name, const std::vector<FieldSpec>& fields,
                              const std::vector<KeySpec>& keys = {}) {
    TQdTableInfo& table = tables.Add();
    table.SetTablename(name);
    for (const FieldSpec& spec : fields) {
        TQdFieldInfo& field = table.AllFields().Add();
        field.FieldName = spec.name;
        field.CSharpName = TQdTableInfos::GetCSharpName(name, spec.name);
        field.IsPrimaryKey = (spec.flags & kKey) != 0;
        field.IsIdentity = (spec.flags & kIdentity) != 0;
        field.IsReference = (spec.flags & kReference) != 0;
        if (field.IsPrimaryKey) table.PrimaryKeys().Add().Assign(&field);
    }
    for (const KeySpec& spec : keys) {
        TQdImportedKeyInfo& key = table.ImportedKeys().Add();
        key.ColumnName = spec.column;
        key.SetTablename(name);
        key.SetForeignTableName(spec.foreignTable);
        key.ForeignColumnName = spec.foreignColumn;
        if (!spec.displayField.empty()) key.SelectFields().Add(spec.displayField);
    }
    return table;
}

}  // namespace generatormodels
