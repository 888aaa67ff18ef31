#include "QdMySqlMetadata.h"

#include <exception>
#include <optional>

#include "QdCatalogFields.h"
#include "QdDatabaseTypes.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "data/Field.h"

using namespace catalogfields;

namespace {

// Values as string literals of the server session that the description connects to.
// A backslash escapes in a literal unless sql_mode holds NO_BACKSLASH_ESCAPES, where
// doubling it would change the value; so a value holding one makes this ask the
// session once. Values without one read the same in both modes.
class SessionLiterals {
public:
    explicit SessionLiterals(TQdDbConnectionInfo& info) : info_(info) {}

    std::string operator()(const std::string& value)
    {
        if (value.find('\\') == std::string::npos || BackslashEscapes())
            return QuoteSqlLiteral(dtMySql, value);
        std::string literal = "'";
        for (char c : value) {
            literal += c;
            if (c == '\'')
                literal += c;
        }
        return literal + "'";
    }

private:
    bool BackslashEscapes()
    {
        if (!backslashEscapes_) {
            TQdQuery query(info_);
            query.Open("SELECT @@SESSION.sql_mode");
            backslashEscapes_ = query.Fields(0).AsString().find("NO_BACKSLASH_ESCAPES") == std::string::npos;
        }
        return *backslashEscapes_;
    }

    TQdDbConnectionInfo& info_;
    std::optional<bool> backslashEscapes_;
};

}  // namespace

TQdMySqlMetadata::TQdMySqlMetadata(TQdDbConnectionInfo& info) : info_(info)
{
    info_.SetDbType(dtMySql);
}

std::unique_ptr<TStringList> TQdMySqlMetadata::GetSchemas()
{
    auto schemas = std::make_unique<TStringList>();
    schemas->Add(info_.Database());
    return schemas;
}

std::unique_ptr<TStringList> TQdMySqlMetadata::GetTablenames(const std::string& schema)
{
    SessionLiterals literal(info_);
    auto names = std::make_unique<TStringList>();
    ForEachRow(info_,
               "select t.TABLE_NAME from information_schema.tables t  where t.table_schema=" + literal(schema) +
                   " AND t.TABLE_TYPE<>'VIEW' order by TABLE_NAME",
               [&](const TQdQuery& query) { names->Add(Trimmed(query.Fields(0))); });
    return names;
}

std::unique_ptr<TStringList> TQdMySqlMetadata::GetPrimaryKeys(const std::string& schema,
                                                              const std::string& tableName)
{
    // Named with its database, or the server would look in the connection's current one.
    const std::string table =
        (schema.empty() ? "" : QuoteIdentifier(dtMySql, schema) + ".") + QuoteIdentifier(dtMySql, tableName);
    auto keys = std::make_unique<TStringList>();
    ForEachRow(info_, "SHOW KEYS FROM " + table + " WHERE Key_name = 'PRIMARY'",
               [&](const TQdQuery& query) { keys->Add(Trimmed(query.FieldByName("Column_name"))); });
    return keys;
}

std::unique_ptr<TQdForeignKeys> TQdMySqlMetadata::GetForeignKeys(const std::string& schema,
                                                                  const std::string& tableName)
{
    // The tables are joined on their database as well as their name, or a same-named
    // table of another database would repeat every row.
    SessionLiterals literal(info_);
    auto keys = std::make_unique<TQdForeignKeys>();
    ForEachRow(info_,
               "SELECT  kcu.CONSTRAINT_NAME,  t.TABLE_SCHEMA 'SCHEMA',   kcu.TABLE_NAME,  kcu.COLUMN_NAME,  "
               "t1.TABLE_SCHEMA FOREIGN_SCHEMA,  kcu.REFERENCED_TABLE_NAME FOREIGN_TABLE_NAME,  "
               "kcu.REFERENCED_COLUMN_NAME FOREIGN_COLUMN_NAME  FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE kcu  "
               "INNER JOIN information_schema.Tables t on t.TABLE_SCHEMA=kcu.TABLE_SCHEMA "
               "AND t.TABLE_NAME=kcu.TABLE_NAME  "
               "INNER JOIN information_schema.Tables t1 on t1.TABLE_SCHEMA=kcu.REFERENCED_TABLE_SCHEMA "
               "AND t1.TABLE_NAME=kcu.REFERENCED_TABLE_NAME  "
               "where kcu.REFERENCED_COLUMN_NAME<>'' AND t.TABLE_NAME=" + literal(tableName) +
                   " AND t.TABLE_SCHEMA=" + literal(schema) + " ORDER BY kcu.CONSTRAINT_NAME, kcu.ORDINAL_POSITION",
               [&](const TQdQuery& query) { ReadForeignKey(query, keys->Add()); });
    return keys;
}

std::unique_ptr<TQdColumns> TQdMySqlMetadata::GetColumns(const std::string& schema, const std::string& tableName)
{
    SessionLiterals literal(info_);
    auto columns = std::make_unique<TQdColumns>();
    ForEachRow(info_,
               "select c.column_name,  c.data_type,  c.character_maximum_length max_length,  c.numeric_precision "
               "data_precision,  c.numeric_scale data_scale,  (case when IS_NULLABLE='YES' then 1 else 0 end) "
               "allow_null  from information_schema.columns c  where c.TABLE_NAME=" + literal(tableName) +
                   " and c.TABLE_SCHEMA=" + literal(schema) + " order by ordinal_position",
               [&](const TQdQuery& query) { ReadColumn(query, columns->Add()); });
    return columns;
}

std::unique_ptr<TQdIndexes> TQdMySqlMetadata::GetIndexes(const std::string& schema, const std::string& tableName)
{
    SessionLiterals literal(info_);
    auto indexes = std::make_unique<TQdIndexes>();
    ForEachRow(info_,
               "SELECT c.INDEX_NAME,  c.COLUMN_NAME, '' DESCEND  FROM INFORMATION_SCHEMA.STATISTICS c  WHERE "
               "TABLE_NAME=" + literal(tableName) + " and TABLE_SCHEMA=" + literal(schema),
               [&](const TQdQuery& query) { ReadIndex(query, indexes->Add()); });
    return indexes;
}

std::unique_ptr<TQdTriggers> TQdMySqlMetadata::GetTriggers(const std::string& schema, const std::string& tableName)
{
    SessionLiterals literal(info_);
    auto triggers = std::make_unique<TQdTriggers>();
    ForEachRow(info_,
               "select definer TRIGGER_OWNER, TRIGGER_NAME, event_manipulation TRIGGER_EVENT,  action_statement "
               "TRIGGER_BODY,' ' TRIGGER_STATUS  from information_schema.triggers  where event_object_table=" +
                   literal(tableName) + " and event_object_schema=" + literal(schema),
               [&](const TQdQuery& query) { ReadTrigger(query, triggers->Add()); });
    return triggers;
}

std::unique_ptr<TStringList> TQdMySqlMetadata::GetProcedureNames(const std::string& schema)
{
    SessionLiterals literal(info_);
    auto names = std::make_unique<TStringList>();
    ForEachRow(info_,
               "select SPECIFIC_NAME  from information_schema.routines  where routine_type = 'PROCEDURE' and "
               "routine_schema=" + literal(schema),
               [&](const TQdQuery& query) { names->Add(query.Fields(0).AsString()); });
    return names;
}

std::unique_ptr<TQdProcedureParams> TQdMySqlMetadata::GetProcedureParams(const std::string& procedureName)
{
    SessionLiterals literal(info_);
    auto params = std::make_unique<TQdProcedureParams>();
    ForEachRow(info_,
               "SELECT Parameter_name PARAM_NAME, DATA_TYPE,  CHARACTER_MAXIMUM_LENGTH MAX_LENGTH, PARAMETER_MODE "
               "PARAM_TYPE  FROM   INFORMATION_SCHEMA.PARAMETERS  WHERE SPECIFIC_NAME=" + literal(procedureName) +
                   " AND SPECIFIC_SCHEMA=" + literal(info_.Database()),
               [&](const TQdQuery& query) { ReadProcedureParam(query, params->Add()); });
    return params;
}

std::string TQdMySqlMetadata::GetProcedureText(const std::string& procedureName)
{
    // The statement's own words in capitals; the names as they are, since routine
    // names and databases may be told apart by case.
    SessionLiterals literal(info_);
    TQdQuery query(info_);
    query.Open("SELECT R.ROUTINE_DEFINITION FROM INFORMATION_SCHEMA.ROUTINES R  WHERE R.ROUTINE_TYPE = 'PROCEDURE' "
               "AND R.ROUTINE_SCHEMA=" + literal(info_.Schema()) + " AND R.SPECIFIC_NAME=" + literal(procedureName));
    if (query.Eof() || query.Fields(0).IsNull())
        return {};
    return query.Fields(0).AsString();
}

std::unique_ptr<TStringList> TQdMySqlMetadata::GetCatalogNames()
{
    RecordCatalogFailure({});
    auto names = std::make_unique<TStringList>();
    // The caller keeps what was read; the failure stays known, so that a list that could
    // not be read is not taken for a server without databases.
    try {
        TQdDbConnectionInfo copy(true);
        copy.Assign(info_);
        copy.SetDatabase("INFORMATION_SCHEMA");
        TQdQuery query(copy);
        query.Open("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA");
        for (; !query.Eof(); query.Next())
            names->Add(query.Fields(0).AsString());
    } catch (const std::exception& failure) {
        RecordCatalogFailure(*failure.what() ? failure.what() : "The list of databases could not be read");
    }
    return names;
}
