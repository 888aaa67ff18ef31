#include "QdSqlGenerator.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "QdDbConnectionInfo.h"
#include "QdSqlGeneratorAlias.h"
#include "QdStringUtils.h"
#include "QdTableInfo.h"
#include "data/StringList.h"
#include "data/TextScan.h"

namespace {

using textscan::Trimmed;

constexpr int kSelectList = 0;
constexpr int kSelectByKey = 1;
constexpr int kInsert = 2;
constexpr int kUpdate = 3;
constexpr int kDelete = 4;
constexpr int kAllStatements = 5;

// Join aliases count from t1, so t0 is free for a table whose own alias cannot stand in SQL.
const std::string kFallbackAlias = "t0";

// Rows whose reference is NULL or points at no row must come back too, or a copy would
// silently lack them; hence LEFT JOINs, standard SQL on every server kind.
const std::string kJoinKeyword = " LEFT JOIN  ";

void DropTrailingComma(TStringList& lines) {
    if (lines.IsEmpty()) return;
    const std::string& last = lines[lines.Count() - 1];
    if (!last.empty() && last.back() == ',') lines.Put(lines.Count() - 1, last.substr(0, last.size() - 1));
}

// The joins of the imported keys and, per key, the number n of its "t<n>" alias.
struct TJoins {
    TStringList lines;
    std::vector<int> numberOfKey;
};

// The four working lists of the columns: select list, insert columns, insert values and
// SET list.
struct TColumnLists {
    TStringList select;
    TStringList insertColumns;
    TStringList insertValues;
    TStringList set;
};

using TWrap = std::function<std::string(const std::string&)>;

// `alias` is the table's alias as the statement writes it; `aliasReplaced` tells that it
// stands for TableAlias, which cannot stand in SQL.
TJoins BuildJoins(const TQdTableInfo& table, const std::string& alias, bool aliasReplaced, const TWrap& wrap) {
    const TQdImportedKeyInfos& keys = table.ImportedKeys();
    TJoins joins;
    std::string runTable;
    int runNumber = 0;
    for (int j = 0; j < keys.Count(); ++j) {
        const TQdImportedKeyInfo& key = keys[j];
        const std::string foreignTable = Trimmed(key.ForeignTableName());
        std::string keyAlias = Trimmed(key.TableAlias);
        if (keyAlias.empty()) keyAlias = key.Tablename().substr(0, 1);
        // The key's alias names this table; where the table's alias was replaced, so is
        // the key's.
        const std::string keyAliasInSql =
            aliasReplaced && keyAlias == Trimmed(table.TableAlias) ? alias : wrap(keyAlias);

        const bool opensRun = j == 0 || foreignTable != runTable;
        if (opensRun) {
            runTable = foreignTable;
            runNumber = j + 1;
        }
        const std::string joinAlias = "t" + std::to_string(runNumber);
        const std::string condition = keyAliasInSql + "." + wrap(Trimmed(key.ColumnName)) + " = " + joinAlias + "." +
                                      wrap(Trimmed(key.ForeignColumnName));
        if (opensRun) {
            joins.lines.Add(kJoinKeyword + wrap(foreignTable) + " " + joinAlias + " ON " + condition);
        } else {
            const int last = joins.lines.Count() - 1;
            joins.lines.Put(last, joins.lines[last] + " AND " + condition);
        }
        joins.numberOfKey.push_back(runNumber);
    }
    return joins;
}

// The display line that follows a reference column, or none.
std::optional<std::string> DisplayLine(const TQdImportedKeyInfos& keys, const TJoins& joins,
                                       const std::string& wrappedColumn, const std::string& separator,
                                       const TWrap& wrap) {
    const int k = keys.IndexOfColumn(wrappedColumn);
    if (k < 0 || keys[k].Tablename().empty() || keys[k].SelectFields().IsEmpty()) return std::nullopt;
    const TQdImportedKeyInfo& key = keys[k];
    // The display alias becomes the column's name in the rows; quoting it, where it
    // cannot stand bare, leaves that name as it is.
    const std::string displayAlias = key.SelectFieldsComboName(0);
    return "    t" + std::to_string(joins.numberOfKey[static_cast<size_t>(k)]) + "." + wrap(key.SelectFields()[0]) +
           " " + (IsPlainSqlAlias(displayAlias) ? displayAlias : wrap(displayAlias)) + separator;
}

TColumnLists BuildColumnLists(const TQdTableInfo& table, const std::string& alias, const TJoins& joins,
                              const TWrap& wrap) {
    TColumnLists lists;
    const TQdFieldInfos& fields = table.AllFields();
    for (int i = 0; i < fields.Count(); ++i) {
        const TQdFieldInfo& field = fields[i];
        const std::string separator = i < fields.Count() - 1 ? "," : "";
        const std::string name = wrap(field.FieldName);
        if (!field.IsReference) {
            lists.select.Add("    " + alias + "." + name + separator);
        } else {
            lists.select.Add("    " + alias + "." + name + ",");
            if (const auto line = DisplayLine(table.ImportedKeys(), joins, name, separator, wrap))
                lists.select.Add(*line);
        }
        if (field.IsIdentity) continue;
        lists.insertColumns.Add("    " + name + separator);
        lists.insertValues.Add("    :" + field.FieldName + separator);
        lists.set.Add("    " + name + "=:" + field.CSharpName + separator);
    }
    for (TStringList* lines : {&lists.select, &lists.insertColumns, &lists.insertValues, &lists.set})
        DropTrailingComma(*lines);
    return lists;
}

}  // namespace

TQdSqlGenerator::TQdSqlGenerator(TQdDbConnectionInfo& info) : info_(info) {}

std::string TQdSqlGenerator::WrapName(const std::string& name) const { return QuoteIdentifier(info_.DbType(), name); }

std::unique_ptr<TStringList> TQdSqlGenerator::GenerateQuery(TQdTableInfo& table, int kind) const {
    if (kind != kAllStatements) return BuildStatement(table, kind);
    auto statements = std::make_unique<TStringList>();
    for (int one = kSelectList; one <= kDelete; ++one) {
        const std::unique_ptr<TStringList> statement = BuildStatement(table, one);
        for (const std::string& item : *statement) statements->Add(item);
    }
    return statements;
}

std::unique_ptr<TStringList> TQdSqlGenerator::BuildStatement(TQdTableInfo& table, int kind) const {
    if (Trimmed(table.TableAlias).empty()) table.TableAlias = MakeAlias(table.Tablename());
    const bool aliasReplaced = !IsPlainSqlAlias(table.TableAlias);
    const std::string alias = aliasReplaced ? kFallbackAlias : table.TableAlias;

    if (!table.HasPrimaryKeys() && kind != kSelectList && kind != kInsert)
        throw std::runtime_error("No primary keys found!");

    const TWrap wrap = [this](const std::string& name) { return WrapName(name); };
    const TJoins joins = BuildJoins(table, alias, aliasReplaced, wrap);
    const TColumnLists lists = BuildColumnLists(table, alias, joins, wrap);

    const std::string tableName = WrapName(table.Tablename());
    const TQdFieldInfos& primaryKeys = table.PrimaryKeys();
    auto statement = std::make_unique<TStringList>();
    const auto add = [&](std::initializer_list<std::string> items) {
        for (const std::string& item : items) statement->Add(item);
    };
    // "WHERE <qualifier>.<key>=:<parameter>", then " AND ..." for every further key.
    const auto addKeyConditions = [&](const std::string& qualifier, bool byCSharpName) {
        for (int i = 0; i < primaryKeys.Count(); ++i) {
            const TQdFieldInfo& key = primaryKeys[i];
            statement->Add((i == 0 ? "WHERE " : " AND ") + qualifier + "." + WrapName(key.FieldName) +
                           "=:" + (byCSharpName ? key.CSharpName : key.FieldName));
        }
    };
    switch (kind) {
        case kSelectList:
        case kSelectByKey:
            add({"SELECT ", lists.select.Text(), "FROM " + tableName + " " + alias, joins.lines.Text()});
            if (kind == kSelectByKey) addKeyConditions(alias, true);
            break;
        case kInsert:
            add({"INSERT INTO " + tableName, "(", lists.insertColumns.Text(), ")", "VALUES ", "(",
                 lists.insertValues.Text(), ")"});
            break;
        case kUpdate:
            add({"UPDATE " + tableName, "SET ", lists.set.Text()});
            addKeyConditions(tableName, false);
            break;
        case kDelete:
            add({"DELETE FROM " + tableName});
            addKeyConditions(tableName, false);
            break;
        default: break;
    }
    return statement;
}
