#include "QdSqliteMetadata.h"

#include <string_view>

#include "QdCatalogFields.h"
#include "QdDatabaseTypes.h"
#include "QdDbConnectionInfo.h"
#include "QdFileNames.h"
#include "QdQuery.h"
#include "data/Field.h"
#include "data/TextScan.h"
#include "sys/FileSystem.h"

// Keys and index columns come from SQLite itself (the foreign-key and index pragmas),
// never from taking the stored CREATE text apart: SQLite already knows them for every
// way of writing them (column-level REFERENCES, any letter case, quoted names,
// composite keys), and its answers are one row per column pair or index column, which
// is what the records hold.

using catalogfields::BoundQuery;
using catalogfields::ReadWholeNumber;

namespace {

using textscan::Trimmed;

// The columns of the table `q` names first, one row each, as PRAGMA table_info gives
// them (the pragma statement itself takes no bound values).
std::string TableInfoSelect(const BoundQuery& q) { return "SELECT * FROM pragma_table_info(" + q[0] + ")"; }

// Splits a declared type such as "VARCHAR (20)" or "DECIMAL(10,2)" into its name and
// its size: one number is a length, two are precision and scale.
void ReadDeclaredType(const std::string& declared, TQdColumn& column) {
    const std::string::size_type open = declared.find('(');
    const std::string::size_type close = open == std::string::npos ? open : declared.find(')', open);
    if (close == std::string::npos) {
        column.DataType = Trimmed(declared);
        return;
    }
    const std::string before = Trimmed(std::string_view(declared).substr(0, open));
    const std::string after = Trimmed(std::string_view(declared).substr(close + 1));
    column.DataType = before.empty() || after.empty() ? before + after : before + " " + after;

    const std::string_view size = std::string_view(declared).substr(open + 1, close - open - 1);
    const std::string_view::size_type comma = size.find(',');
    if (comma == std::string_view::npos) {
        if (!ReadWholeNumber(size, column.MaxLength)) column.MaxLength = 0;
        return;
    }
    int32_t precision = 0;
    int32_t scale = 0;
    if (ReadWholeNumber(size.substr(0, comma), precision) && ReadWholeNumber(size.substr(comma + 1), scale)) {
        column.Precision = precision;
        column.Scale = scale;
    }
}

}  // namespace

TQdSqliteMetadata::TQdSqliteMetadata(TQdDbConnectionInfo& info) : info_(info) { info_.SetDbType(dtSQLite); }

std::unique_ptr<TStringList> TQdSqliteMetadata::GetSchemas() {
    auto schemas = std::make_unique<TStringList>();
    schemas->Add(ExtractFileBaseName(info_.Database()));
    return schemas;
}

std::unique_ptr<TStringList> TQdSqliteMetadata::GetTablenames(const std::string&) {
    // Names beginning with "sqlite_" (in any case) are reserved for SQLite's own tables.
    auto names = std::make_unique<TStringList>();
    TQdQuery query(info_);
    query.Open(R"(SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\' )"
               "ORDER BY name");
    for (; !query.Eof(); query.Next()) names->Add(Trimmed(query.Fields(0).AsString()));
    return names;
}

std::unique_ptr<TStringList> TQdSqliteMetadata::GetPrimaryKeys(const std::string&, const std::string& tableName) {
    auto keys = std::make_unique<TStringList>();
    BoundQuery bound(info_, {tableName});
    TQdQuery& query = bound.Open(TableInfoSelect(bound));
    // "pk" is the column's place in the primary key, 0 outside it.
    for (; !query.Eof(); query.Next())
        if (query.FieldByName("pk").AsInteger() != 0) keys->Add(query.FieldByName("name").AsString());
    return keys;
}

std::unique_ptr<TQdForeignKeys> TQdSqliteMetadata::GetForeignKeys(const std::string& schema,
                                                                  const std::string& tableName) {
    // SQLite numbers a table's foreign keys from the last declared one, hence "id DESC"
    // for the order of declaration. A key naming only its parent table refers to the
    // parent's primary key, whose columns pair up with the key's in order. SQLite keeps
    // no names for keys: the pairs of one key share its number as their name, so that a
    // key of several columns stays one key.
    auto keys = std::make_unique<TQdForeignKeys>();
    BoundQuery bound(info_, {tableName});
    TQdQuery& query =
        bound.Open("SELECT f.id AS key_id, f.\"table\" AS parent_table, f.\"from\" AS child_column, "
                   "COALESCE(f.\"to\", p.name) AS parent_column "
                   "FROM pragma_foreign_key_list(" +
                   bound[0] +
                   ") AS f "
                   "LEFT JOIN pragma_table_info(f.\"table\") AS p ON f.\"to\" IS NULL AND p.pk = f.seq + 1 "
                   "ORDER BY f.id DESC, f.seq");
    for (; !query.Eof(); query.Next()) {
        TQdForeignKey& key = keys->Add();
        key.ConstraintName = "fk" + query.FieldByName("key_id").AsString();
        key.Schema = schema;
        key.TableName = tableName;
        key.ColumnName = query.FieldByName("child_column").AsString();
        key.ForeignSchema = schema;
        key.ForeignTableName = query.FieldByName("parent_table").AsString();
        key.ForeignColumnName = query.FieldByName("parent_column").AsString();
    }
    return keys;
}

std::unique_ptr<TQdColumns> TQdSqliteMetadata::GetColumns(const std::string&, const std::string& tableName) {
    auto columns = std::make_unique<TQdColumns>();
    BoundQuery bound(info_, {tableName});
    TQdQuery& query = bound.Open(TableInfoSelect(bound));
    for (; !query.Eof(); query.Next()) {
        TQdColumn& column = columns->Add();
        column.ColumnName = Trimmed(query.FieldByName("name").AsString());
        ReadDeclaredType(query.FieldByName("type").AsString(), column);
        column.AllowNull = query.FieldByName("notnull").AsInteger() == 0;
    }
    return columns;
}

std::unique_ptr<TQdIndexes> TQdSqliteMetadata::GetIndexes(const std::string&, const std::string& tableName) {
    // The indexes stored in sqlite_master, so SQLite's automatic ones (stored without
    // text) are included; "key" leaves out the row id that SQLite appends to each.
    auto indexes = std::make_unique<TQdIndexes>();
    BoundQuery bound(info_, {tableName});
    TQdQuery& query = bound.Open("SELECT m.name AS index_name, x.name AS column_name, x.\"desc\" AS descending "
                                 "FROM sqlite_master AS m JOIN pragma_index_xinfo(m.name) AS x "
                                 "WHERE m.type = 'index' AND m.tbl_name = " +
                                 bound[0] +
                                 " COLLATE NOCASE AND x.key = 1 "
                                 "ORDER BY m.rowid, x.seqno");
    for (; !query.Eof(); query.Next()) {
        TQdIndex& index = indexes->Add();
        index.IndexName = Trimmed(query.FieldByName("index_name").AsString());
        index.ColumnName = Trimmed(query.FieldByName("column_name").AsString());
        index.Descend = query.FieldByName("descending").AsInteger() != 0 ? "DESC" : "ASC";
    }
    return indexes;
}

std::unique_ptr<TQdTriggers> TQdSqliteMetadata::GetTriggers(const std::string&, const std::string& tableName) {
    auto triggers = std::make_unique<TQdTriggers>();
    BoundQuery bound(info_, {tableName});
    TQdQuery& query = bound.Open(
        "select ' ' TRIGGER_OWNER, name TRIGGER_NAME, ' ' TRIGGER_EVENT,sql TRIGGER_BODY,' ' TRIGGER_STATUS  "
        "from sqlite_master where type = 'trigger' and tbl_name=" +
        bound[0] + " COLLATE NOCASE");
    for (; !query.Eof(); query.Next()) {
        TQdTrigger& trigger = triggers->Add();
        trigger.Owner = Trimmed(query.FieldByName("TRIGGER_OWNER").AsString());
        trigger.Name = Trimmed(query.FieldByName("TRIGGER_NAME").AsString());
        trigger.Body = Trimmed(query.FieldByName("TRIGGER_BODY").AsString());
        trigger.Event = Trimmed(query.FieldByName("TRIGGER_EVENT").AsString());
        trigger.Status = Trimmed(query.FieldByName("TRIGGER_STATUS").AsString());
    }
    return triggers;
}

std::unique_ptr<TStringList> TQdSqliteMetadata::GetProcedureNames(const std::string&) {
    return std::make_unique<TStringList>();
}

std::unique_ptr<TQdProcedureParams> TQdSqliteMetadata::GetProcedureParams(const std::string&) {
    return std::make_unique<TQdProcedureParams>();
}

std::string TQdSqliteMetadata::GetProcedureText(const std::string&) { return {}; }

std::unique_ptr<TStringList> TQdSqliteMetadata::GetCatalogNames() {
    auto names = std::make_unique<TStringList>();
    if (sys::FileExists(info_.Database())) names->Add(info_.Database());
    return names;
}
