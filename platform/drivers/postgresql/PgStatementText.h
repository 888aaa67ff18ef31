#pragma once
#include <string>

namespace drivers::postgresql {

// Whether `sql` holds at most one statement: no ';' outside quotes, dollar quotes and
// comments is followed by anything but blanks and comments. Only such a text can have
// its rows handed on as they arrive, as the last statement's rows are the answer and a
// text of several gives no sign which one is last until all have run. When unsure it
// says no, which costs memory, never rows.
bool HoldsOneStatement(const std::string& sql);

// Whether the statement begins as a query of tables does (SELECT, WITH or TABLE, after
// blanks, comments and opening parentheses): the statements whose columns may come from
// tables, and so need the catalogue's word on NOT NULL and identity.
bool ReadsTableRows(const std::string& sql);

// `name` as a double-quoted identifier, so that any name is safe in the driver's own
// statements.
std::string QuotedIdentifier(const std::string& name);

}  // namespace drivers::postgresql
