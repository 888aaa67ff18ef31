#pragma once
#include <string>

#include "QdDatabaseTypes.h"

// How the structure cloner writes names into CREATE TABLE and ALTER TABLE text.
//
// The row importer later reaches every cloned table and column through
// QuoteIdentifier, so a name written bare must mean exactly the same name: it must be a
// plain identifier (ASCII letters, digits and underscores, not beginning with a digit),
// not a reserved word, and its letters must survive the destination's folding of bare
// names (PostgreSQL folds them to lower case, Oracle and Firebird to upper case).

// Whether `name` may stand in SQL for `kind` without delimiters.
bool CanStandBare(TQdDatabaseType kind, const std::string& name);

// `name` bare when it can stand bare, otherwise QuoteIdentifier(kind, name).
std::string NameInSql(TQdDatabaseType kind, const std::string& name);

// The form a table-model quoting function gave (`modelForm`), unless that function left
// `name` without delimiters; then NameInSql.
std::string ModelNameInSql(TQdDatabaseType kind, const std::string& modelForm, const std::string& name);

// A constraint name the cloner built, cut to what the kind accepts (Firebird 3 and
// older Oracle allow 31 and 30 characters); a cut name ends in a hash of the whole
// name, so two long names stay apart.
std::string FitConstraintName(TQdDatabaseType kind, const std::string& name);
