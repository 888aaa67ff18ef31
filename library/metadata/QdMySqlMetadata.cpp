/*
 * Reads the catalogue of a MySQL server from INFORMATION_SCHEMA, and from SHOW KEYS for primary
 * keys, through the connection description given to the constructor, which sets the kind of its
 * description to MySQL. A schema here is a database, so schema arguments pick the database
 * searched. Names reach the queries through BoundQuery, whose q[i] stands in the text for the i-th
 * value given, and are compared as written. GetCatalogNames reports a failure through
 * RecordCatalogFailure instead of throwing.
 */
#include "QdMySqlMetadata.h"

#include <exception>

#include "QdCatalogFields.h"
#include "QdDatabaseTypes.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "data/Field.h"

using namespace catalogfields;

TQdMySqlMetadata::TQdMySqlMetadata(TQdDbConnectionInfo& info) : info_(info) { info_.SetDbType(dtMySql); }

// MySQL's schema is its database, so the only schema listed is the description's database,
// whatever else the server holds.
std::unique_ptr<TStringList> TQdMySqlMetadata::GetSchemas() {
    auto schemas = std::make_unique<TStringList>();
    schemas->Add(info_.Database());
    return schemas;
}

std::unique_ptr<TStringList> TQdMySqlMetadata::GetTablenames(const std::string& schema) {
    auto names = std::make_unique<TStringList>();
    BoundQuery q(info_, {schema});
    // The test is TABLE_TYPE<>'VIEW' rather than a match on 'BASE TABLE', so any other table type
    // the server reports is listed too; names come sorted and trimmed.
    q.ForEachRow("select t.TABLE_NAME from information_schema.tables t  where t.table_schema=" + q[0] +
                     " AND t.TABLE_TYPE<>'VIEW' order by TABLE_NAME",
                 [&](const TQdQuery& query) { names->Add(Trimmed(query.Fields(0))); });
    return names;
}

// SHOW KEYS takes no bound values, so the names are put in as quoted identifiers; an empty schema
// leaves the table unqualified.
std::unique_ptr<TStringList> TQdMySqlMetadata::GetPrimaryKeys(const std::string& schema, const std::string& tableName) {
    // Named with its database, or the server would look in the connection's current one.
    const std::string table =
        (schema.empty() ? "" : QuoteIdentifier(dtMySql, schema) + ".") + QuoteIdentifier(dtMySql, tableName);
    auto keys = std::make_unique<TStringList>();
    // Read by column name, since SHOW KEYS returns many columns and Column_name is not the first;
    // there is one row per key column.
    ForEachRow(info_, "SHOW KEYS FROM " + table + " WHERE Key_name = 'PRIMARY'",
               [&](const TQdQuery& query) { keys->Add(Trimmed(query.FieldByName("Column_name"))); });
    return keys;
}

std::unique_ptr<TQdForeignKeys> TQdMySqlMetadata::GetForeignKeys(const std::string& schema,
                                                                 const std::string& tableName) {
    // The tables are joined on their database as well as their name, or a same-named
    // table of another database would repeat every row.
    auto keys = std::make_unique<TQdForeignKeys>();
    BoundQuery q(info_, {tableName, schema});
    // KEY_COLUMN_USAGE also lists primary and unique key columns, whose referenced column is NULL;
    // the <>'' test drops them, leaving only foreign key pairs, sorted by key and then by place in
    // the key.
    q.ForEachRow("SELECT  kcu.CONSTRAINT_NAME,  t.TABLE_SCHEMA 'SCHEMA',   kcu.TABLE_NAME,  kcu.COLUMN_NAME,  "
                 "t1.TABLE_SCHEMA FOREIGN_SCHEMA,  kcu.REFERENCED_TABLE_NAME FOREIGN_TABLE_NAME,  "
                 "kcu.REFERENCED_COLUMN_NAME FOREIGN_COLUMN_NAME  FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE kcu  "
                 "INNER JOIN information_schema.Tables t on t.TABLE_SCHEMA=kcu.TABLE_SCHEMA "
                 "AND t.TABLE_NAME=kcu.TABLE_NAME  "
                 "INNER JOIN information_schema.Tables t1 on t1.TABLE_SCHEMA=kcu.REFERENCED_TABLE_SCHEMA "
                 "AND t1.TABLE_NAME=kcu.REFERENCED_TABLE_NAME  "
                 "where kcu.REFERENCED_COLUMN_NAME<>'' AND t.TABLE_NAME=" +
                     q[0] + " AND t.TABLE_SCHEMA=" + q[1] + " ORDER BY kcu.CONSTRAINT_NAME, kcu.ORDINAL_POSITION",
                 [&](const TQdQuery& query) { ReadForeignKey(query, keys->Add()); });
    return keys;
}

std::unique_ptr<TQdColumns> TQdMySqlMetadata::GetColumns(const std::string& schema, const std::string& tableName) {
    auto columns = std::make_unique<TQdColumns>();
    BoundQuery q(info_, {tableName, schema});
    // Columns come in table order; IS_NULLABLE 'YES' becomes 1 and anything else 0.
    q.ForEachRow("select c.column_name,  c.data_type,  c.character_maximum_length max_length,  c.numeric_precision "
                 "data_precision,  c.numeric_scale data_scale,  (case when IS_NULLABLE='YES' then 1 else 0 end) "
                 "allow_null  from information_schema.columns c  where c.TABLE_NAME=" +
                     q[0] + " and c.TABLE_SCHEMA=" + q[1] + " order by ordinal_position",
                 [&](const TQdQuery& query) { ReadColumn(query, columns->Add()); });
    return columns;
}

std::unique_ptr<TQdIndexes> TQdMySqlMetadata::GetIndexes(const std::string& schema, const std::string& tableName) {
    auto indexes = std::make_unique<TQdIndexes>();
    BoundQuery q(info_, {tableName, schema});
    // Every index of the table, the primary key's included, gives one record per column; Descend
    // is always an empty string.
    q.ForEachRow("SELECT c.INDEX_NAME,  c.COLUMN_NAME, '' DESCEND  FROM INFORMATION_SCHEMA.STATISTICS c  WHERE "
                 "TABLE_NAME=" +
                     q[0] + " and TABLE_SCHEMA=" + q[1],
                 [&](const TQdQuery& query) { ReadIndex(query, indexes->Add()); });
    return indexes;
}

std::unique_ptr<TQdTriggers> TQdMySqlMetadata::GetTriggers(const std::string& schema, const std::string& tableName) {
    auto triggers = std::make_unique<TQdTriggers>();
    BoundQuery q(info_, {tableName, schema});
    // Owner is the trigger's definer, and Status is a single blank.
    q.ForEachRow("select definer TRIGGER_OWNER, TRIGGER_NAME, event_manipulation TRIGGER_EVENT,  action_statement "
                 "TRIGGER_BODY,' ' TRIGGER_STATUS  from information_schema.triggers  where event_object_table=" +
                     q[0] + " and event_object_schema=" + q[1],
                 [&](const TQdQuery& query) { ReadTrigger(query, triggers->Add()); });
    return triggers;
}

std::unique_ptr<TStringList> TQdMySqlMetadata::GetProcedureNames(const std::string& schema) {
    auto names = std::make_unique<TStringList>();
    BoundQuery q(info_, {schema});
    // Names are kept as read, untrimmed, unlike table names.
    q.ForEachRow("select SPECIFIC_NAME  from information_schema.routines  where routine_type = 'PROCEDURE' and "
                 "routine_schema=" +
                     q[0],
                 [&](const TQdQuery& query) { names->Add(query.Fields(0).AsString()); });
    return names;
}

std::unique_ptr<TQdProcedureParams> TQdMySqlMetadata::GetProcedureParams(const std::string& procedureName) {
    auto params = std::make_unique<TQdProcedureParams>();
    // Matched on the description's database, not on a schema argument, which this method does not
    // take.
    BoundQuery q(info_, {procedureName, info_.Database()});
    q.ForEachRow("SELECT Parameter_name PARAM_NAME, DATA_TYPE,  CHARACTER_MAXIMUM_LENGTH MAX_LENGTH, PARAMETER_MODE "
                 "PARAM_TYPE  FROM   INFORMATION_SCHEMA.PARAMETERS  WHERE SPECIFIC_NAME=" +
                     q[0] + " AND SPECIFIC_SCHEMA=" + q[1],
                 [&](const TQdQuery& query) { ReadProcedureParam(query, params->Add()); });
    return params;
}

std::string TQdMySqlMetadata::GetProcedureText(const std::string& procedureName) {
    // The statement's own words in capitals; the names as they are, since routine
    // names and databases may be told apart by case.
    BoundQuery q(info_, {info_.Schema(), procedureName});
    const TQdQuery& query =
        q.Open("SELECT R.ROUTINE_DEFINITION FROM INFORMATION_SCHEMA.ROUTINES R  WHERE R.ROUTINE_TYPE = 'PROCEDURE' "
               "AND R.ROUTINE_SCHEMA=" +
               q[0] + " AND R.SPECIFIC_NAME=" + q[1]);
    // A procedure that is not found, or whose definition the server returns as NULL, gives an
    // empty string.
    if (query.Eof() || query.Fields(0).IsNull()) return {};
    return query.Fields(0).AsString();
}

std::unique_ptr<TStringList> TQdMySqlMetadata::GetCatalogNames() {
    // Cleared first, so that a failure left over from an earlier call is not reported for this
    // one.
    RecordCatalogFailure({});
    auto names = std::make_unique<TStringList>();
    // The caller keeps what was read; the failure stays known, so that a list that could
    // not be read is not taken for a server without databases.
    try {
        // A copy, so that switching its database to INFORMATION_SCHEMA never changes the reader's
        // own description.
        TQdDbConnectionInfo copy(true);
        copy.Assign(info_);
        copy.SetDatabase("INFORMATION_SCHEMA");
        TQdQuery query(copy);
        query.Open("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA");
        // A failure part way through keeps the names already added.
        for (; !query.Eof(); query.Next()) names->Add(query.Fields(0).AsString());
    } catch (const std::exception& failure) {
        // An exception with an empty message still records a failure, with a default text.
        RecordCatalogFailure(*failure.what() ? failure.what() : "The list of databases could not be read");
    }
    return names;
}
