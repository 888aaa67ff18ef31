#include "QdMssqlMetadata.h"

#include <exception>

#include "QdCatalogFields.h"
#include "QdDatabaseTypes.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "data/Field.h"

using namespace catalogfields;

namespace {

// sp_helptext takes an object name, and an unqualified one is looked up in the login's
// default schema: the trigger is named with its table's schema so that the text is
// its own and not that of a same-named trigger elsewhere. Each row is one line of the
// text with its own line end. A failure leaves `body` with what was read before it.
void AppendTriggerText(TQdDbConnectionInfo& info, const std::string& schema, const std::string& triggerName,
                       std::string& body) {
    const std::string objectName = QuoteIdentifier(dtMsSql, schema) + "." + QuoteIdentifier(dtMsSql, triggerName);
    try {
        BoundQuery q(info, {objectName});
        q.ForEachRow("sp_helptext  @objname=" + q[0], [&](const TQdQuery& row) { body += row.Fields(0).AsString(); });
    } catch (const std::exception&) {
        // The trigger is still worth listing without its text.
    }
}

}  // namespace

TQdMssqlMetadata::TQdMssqlMetadata(TQdDbConnectionInfo& info) : info_(info) { info_.SetDbType(dtMsSql); }

std::unique_ptr<TStringList> TQdMssqlMetadata::GetSchemas() {
    return FirstColumn(info_, "SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA", false);
}

std::unique_ptr<TStringList> TQdMssqlMetadata::GetTablenames(const std::string& schema) {
    BoundQuery q(info_, {info_.Database(), schema});
    return q.FirstColumn("select t.TABLE_NAME from INFORMATION_SCHEMA.TABLES t  where t.TABLE_CATALOG=" + q[0] +
                             " and t.TABLE_SCHEMA=" + q[1] + " AND t.TABLE_TYPE='BASE TABLE' order by TABLE_NAME",
                         true);
}

std::unique_ptr<TStringList> TQdMssqlMetadata::GetPrimaryKeys(const std::string& schema, const std::string& tableName) {
    // Constraint and table names are unique only within their schema.
    BoundQuery q(info_, {tableName, schema});
    return q.FirstColumn("SELECT c.Column_Name  FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE c  "
                         "INNER JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS tc on tc.Constraint_Name = c.Constraint_Name"
                         " AND tc.CONSTRAINT_SCHEMA = c.CONSTRAINT_SCHEMA  "
                         "INNER JOIN INFORMATION_SCHEMA.TABLES s on s.TABLE_NAME=c.TABLE_NAME"
                         " AND s.TABLE_SCHEMA=c.TABLE_SCHEMA  "
                         "WHERE tc.Constraint_Type = 'PRIMARY KEY' AND c.Table_Name = " +
                             q[0] + " and s.TABLE_SCHEMA=" + q[1],
                         true);
}

std::unique_ptr<TQdForeignKeys> TQdMssqlMetadata::GetForeignKeys(const std::string& schema,
                                                                 const std::string& tableName) {
    // Both tables are found by object id, with their own schemas, so that a same-named
    // table of another schema neither duplicates the pairs nor lends its schema.
    auto keys = std::make_unique<TQdForeignKeys>();
    BoundQuery q(info_, {tableName, schema});
    q.ForEachRow(
        "SELECT OBJECT_NAME(FKC.constraint_object_id) CONSTRAINT_NAME,   S.name [SCHEMA],   T.name TABLE_NAME,   "
        "C.name COLUMN_NAME,   S1.name FOREIGN_SCHEMA,   T1.name FOREIGN_TABLE_NAME,   CREF.name FOREIGN_COLUMN_NAME "
        "FROM sys.foreign_key_columns FKC "
        "INNER JOIN sys.columns C ON FKC.parent_column_id = C.column_id AND FKC.parent_object_id = C.object_id "
        "INNER JOIN sys.columns CREF ON FKC.referenced_column_id = CREF.column_id"
        " AND FKC.referenced_object_id = CREF.object_id "
        "INNER JOIN sys.tables T ON T.object_id = FKC.parent_object_id "
        "INNER JOIN sys.schemas S ON S.schema_id = T.schema_id "
        "INNER JOIN sys.tables T1 ON T1.object_id = FKC.referenced_object_id "
        "INNER JOIN sys.schemas S1 ON S1.schema_id = T1.schema_id "
        "WHERE   T.name = " +
            q[0] + " AND S.name=" + q[1],
        [&](const TQdQuery& row) { ReadForeignKey(row, keys->Add()); });
    return keys;
}

std::unique_ptr<TQdColumns> TQdMssqlMetadata::GetColumns(const std::string& schema, const std::string& tableName) {
    // The statement's own words are in capitals, which any catalogue collation resolves;
    // the names keep their case, so a case-sensitive catalogue still finds the table.
    auto columns = std::make_unique<TQdColumns>();
    BoundQuery q(info_, {tableName, schema});
    q.ForEachRow("SELECT C.COLUMN_NAME,  C.DATA_TYPE,  C.CHARACTER_MAXIMUM_LENGTH MAX_LENGTH,  "
                 "C.NUMERIC_PRECISION DATA_PRECISION,  C.NUMERIC_SCALE DATA_SCALE,  "
                 "(CASE WHEN IS_NULLABLE='YES' THEN 1 ELSE 0 END) ALLOW_NULL  "
                 "FROM INFORMATION_SCHEMA.COLUMNS C  WHERE C.TABLE_NAME=" +
                     q[0] + " AND C.TABLE_SCHEMA=" + q[1] + " ORDER BY ORDINAL_POSITION",
                 [&](const TQdQuery& row) { ReadColumn(row, columns->Add()); });
    return columns;
}

std::unique_ptr<TQdIndexes> TQdMssqlMetadata::GetIndexes(const std::string& schema, const std::string& tableName) {
    // Each index is paired with its own columns only, and of those only the key columns
    // (INCLUDE columns are not part of the key), in key order.
    auto indexes = std::make_unique<TQdIndexes>();
    BoundQuery q(info_, {tableName, schema});
    q.ForEachRow("Select i.name INDEX_NAME,  c.name COLUMN_NAME,  "
                 "(case when ic.is_descending_key=0 then 'ASC' else 'DESC' end) as DESCEND  "
                 "from sys.tables t  inner join sys.schemas s on t.schema_id = s.schema_id  "
                 "inner join sys.indexes i on i.object_id = t.object_id  "
                 "inner join sys.index_columns ic on ic.object_id = t.object_id and ic.index_id = i.index_id"
                 " and ic.is_included_column = 0  "
                 "inner join sys.columns c on c.object_id = t.object_id and ic.column_id = c.column_id  "
                 "where i.is_primary_key=0 and t.name=" +
                     q[0] + " and s.name=" + q[1] + " order by i.index_id, ic.key_ordinal",
                 [&](const TQdQuery& row) { ReadIndex(row, indexes->Add()); });
    return indexes;
}

std::unique_ptr<TQdTriggers> TQdMssqlMetadata::GetTriggers(const std::string& schema, const std::string& tableName) {
    auto triggers = std::make_unique<TQdTriggers>();
    BoundQuery q(info_, {tableName, schema});
    q.ForEachRow(
        "SELECT USER_NAME(sysobjects.uid) AS TRIGGER_OWNER, sysobjects.name TRIGGER_NAME, "
        "(case OBJECTPROPERTY( id, 'ExecIsUpdateTrigger')         when  1 then 'UPDATE'        else         "
        "case OBJECTPROPERTY( id, 'ExecIsInsertTrigger')                 when 1 then 'INSERT'                else"
        "                 case OBJECTPROPERTY( id, 'ExecIsDeleteTrigger')                when 1 then 'DELETE'"
        "                end         end  end) TRIGGER_EVENT, ' ' TRIGGER_BODY,  "
        "(case  when OBJECTPROPERTY(id, 'ExecIsTriggerDisabled')=1 then 'DISABLED' ELSE 'ENABLED' end) "
        "TRIGGER_STATUS  FROM sysobjects  INNER JOIN sysusers ON sysobjects.uid = sysusers.uid  "
        "INNER JOIN sys.tables t  ON sysobjects.parent_obj = t.object_id  "
        "INNER JOIN sys.schemas s ON t.schema_id = s.schema_id  WHERE sysobjects.type = 'TR' and t.name =" +
            q[0] + " and s.name=" + q[1],
        [&](const TQdQuery& row) {
            TQdTrigger trigger;
            ReadTrigger(row, trigger);
            AppendTriggerText(info_, schema, trigger.Name, trigger.Body);
            triggers->Add(std::move(trigger));
        });
    return triggers;
}

std::unique_ptr<TStringList> TQdMssqlMetadata::GetProcedureNames(const std::string& schema) {
    BoundQuery q(info_, {schema, info_.Database()});
    return q.FirstColumn("SELECT SPECIFIC_NAME FROM INFORMATION_SCHEMA.ROUTINES WHERE ROUTINE_TYPE = 'PROCEDURE'AND "
                         "SPECIFIC_SCHEMA=" +
                             q[0] + " AND ROUTINE_CATALOG=" + q[1],
                         false);
}

std::unique_ptr<TQdProcedureParams> TQdMssqlMetadata::GetProcedureParams(const std::string& procedureName) {
    auto params = std::make_unique<TQdProcedureParams>();
    BoundQuery q(info_, {procedureName, info_.Database(), info_.Schema()});
    q.ForEachRow("SELECT Parameter_name PARAM_NAME, DATA_TYPE,  CHARACTER_MAXIMUM_LENGTH MAX_LENGTH, "
                 "PARAMETER_MODE PARAM_TYPE   FROM   INFORMATION_SCHEMA.PARAMETERS  WHERE SPECIFIC_NAME=" +
                     q[0] + "  and SPECIFIC_CATALOG=" + q[1] + " and SPECIFIC_SCHEMA=" + q[2],
                 [&](const TQdQuery& row) { ReadProcedureParam(row, params->Add()); });
    return params;
}

std::string TQdMssqlMetadata::GetProcedureText(const std::string& procedureName) {
    BoundQuery q(info_, {info_.Schema(), info_.Database(), procedureName});
    const TQdQuery& query =
        q.Open("SELECT R.ROUTINE_DEFINITION FROM INFORMATION_SCHEMA.ROUTINES R  WHERE R.ROUTINE_TYPE = 'PROCEDURE' AND "
               "R.SPECIFIC_SCHEMA=" +
               q[0] + " AND R.ROUTINE_CATALOG=" + q[1] + " AND R.SPECIFIC_NAME=" + q[2]);
    if (query.Eof()) return {};
    return query.Fields(0).AsString();
}

std::unique_ptr<TStringList> TQdMssqlMetadata::GetCatalogNames() {
    RecordCatalogFailure({});
    auto names = std::make_unique<TStringList>();
    // The list lives in "master", which the reader's own description need not be
    // allowed into, so a copy connects there and goes with this call.
    TQdDbConnectionInfo master(true);
    master.Assign(info_);
    try {
        master.SetDatabase("master");
        ForEachRow(master, "SELECT name from sys.databases",
                   [&](const TQdQuery& row) { names->Add(row.Fields(0).AsString()); });
    } catch (const std::exception& e) {
        const std::string why = e.what();
        RecordCatalogFailure(why.empty() ? "The list of databases could not be read" : why);
    }
    return names;
}
