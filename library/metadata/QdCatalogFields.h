#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "QdQuery.h"
#include "data/StringList.h"

class TField;
class TQdDbConnectionInfo;
struct TQdColumn;
struct TQdForeignKey;
struct TQdIndex;
struct TQdProcedureParam;
struct TQdTrigger;

// How the server kinds' readers read catalogue rows into records.
namespace catalogfields {

// Opens `sql` on the description and hands every row to `read`, with the query on
// that row. The query is freed also when a row fails.
template <typename ReadRow>
void ForEachRow(TQdDbConnectionInfo& info, const std::string& sql, ReadRow read)
{
    TQdQuery query(info);
    query.Open(sql);
    for (; !query.Eof(); query.Next())
        read(static_cast<const TQdQuery&>(query));
}

// The first column of every row of `sql`, trimmed as Trimmed does when `trim` is set.
std::unique_ptr<TStringList> FirstColumn(TQdDbConnectionInfo& info, const std::string& sql, bool trim);

// The field's text (empty for NULL) without leading and trailing characters below 33.
std::string Trimmed(const TField& field);

// A length, precision or scale: 0 when the value is NULL or blank; a value beyond what
// the record's 32 bits hold (a MySQL LONGTEXT's 4294967295) is kQdUnboundedLength.
int32_t Size(const TField& field);

// A whole number with an optional sign and nothing else, within 32 bits.
bool ReadWholeNumber(std::string_view text, int32_t& value);

// Every kind's catalogue statements name their result columns alike (SCHEMA,
// CONSTRAINT_NAME, COLUMN_NAME, MAX_LENGTH, TRIGGER_BODY, PARAM_TYPE, ...), in any
// letter case, so one reader per record fills it from the row a query stands on.
void ReadForeignKey(const TQdQuery& row, TQdForeignKey& key);
void ReadColumn(const TQdQuery& row, TQdColumn& column);
void ReadIndex(const TQdQuery& row, TQdIndex& index);
void ReadTrigger(const TQdQuery& row, TQdTrigger& trigger);
void ReadProcedureParam(const TQdQuery& row, TQdProcedureParam& param);

}  // namespace catalogfields
