#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QdQuery.h"
#include "data/StringList.h"
#include "data/Variant.h"

class TField;
class TQdDbConnectionInfo;
struct TQdColumn;
struct TQdForeignKey;
struct TQdIndex;
struct TQdProcedureParam;
struct TQdTrigger;

// How the server kinds' readers read catalogue rows into records.
namespace catalogfields {

// A catalogue query whose names travel bound to its statement, never inside its text,
// so no name can end a literal early whatever the server's quoting rules. The text
// writes `values[i]` as operator[](i), the marker of the description's driver; values
// are listed in the order the text names them, once for every time it names one.
class BoundQuery {
public:
    // Connects the description when needed, to learn how its driver writes markers.
    BoundQuery(TQdDbConnectionInfo& info, const std::vector<std::string>& values);

    const std::string& operator[](std::size_t index) const { return markers_.at(index); }

    // Opens `sql` with the values bound; the query stands on its first row.
    TQdQuery& Open(const std::string& sql);
    // Opens `sql` and hands every row to `read`, as the free ForEachRow does.
    template <typename ReadRow>
    void ForEachRow(const std::string& sql, ReadRow read) {
        for (Open(sql); !query_.Eof(); query_.Next()) read(static_cast<const TQdQuery&>(query_));
    }
    // The first column of every row, as the free FirstColumn gives it.
    std::unique_ptr<TStringList> FirstColumn(const std::string& sql, bool trim);

private:
    TQdQuery query_;
    std::vector<TVariant> values_;
    std::vector<std::string> markers_;
};

// Opens `sql` on the description and hands every row to `read`, with the query on
// that row. The query is freed also when a row fails.
template <typename ReadRow>
void ForEachRow(TQdDbConnectionInfo& info, const std::string& sql, ReadRow read) {
    BoundQuery(info, {}).ForEachRow(sql, read);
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
