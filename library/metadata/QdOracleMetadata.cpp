/*
 * Reads an Oracle data dictionary for the table model. Each catalogue call builds a BoundQuery on
 * the shared connection description and sends one statement against an all_ view. Each row then
 * becomes a record through the shared readers (ReadForeignKey, ReadColumn, ReadIndex, ReadTrigger,
 * ReadProcedureParam), or a name list through FirstColumn. Those readers find fields by the
 * statements' column aliases, so renaming an alias breaks its lookup. The constructor marks the
 * description as Oracle before any call.
 */
#include "QdOracleMetadata.h"

#include "QdCatalogFields.h"
#include "QdDatabaseTypes.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "data/Field.h"

using namespace catalogfields;

// Oracle reports unquoted column aliases in capitals; fields are found by name without
// regard to case, so the aliases are read as the statements write them.

TQdOracleMetadata::TQdOracleMetadata(TQdDbConnectionInfo& info) : info_(info) { info_.SetDbType(dtOracle); }

std::unique_ptr<TStringList> TQdOracleMetadata::GetSchemas() {
    return FirstColumn(info_, "select distinct username from all_users", false);
}

std::unique_ptr<TStringList> TQdOracleMetadata::GetTablenames(const std::string& schema) {
    BoundQuery q(info_, {schema});
    // Ordered by name; q[0] is the first value given to BoundQuery, here the schema, matched as
    // the owner.
    return q.FirstColumn("SELECT table_name  FROM all_tables where owner=" + q[0] + " order by table_name", true);
}

std::unique_ptr<TStringList> TQdOracleMetadata::GetPrimaryKeys(const std::string& schema,
                                                               const std::string& tableName) {
    // Values are listed in the order the statement uses them: q[0] is the table and q[1] the
    // owner. GetForeignKeys takes them the other way round, so a list and its indexes must change
    // together.
    BoundQuery q(info_, {tableName, schema});
    // Joining constraints to their columns on both name and owner keeps a same-named constraint of
    // another schema out. cols.position gives key order, so a key declared (B, A) comes back as B
    // then A, whatever the table's column order.
    return q.FirstColumn("SELECT cols.column_name  FROM all_constraints cons, all_cons_columns cols  "
                         "WHERE cols.table_name = " +
                             q[0] + " AND cols.owner = " + q[1] +
                             " AND cons.constraint_type = 'P'"
                             " AND cons.constraint_name = cols.constraint_name "
                             " AND cons.owner = cols.owner "
                             " ORDER BY cols.table_name, cols.position ",
                         true);
}

std::unique_ptr<TQdForeignKeys> TQdOracleMetadata::GetForeignKeys(const std::string& schema,
                                                                  const std::string& tableName) {
    // The referencing table is matched on its owner; the referenced key's columns are
    // those of the key the constraint names, under that key's owner, each paired with
    // the referencing column of the same position.
    auto keys = std::make_unique<TQdForeignKeys>();
    // Schema first here: q[0] is the owner and q[1] the table.
    BoundQuery q(info_, {schema, tableName});
    // Ordering by constraint name, then position, keeps each key's pairs together: FK_A on two
    // columns and FK_B on one give FK_A/1, FK_A/2, FK_B/1.
    q.ForEachRow(
        "SELECT  c.constraint_name,  a.owner schema,  a.table_name,  a.column_name,  uc.owner foreign_schema,  "
        "uc.table_name foreign_table_name,  uc.column_name foreign_column_name  FROM all_cons_columns a  "
        "JOIN all_constraints c ON a.owner = c.owner AND a.constraint_name = c.constraint_name  "
        "JOIN all_constraints c_pk ON c.r_owner = c_pk.owner AND c.r_constraint_name = c_pk.constraint_name  "
        "JOIN all_cons_columns uc ON uc.owner = c_pk.owner AND uc.constraint_name = c_pk.constraint_name"
        " AND uc.position = a.position  "
        "WHERE  a.owner = " +
            q[0] + " AND a.table_name=" + q[1] + " ORDER BY c.constraint_name, a.position",
        [&](const TQdQuery& row) { ReadForeignKey(row, keys->Add()); });
    return keys;
}

std::unique_ptr<TQdColumns> TQdOracleMetadata::GetColumns(const std::string& schema, const std::string& tableName) {
    auto columns = std::make_unique<TQdColumns>();
    BoundQuery q(info_, {tableName, schema});
    // The join to all_tables leaves out the columns of views, which all_tab_columns also lists. A
    // nullable of 'Y' becomes allow_null 1 and anything else 0; column_id gives the table's order.
    q.ForEachRow("select  t.column_name,  t.data_type,  t.data_length max_length,  t.data_precision data_precision,  "
                 "t.data_scale data_scale,  (case when t.nullable='Y' then 1 ELSE 0 END) allow_null  "
                 "from all_tab_columns t  inner join sys.all_tables st on st.table_name=t.table_name"
                 " and st.owner=t.owner  where st.table_name = " +
                     q[0] + " and st.owner=" + q[1] + " order by t.column_id ",
                 [&](const TQdQuery& row) { ReadColumn(row, columns->Add()); });
    return columns;
}

std::unique_ptr<TQdIndexes> TQdOracleMetadata::GetIndexes(const std::string& schema, const std::string& tableName) {
    auto indexes = std::make_unique<TQdIndexes>();
    BoundQuery q(info_, {tableName, schema});
    // Ordered by index name, then by each column's place in the index.
    q.ForEachRow("SELECT  ind.INDEX_NAME,ind.COLUMN_NAME,ind.DESCEND  FROM all_ind_columns ind WHERE ind.TABLE_NAME=" +
                     q[0] + " and ind.TABLE_OWNER=" + q[1] + " ORDER BY ind.INDEX_NAME, ind.COLUMN_POSITION",
                 [&](const TQdQuery& row) { ReadIndex(row, indexes->Add()); });
    return indexes;
}

std::unique_ptr<TQdTriggers> TQdOracleMetadata::GetTriggers(const std::string& schema, const std::string& tableName) {
    auto triggers = std::make_unique<TQdTriggers>();
    BoundQuery q(info_, {tableName, schema});
    // There is no ORDER BY, so triggers come in the dictionary's order.
    q.ForEachRow("select a.OWNER TRIGGER_OWNER, a.TRIGGER_NAME, a.TRIGGERING_EVENT TRIGGER_EVENT,   a.TRIGGER_BODY, "
                 "a.STATUS TRIGGER_STATUS from ALL_TRIGGERS a  where a.TABLE_NAME = " +
                     q[0] + " and a.TABLE_OWNER=" + q[1],
                 [&](const TQdQuery& row) { ReadTrigger(row, triggers->Add()); });
    return triggers;
}

std::unique_ptr<TStringList> TQdOracleMetadata::GetProcedureNames(const std::string& schema) {
    BoundQuery q(info_, {schema});
    // Only the first column, the object name, reaches the list.
    return q.FirstColumn("SELECT OBJECT_NAME,STATUS FROM ALL_OBJECTS WHERE OBJECT_TYPE IN "
                         "('PROCEDURE','PACKAGE','FUNCTION')  and OWNER=" +
                             q[0],
                         false);
}

std::unique_ptr<TQdProcedureParams> TQdOracleMetadata::GetProcedureParams(const std::string& procedureName) {
    auto params = std::make_unique<TQdProcedureParams>();
    // The schema comes from the description, not from the caller. No ORDER BY is given, so
    // arguments come in the order the dictionary returns them.
    BoundQuery q(info_, {procedureName, info_.Schema()});
    q.ForEachRow("SELECT Argument_Name PARAM_NAME, DATA_TYPE,   DATA_LENGTH MAX_LENGTH, IN_OUT PARAM_TYPE  "
                 "FROM SYS.ALL_ARGUMENTS WHERE OBJECT_NAME=" +
                     q[0] + " AND OWNER=" + q[1],
                 [&](const TQdQuery& row) { ReadProcedureParam(row, params->Add()); });
    return params;
}

std::string TQdOracleMetadata::GetProcedureText(const std::string& procedureName) {
    // Each stored line carries its own line end.
    std::string text;
    BoundQuery q(info_, {info_.Schema(), procedureName});
    // Ordering by line keeps the source in order; when no rows match, the result is an empty
    // string.
    q.ForEachRow("SELECT text   FROM all_source  WHERE owner = " + q[0] + "  AND name =" + q[1] + "  ORDER BY line",
                 [&](const TQdQuery& row) { text += row.Fields(0).AsString(); });
    return text;
}

std::unique_ptr<TStringList> TQdOracleMetadata::GetCatalogNames() {
    // Clears any failure recorded by an earlier call, so CatalogFailure does not report a stale
    // one.
    RecordCatalogFailure({});
    return std::make_unique<TStringList>();
}
