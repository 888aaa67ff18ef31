#pragma once
#include <cstdint>
#include <string>

#include "QdQuery.h"

class TField;
class TQdDbConnectionInfo;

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

// The field's text (empty for NULL) without leading and trailing characters below 33.
std::string Trimmed(const TField& field);

// A length, precision or scale: 0 when the value is NULL or blank; a value beyond what
// the record's 32 bits hold (a MySQL LONGTEXT's 4294967295) is kQdUnboundedLength.
int32_t Size(const TField& field);

}  // namespace catalogfields
