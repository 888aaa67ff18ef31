#pragma once
#include <memory>
#include <string>

class TQdDbConnectionInfo;
class TQdTableInfo;
class TStringList;

// Turns one table description into SQL with named parameters, quoting names for the
// server kind of a connection description (read at every call, never owned).
//
// The result is a list of items: keyword lines, and blocks that each hold several lines
// every one ending in CR LF. Its Text() is the statement as the web service receives
// it for kind 0 (the table's SQLForDisplay), so that layout is kept to the character.
//
// Kind 0: every column plus one display column of each referenced table, through LEFT
// JOINs "t<n>" (a row whose reference is NULL or unmatched is kept, its display column
// NULL). Kind 1: the row with given primary key. 2: INSERT. 3: UPDATE. 4: DELETE.
// 5: kinds 0 to 4 one after the other. Any other kind gives an empty list.
//
// The table alias is the description's TableAlias, set to MakeAlias of its Tablename
// when blank. Where that alias cannot stand unquoted in SQL ("1" for a table "1st",
// "or" for "OrderRows"), the statement uses the alias "t0" instead; the description
// keeps its own.
class TQdSqlGenerator {
public:
    explicit TQdSqlGenerator(TQdDbConnectionInfo& info);

    // Raises "No primary keys found!" for kinds 1, 3, 4 and 5 on a table without
    // primary keys. May write the table's TableAlias (see above).
    std::unique_ptr<TStringList> GenerateQuery(TQdTableInfo& table, int kind) const;

private:
    std::unique_ptr<TStringList> BuildStatement(TQdTableInfo& table, int kind) const;
    std::string WrapName(const std::string& name) const;

    TQdDbConnectionInfo& info_;
};
