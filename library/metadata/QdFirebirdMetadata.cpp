#include "QdFirebirdMetadata.h"

#include "QdCatalogFields.h"
#include "QdDatabaseTypes.h"
#include "QdDbConnectionInfo.h"
#include "QdFileNames.h"
#include "QdQuery.h"
#include "data/Field.h"
#include "data/TextScan.h"
#include "sys/FileSystem.h"

// The RDB$ tables hold names as blank-padded CHAR values, so every name read is
// trimmed, and names given to a query are compared exactly: the catalogue stores an
// unquoted name in capitals and a quoted one as written, so changing the case of either
// side would find the wrong object or none.

using namespace catalogfields;

namespace {

// The type name of the RDB$FIELDS row `f`, `otherwise` for a type without a name here.
// Firebird stores NUMERIC and DECIMAL as SMALLINT, INTEGER or INT64 told apart by the
// sub type (a scale below zero without one is NUMERIC, as older databases wrote it),
// and text and binary blobs by the blob's sub type.
std::string TypeName(const std::string& f, const std::string& otherwise) {
    return " CASE"
           " WHEN " +
           f + ".RDB$FIELD_TYPE IN (7, 8, 16) AND " + f +
           ".RDB$FIELD_SUB_TYPE = 2 THEN 'DECIMAL'"
           " WHEN " +
           f + ".RDB$FIELD_TYPE IN (7, 8, 16) AND (" + f + ".RDB$FIELD_SUB_TYPE = 1 OR " + f +
           ".RDB$FIELD_SCALE < 0) THEN 'NUMERIC'"
           " WHEN " +
           f + ".RDB$FIELD_TYPE = 261 AND " + f +
           ".RDB$FIELD_SUB_TYPE = 1 THEN 'BLOB SUB_TYPE TEXT'"
           " ELSE CASE " +
           f +
           ".RDB$FIELD_TYPE  WHEN 261 THEN 'BLOB'  WHEN 14 THEN 'CHAR'  WHEN 40 THEN 'CSTRING'"
           "  WHEN 11 THEN 'D_FLOAT'  WHEN 27 THEN 'DOUBLE'  WHEN 10 THEN 'FLOAT'  WHEN 16 THEN 'INT64'"
           "  WHEN 8 THEN 'INTEGER'  WHEN 9 THEN 'QUAD' WHEN 7 THEN 'SMALLINT'  WHEN 12 THEN 'DATE'"
           "  WHEN 13 THEN 'TIME'  WHEN 35 THEN 'TIMESTAMP'  WHEN 37 THEN 'VARCHAR'  WHEN 23 THEN 'BOOLEAN'"
           "  ELSE " +
           otherwise + " END END ";
}

// RDB$FIELD_LENGTH counts bytes, four per character of a UTF8 text; the declared
// length of CHAR, VARCHAR and CSTRING is their character length.
std::string MaxLength(const std::string& f) {
    return " CASE WHEN " + f + ".RDB$FIELD_TYPE IN (14, 37, 40) THEN COALESCE(" + f + ".RDB$CHARACTER_LENGTH, " + f +
           ".RDB$FIELD_LENGTH) ELSE " + f + ".RDB$FIELD_LENGTH END ";
}

}  // namespace

TQdFirebirdMetadata::TQdFirebirdMetadata(TQdDbConnectionInfo& info) : info_(info) { info_.SetDbType(dtFirebirdd); }

std::unique_ptr<TStringList> TQdFirebirdMetadata::GetSchemas() {
    auto schemas = std::make_unique<TStringList>();
    schemas->Add(ExtractFileBaseName(info_.Database()));
    return schemas;
}

std::unique_ptr<TStringList> TQdFirebirdMetadata::GetTablenames(const std::string&) {
    auto names = std::make_unique<TStringList>();
    ForEachRow(info_,
               "select rdb$relation_name  from rdb$relations  where rdb$view_blr is null and "
               "(rdb$system_flag is null or rdb$system_flag = 0)",
               [&](const TQdQuery& query) { names->Add(Trimmed(query.Fields(0))); });
    return names;
}

std::unique_ptr<TStringList> TQdFirebirdMetadata::GetPrimaryKeys(const std::string&, const std::string& tableName) {
    auto keys = std::make_unique<TStringList>();
    BoundQuery q(info_, {tableName});
    q.ForEachRow("SELECT s.rdb$field_name  from rdb$indices i  left join rdb$index_segments s on i.rdb$index_name = "
                 "s.rdb$index_name  left join rdb$relation_constraints rc on rc.rdb$index_name = i.rdb$index_name  "
                 "where rc.rdb$constraint_type = 'PRIMARY KEY' AND rc.rdb$relation_name=" +
                     q[0],
                 [&](const TQdQuery& query) { keys->Add(Trimmed(query.Fields(0))); });
    return keys;
}

std::unique_ptr<TQdForeignKeys> TQdFirebirdMetadata::GetForeignKeys(const std::string& schema,
                                                                    const std::string& tableName) {
    // The key's index and the referenced key's index list their columns in the same
    // order, so the n-th column of one pairs with the n-th of the other. Firebird has no
    // schemas: both sides are in the one given.
    auto keys = std::make_unique<TQdForeignKeys>();
    BoundQuery q(info_, {tableName});
    q.ForEachRow(
        "SELECT drc.rdb$constraint_name as CONSTRAINT_NAME,'' as SCHEMA, "
        " drc.rdb$relation_name as TABLE_NAME, "
        " dis.rdb$field_name AS COLUMN_NAME, "
        "'' as FOREIGN_SCHEMA, "
        " mrc.rdb$relation_name AS FOREIGN_TABLE_NAME,"
        " mis.rdb$field_name AS FOREIGN_COLUMN_NAME "
        " FROM rdb$relation_constraints drc "
        "  JOIN rdb$index_segments dis ON drc.rdb$index_name = dis.rdb$index_name "
        " JOIN rdb$ref_constraints ON drc.rdb$constraint_name = rdb$ref_constraints.rdb$constraint_name "
        " JOIN rdb$relation_constraints mrc ON rdb$ref_constraints.rdb$const_name_uq = mrc.rdb$constraint_name "
        " JOIN rdb$index_segments mis ON mrc.rdb$index_name = mis.rdb$index_name "
        "AND mis.rdb$field_position = dis.rdb$field_position "
        " WHERE drc.rdb$constraint_type = 'FOREIGN KEY' "
        " AND drc.rdb$relation_name = " +
            q[0] + " ORDER BY drc.rdb$constraint_name, dis.rdb$field_position",
        [&](const TQdQuery& query) {
            TQdForeignKey& key = keys->Add();
            ReadForeignKey(query, key);
            key.Schema = key.ForeignSchema = textscan::Trimmed(schema);
        });
    return keys;
}

std::unique_ptr<TQdColumns> TQdFirebirdMetadata::GetColumns(const std::string&, const std::string& tableName) {
    // Firebird stores the scale of an exact number below zero (-2 for NUMERIC(15,2)).
    auto columns = std::make_unique<TQdColumns>();
    BoundQuery q(info_, {tableName});
    q.ForEachRow(
        "SELECT  r.RDB$FIELD_NAME AS column_name, " + TypeName("f", "'UNKNOWN'") + " AS data_type, " + MaxLength("f") +
            " AS max_length,  f.RDB$FIELD_PRECISION as data_precision,  "
            "0 - f.RDB$FIELD_SCALE AS data_scale,  case when r.RDB$NULL_FLAG=1 then 0 else 1 end AS Allow_Null "
            "  FROM RDB$RELATION_FIELDS r   INNER JOIN RDB$FIELDS f ON r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME "
            " WHERE r.RDB$RELATION_NAME=" +
            q[0] + " ORDER BY r.RDB$FIELD_POSITION",
        [&](const TQdQuery& query) { ReadColumn(query, columns->Add()); });
    return columns;
}

std::unique_ptr<TQdIndexes> TQdFirebirdMetadata::GetIndexes(const std::string&, const std::string& tableName) {
    auto indexes = std::make_unique<TQdIndexes>();
    BoundQuery q(info_, {tableName});
    q.ForEachRow("SELECT RDB$INDEX_SEGMENTS.RDB$INDEX_NAME AS INDEX_NAME,  RDB$INDEX_SEGMENTS.RDB$FIELD_NAME AS "
                 "COLUMN_NAME,  ' ' AS DESCEND  FROM RDB$INDEX_SEGMENTS  LEFT JOIN RDB$INDICES ON "
                 "RDB$INDICES.RDB$INDEX_NAME = RDB$INDEX_SEGMENTS.RDB$INDEX_NAME  LEFT JOIN RDB$RELATION_CONSTRAINTS "
                 "ON RDB$RELATION_CONSTRAINTS.RDB$INDEX_NAME = RDB$INDEX_SEGMENTS.RDB$INDEX_NAME  WHERE "
                 "RDB$INDICES.RDB$RELATION_NAME=" +
                     q[0] +
                     " AND RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_TYPE IS NULL"
                     " ORDER BY RDB$INDEX_SEGMENTS.RDB$INDEX_NAME, RDB$INDEX_SEGMENTS.RDB$FIELD_POSITION; ",
                 [&](const TQdQuery& query) { ReadIndex(query, indexes->Add()); });
    return indexes;
}

std::unique_ptr<TQdTriggers> TQdFirebirdMetadata::GetTriggers(const std::string&, const std::string& tableName) {
    // A trigger on several events stores them in the order its DDL named them, each
    // order under a code of its own ("BEFORE UPDATE OR INSERT" is 11, "BEFORE INSERT OR
    // UPDATE" 17); every order of the same events is the same event text.
    auto triggers = std::make_unique<TQdTriggers>();
    BoundQuery q(info_, {tableName});
    q.ForEachRow("SELECT ' ' TRIGGER_OWNER,  t.RDB$TRIGGER_NAME TRIGGER_NAME,  (case "
                 "when t.RDB$TRIGGER_TYPE = 1 then 'BEFORE INSERT' when t.RDB$TRIGGER_TYPE = 2 then 'AFTER INSERT' "
                 "when t.RDB$TRIGGER_TYPE = 3 then 'BEFORE UPDATE' when t.RDB$TRIGGER_TYPE = 4 then 'AFTER UPDATE' "
                 "when t.RDB$TRIGGER_TYPE = 5 then 'BEFORE DELETE' when t.RDB$TRIGGER_TYPE = 6 then 'AFTER DELETE' "
                 "when t.RDB$TRIGGER_TYPE in (17, 11) then 'BEFORE INSERT/UPDATE' "
                 "when t.RDB$TRIGGER_TYPE in (18, 12) then 'AFTER INSERT/UPDATE' "
                 "when t.RDB$TRIGGER_TYPE in (25, 13) then 'BEFORE INSERT/DELETE' "
                 "when t.RDB$TRIGGER_TYPE in (26, 14) then 'AFTER INSERT/DELETE' "
                 "when t.RDB$TRIGGER_TYPE in (27, 21) then 'BEFORE UPDATE/DELETE' "
                 "when t.RDB$TRIGGER_TYPE in (28, 22) then 'AFTER UPDATE/DELETE' "
                 "when t.RDB$TRIGGER_TYPE in (113, 89, 107, 59, 77, 53) then 'BEFORE INSERT/UPDATE/DELETE' "
                 "when t.RDB$TRIGGER_TYPE in (114, 90, 108, 60, 78, 54) then 'AFTER INSERT/UPDATE/DELETE' end) "
                 "as TRIGGER_EVENT, t.RDB$TRIGGER_SOURCE TRIGGER_BODY,  (CASE RDB$TRIGGER_INACTIVE WHEN 0 THEN "
                 "'ENABLED' ELSE 'DISABLED' END) TRIGGER_STATUS  FROM RDB$TRIGGERS t  WHERE RDB$SYSTEM_FLAG=0 and "
                 "RDB$RELATION_NAME=" +
                     q[0],
                 [&](const TQdQuery& query) { ReadTrigger(query, triggers->Add()); });
    return triggers;
}

std::unique_ptr<TStringList> TQdFirebirdMetadata::GetProcedureNames(const std::string&) {
    auto names = std::make_unique<TStringList>();
    ForEachRow(info_,
               "SELECT rdb$Procedure_name  FROM rdb$procedures  WHERE rdb$system_flag IS NULL OR "
               "rdb$system_flag = 0",
               [&](const TQdQuery& query) { names->Add(Trimmed(query.Fields(0))); });
    return names;
}

std::unique_ptr<TQdProcedureParams> TQdFirebirdMetadata::GetProcedureParams(const std::string& procedureName) {
    auto params = std::make_unique<TQdProcedureParams>();
    BoundQuery q(info_, {procedureName});
    q.ForEachRow("SELECT p.rdb$parameter_name PARAM_NAME, " + TypeName("rf", "NULL") + " DATA_TYPE, " +
                     MaxLength("rf") +
                     " MAX_LENGTH,  (case RDB$PARAMETER_TYPE when 0 then 'IN' else 'OUT' end) "
                     "PARAM_TYPE  FROM rdb$procedure_parameters p  INNER JOIN rdb$fields rf on rf.rdb$field_name = "
                     "p.rdb$field_source  WHERE p.rdb$procedure_name=" +
                     q[0] + " ORDER BY p.rdb$parameter_type, p.rdb$parameter_number",
                 [&](const TQdQuery& query) { ReadProcedureParam(query, params->Add()); });
    return params;
}

std::string TQdFirebirdMetadata::GetProcedureText(const std::string& procedureName) {
    BoundQuery q(info_, {procedureName});
    const TQdQuery& query =
        q.Open("SELECT rdb$Procedure_source  FROM rdb$procedures  WHERE (rdb$system_flag IS NULL OR "
               "rdb$system_flag = 0) AND rdb$Procedure_name=" +
               q[0]);
    return query.Eof() ? std::string() : Trimmed(query.Fields(0));
}

std::unique_ptr<TStringList> TQdFirebirdMetadata::GetCatalogNames() {
    auto names = std::make_unique<TStringList>();
    if (sys::FileExists(info_.Database())) names->Add(info_.Database());
    return names;
}
