#pragma once
#include <string>

// How the SQL editor reads the text a user runs before it goes to the server. Words
// inside string literals, quoted names and comments never count: a value or a column
// name must not change what is done with the statement.
namespace sqltext {

// Whether the statement gives rows to show. Judged by the statement itself, not by the
// letters "select" anywhere in it: its first word past blanks, comments and opening
// parentheses is SELECT, VALUES, TABLE, SHOW, PRAGMA, EXPLAIN, DESCRIBE or DESC; or it
// is a WITH list leading to one of those; or it is an INSERT, UPDATE, DELETE, MERGE or
// REPLACE (also after a WITH list) with a RETURNING clause of its own.
bool StatementReturnsRows(const std::string& sql);

// The text as an Oracle server takes it: Oracle refuses the ";" that ends an SQL
// statement, so every ";" outside literals, quoted names and comments goes. A PL/SQL
// block (BEGIN, DECLARE, CREATE ... PROCEDURE, FUNCTION, PACKAGE, TRIGGER, TYPE or
// LIBRARY) keeps its text whole: there the semicolons end the block's own statements,
// and Oracle needs them.
std::string WithoutOracleStatementEnds(const std::string& sql);

// A creation script laid out to be read: every comma that separates the column and
// constraint definitions of a CREATE TABLE becomes ", " and a line break (CR LF). Commas
// inside a type ("DECIMAL(15,2)"), a key's column list, a literal, a quoted name or a
// comment stay as they are, so the text still says what the script says.
std::string WithDefinitionsOnLines(const std::string& script);

}  // namespace sqltext
