#include "QdPostgresMetadata.h"

#include <exception>

#include "QdCatalogFields.h"
#include "QdDatabaseTypes.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "data/Field.h"

// Names are matched with equality and always with their schema, so that same-named
// objects of other schemas never join in. Keys come from pg_catalog: information_schema
// hides the constraints of tables on which the login holds no more than SELECT, and it
// links a foreign key's columns to the referenced ones only through the constraint's
// name, which other tables may share, and not by their place in the key.

using namespace catalogfields;

namespace {

// The table given as the first two values of `q` as pg_class t joined to its
// pg_namespace n.
std::string TableCondition(const BoundQuery& q) { return "t.relname = " + q[0] + " AND n.nspname = " + q[1]; }

}  // namespace

TQdPostgresMetadata::TQdPostgresMetadata(TQdDbConnectionInfo& info) : info_(info) { info_.SetDbType(dtPostgreSql); }

std::unique_ptr<TStringList> TQdPostgresMetadata::GetSchemas() {
    auto schemas = std::make_unique<TStringList>();
    ForEachRow(info_, "select schema_name from information_schema.schemata",
               [&](const TQdQuery& query) { schemas->Add(query.Fields(0).AsString()); });
    return schemas;
}

std::unique_ptr<TStringList> TQdPostgresMetadata::GetTablenames(const std::string& schema) {
    auto names = std::make_unique<TStringList>();
    BoundQuery q(info_, {schema});
    q.ForEachRow(
        "SELECT table_name FROM information_schema.tables WHERE table_schema=" + q[0] + " AND table_type <> 'VIEW'",
        [&](const TQdQuery& query) { names->Add(Trimmed(query.Fields(0))); });
    return names;
}

std::unique_ptr<TStringList> TQdPostgresMetadata::GetPrimaryKeys(const std::string& schema,
                                                                 const std::string& tableName) {
    auto keys = std::make_unique<TStringList>();
    BoundQuery q(info_, {tableName, schema});
    q.ForEachRow("SELECT a.attname AS column_name "
                 "FROM pg_catalog.pg_constraint c "
                 "JOIN pg_catalog.pg_class t ON t.oid = c.conrelid "
                 "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
                 "CROSS JOIN LATERAL unnest(c.conkey) WITH ORDINALITY AS k(attnum, position) "
                 "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.attnum "
                 "WHERE c.contype = 'p' AND " +
                     TableCondition(q) + " ORDER BY k.position",
                 [&](const TQdQuery& query) { keys->Add(Trimmed(query.Fields(0))); });
    return keys;
}

std::unique_ptr<TQdForeignKeys> TQdPostgresMetadata::GetForeignKeys(const std::string& schema,
                                                                    const std::string& tableName) {
    // unnest of both column arrays at once pairs the n-th referencing column with the
    // n-th referenced one. Constraints are numbered as they are made, so the keys come
    // in the order the table declares them.
    auto keys = std::make_unique<TQdForeignKeys>();
    BoundQuery q(info_, {tableName, schema});
    q.ForEachRow(
        "SELECT c.conname AS constraint_name, n.nspname AS \"SCHEMA\", t.relname AS \"TABLE_NAME\", "
        "a.attname AS \"COLUMN_NAME\", fn.nspname AS \"FOREIGN_SCHEMA\", ft.relname AS \"FOREIGN_TABLE_NAME\", "
        "fa.attname AS \"FOREIGN_COLUMN_NAME\" "
        "FROM pg_catalog.pg_constraint c "
        "JOIN pg_catalog.pg_class t ON t.oid = c.conrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
        "JOIN pg_catalog.pg_class ft ON ft.oid = c.confrelid "
        "JOIN pg_catalog.pg_namespace fn ON fn.oid = ft.relnamespace "
        "CROSS JOIN LATERAL unnest(c.conkey, c.confkey) WITH ORDINALITY AS k(attnum, foreign_attnum, position) "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.attnum "
        "JOIN pg_catalog.pg_attribute fa ON fa.attrelid = c.confrelid AND fa.attnum = k.foreign_attnum "
        "WHERE c.contype = 'f' AND " +
            TableCondition(q) + " ORDER BY c.oid, k.position",
        [&](const TQdQuery& query) { ReadForeignKey(query, keys->Add()); });
    return keys;
}

std::unique_ptr<TQdColumns> TQdPostgresMetadata::GetColumns(const std::string& schema, const std::string& tableName) {
    auto columns = std::make_unique<TQdColumns>();
    BoundQuery q(info_, {tableName, schema});
    q.ForEachRow("select column_name,  data_type,  character_maximum_length max_length,  numeric_precision "
                 "data_precision,  numeric_scale data_scale,  (case when IS_NULLABLE='YES' then 1 else 0 end) "
                 "allow_null  from information_schema.columns   where TABLE_NAME=" +
                     q[0] + " and TABLE_SCHEMA=" + q[1] + " order by ordinal_position",
                 [&](const TQdQuery& query) { ReadColumn(query, columns->Add()); });
    return columns;
}

std::unique_ptr<TQdIndexes> TQdPostgresMetadata::GetIndexes(const std::string& schema, const std::string& tableName) {
    // indkey in key order; ANY(indkey) would give the columns in table order instead.
    // Expression columns (attnum 0) have no attribute and are left out.
    auto indexes = std::make_unique<TQdIndexes>();
    BoundQuery q(info_, {tableName, schema});
    q.ForEachRow(" select i.relname as index_name, a.attname as column_name, '' as \"DESCEND\" "
                 "from pg_catalog.pg_index ix "
                 "join pg_catalog.pg_class t on t.oid = ix.indrelid "
                 "join pg_catalog.pg_namespace n on n.oid = t.relnamespace "
                 "join pg_catalog.pg_class i on i.oid = ix.indexrelid "
                 "cross join lateral unnest(ix.indkey) with ordinality as k(attnum, position) "
                 "join pg_catalog.pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum "
                 "where t.relkind = 'r' and " +
                     TableCondition(q) + " order by i.relname, k.position",
                 [&](const TQdQuery& query) { ReadIndex(query, indexes->Add()); });
    return indexes;
}

std::unique_ptr<TQdTriggers> TQdPostgresMetadata::GetTriggers(const std::string& schema, const std::string& tableName) {
    auto triggers = std::make_unique<TQdTriggers>();
    BoundQuery q(info_, {tableName, schema});
    q.ForEachRow("SELECT trigger_schema as trigger_Owner, trigger_name,event_manipulation as trigger_event, "
                 "action_statement trigger_body, '' trigger_status   FROM information_schema.triggers  "
                 "WHERE event_object_table=" +
                     q[0] + " AND event_object_schema=" + q[1],
                 [&](const TQdQuery& query) { ReadTrigger(query, triggers->Add()); });
    return triggers;
}

std::unique_ptr<TStringList> TQdPostgresMetadata::GetProcedureNames(const std::string& schema) {
    auto names = std::make_unique<TStringList>();
    BoundQuery q(info_, {info_.Database(), schema});
    q.ForEachRow("select routine_name  from information_schema.routines  where (routine_type = 'FUNCTION'  OR "
                 "routine_type = 'PROCEDURE' ) and routine_catalog=" +
                     q[0] + " and routine_schema=" + q[1],
                 [&](const TQdQuery& query) { names->Add(query.Fields(0).AsString()); });
    return names;
}

std::unique_ptr<TQdProcedureParams> TQdPostgresMetadata::GetProcedureParams(const std::string& procedureName) {
    // A routine's specific name is its name with a number appended (calc_16412), so the
    // routine is found by its own name through information_schema.routines.
    auto params = std::make_unique<TQdProcedureParams>();
    BoundQuery q(info_, {procedureName, info_.Database(), info_.Schema()});
    q.ForEachRow("SELECT p.Parameter_name PARAM_NAME, p.DATA_TYPE,  p.CHARACTER_MAXIMUM_LENGTH MAX_LENGTH, "
                 "p.PARAMETER_MODE PARAM_TYPE  FROM   INFORMATION_SCHEMA.PARAMETERS p  "
                 "JOIN INFORMATION_SCHEMA.ROUTINES r ON r.SPECIFIC_CATALOG = p.SPECIFIC_CATALOG "
                 "AND r.SPECIFIC_SCHEMA = p.SPECIFIC_SCHEMA AND r.SPECIFIC_NAME = p.SPECIFIC_NAME  "
                 "WHERE r.ROUTINE_NAME=" +
                     q[0] + " AND r.ROUTINE_CATALOG=" + q[1] + " AND r.ROUTINE_SCHEMA=" + q[2] +
                     " ORDER BY p.SPECIFIC_NAME, p.ORDINAL_POSITION",
                 [&](const TQdQuery& query) { ReadProcedureParam(query, params->Add()); });
    return params;
}

std::string TQdPostgresMetadata::GetProcedureText(const std::string& procedureName) {
    BoundQuery q(info_, {info_.Database(), info_.Schema(), procedureName});
    const TQdQuery& query =
        q.Open("select routine_definition  from information_schema.routines  where (routine_type = 'FUNCTION'  OR "
               "routine_type = 'PROCEDURE' ) and routine_catalog=" +
               q[0] + " and routine_schema=" + q[1] + " AND routine_name=" + q[2]);
    if (query.Eof() || query.Fields(0).IsNull()) return {};
    return query.Fields(0).AsString();
}

std::unique_ptr<TStringList> TQdPostgresMetadata::GetCatalogNames() {
    RecordCatalogFailure({});
    auto names = std::make_unique<TStringList>();
    TQdDbConnectionInfo copy(true);
    copy.Assign(info_);
    // The caller keeps what was read; the failure stays known, so that a list that could
    // not be read is not taken for a server without databases.
    try {
        copy.SetDatabase("postgres");
        TQdQuery query(copy);
        query.Open("SELECT datname FROM pg_database WHERE datistemplate = false;");
        for (; !query.Eof(); query.Next()) names->Add(query.Fields(0).AsString());
    } catch (const std::exception& failure) {
        RecordCatalogFailure(*failure.what() ? failure.what() : "The list of databases could not be read");
    }
    return names;
}
