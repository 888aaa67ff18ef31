/*
 * Marks result columns that come from identity or computed table columns, reading those flags from
 * the system catalogue and caching them in the session per table. ApplyStoredColumnFlags walks the
 * described output variables and skips expressions and system tables. On a table's first
 * appearance it fills storedColumnFlags through ReadFlags. The connection clears that cache after
 * DDL and rollback. A failing catalogue query sets catalogueLacksFlags, which stops every later
 * look-up on the session.
 */
#include "FirebirdColumnFlags.h"

#include "FirebirdStatement.h"
#include "data/TextScan.h"

namespace drivers::firebird {

namespace {

std::string Quoted(const std::string& text) { return textscan::Quoted(text, textscan::kSingleQuotes); }

// System tables have neither identity nor computed columns worth a look-up, and the
// look-up itself reads them.
bool IsSystemRelation(const std::string& relation) {
    // rfind from position 0 can only match at the start, so this is a prefix test: "RDB$FIELDS" is
    // a system table, "MY_RDB$" is not.
    return relation.rfind("RDB$", 0) == 0 || relation.rfind("MON$", 0) == 0 || relation.rfind("SEC$", 0) == 0;
}

std::map<std::string, StoredColumnFlags> ReadFlags(const std::shared_ptr<Session>& session, isc_tr_handle* tr,
                                                   const std::string& relation) {
    // Only fields with one of the two flags come back, so a table that has neither yields an empty
    // map, and that empty map is still cached.
    Statement query(session,
                    "SELECT TRIM(RF.RDB$FIELD_NAME),"
                    " CASE WHEN RF.RDB$IDENTITY_TYPE IS NULL THEN 0 ELSE 1 END,"
                    " CASE WHEN F.RDB$COMPUTED_BLR IS NULL THEN 0 ELSE 1 END"
                    " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                    " WHERE RF.RDB$RELATION_NAME = " +
                        Quoted(relation) + " AND (RF.RDB$IDENTITY_TYPE IS NOT NULL OR F.RDB$COMPUTED_BLR IS NOT NULL)",
                    tr);
    query.Execute(tr, {});
    std::map<std::string, StoredColumnFlags> flags;
    std::vector<TVariant> row;
    while (query.Fetch()) {
        query.ReadRow(tr, row);
        // TRIM removes the padding of the CHAR field name, so the key compares equal to the name
        // built from sqlname and its length.
        flags[row[0].GetText()] = StoredColumnFlags{row[1].GetInteger() != 0, row[2].GetInteger() != 0};
    }
    query.CloseCursor();
    return flags;
}

}  // namespace

void ApplyStoredColumnFlags(const std::shared_ptr<Session>& session, isc_tr_handle* tr, const Sqlda& described,
                            std::vector<ColumnInfo>& columns) {
    // Columns and described variables are matched by index, so columns must be in the Sqlda's
    // order.
    for (size_t i = 0; i < columns.size() && !session->catalogueLacksFlags; ++i) {
        const XSQLVAR& var = described.Var(static_cast<int>(i));
        const std::string relation(var.relname, var.relname_length);
        // A column without a relation name is an expression or a literal, and has no stored flags.
        if (relation.empty() || IsSystemRelation(relation)) continue;

        auto cached = session->storedColumnFlags.find(relation);
        if (cached == session->storedColumnFlags.end()) {
            try {
                cached = session->storedColumnFlags.emplace(relation, ReadFlags(session, tr, relation)).first;
            } catch (const DriverError&) {
                // A server older than identity columns: nothing to mark, on any table.
                session->catalogueLacksFlags = true;
                return;
            }
        }
        // A column missing from the map is neither identity nor computed and keeps what the
        // description gave it.
        const auto flags = cached->second.find(std::string(var.sqlname, var.sqlname_length));
        if (flags == cached->second.end()) continue;
        ColumnInfo& column = columns[i];
        column.readOnly = flags->second.computed;
        column.autoIncrement = flags->second.identity;
        // An identity column of any other type keeps its field type but is still marked
        // autoIncrement.
        if (column.autoIncrement &&
            (column.fieldType == ftSmallint || column.fieldType == ftInteger || column.fieldType == ftLargeint))
            column.fieldType = ftAutoInc;
    }
}

}  // namespace drivers::firebird
