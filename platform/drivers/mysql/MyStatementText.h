#pragma once
#include <functional>
#include <string>

namespace drivers::mysql {

// Whether `sql` holds at most one statement: no ';' outside quotes and comments is
// followed by anything but blanks and comments. Only such a text can have its rows
// handed on as they arrive, as the last statement's rows are the answer and a text of
// several gives no sign which one is last until all have run. When unsure it says no,
// which costs memory, never rows.
bool HoldsOneStatement(const std::string& sql);

// Whether the rows of `sql` can be handed on as they arrive: one statement of a kind
// that gives one result (SELECT, WITH, SHOW, ...). A procedure's CALL is one statement
// whose result sets come before its last result, which is the answer; its rows are
// stored.
bool StreamsItsRows(const std::string& sql);

// The table that `sql`, an INSERT or REPLACE, writes into, as the text names it (a table's
// name, or a database's and a table's joined by a dot); empty for any other statement.
std::string InsertedTable(const std::string& sql);

// `sql` with its "?" markers (those outside quotes and comments) replaced in order by
// `literal(0)`, `literal(1)`, ...; raises DriverError unless it has `count` of them.
std::string WithLiterals(const std::string& sql, size_t count, const std::function<std::string(size_t)>& literal);

}  // namespace drivers::mysql
