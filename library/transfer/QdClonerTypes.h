#pragma once
#include <string>
#include <vector>

#include "QdDatabaseTypes.h"
#include "data/FieldType.h"

class TQdFieldInfo;
class TQdFieldInfos;

// The column types of cloned tables. A cloned column must hold every value of its
// source column, so each type is the destination's type for the values the field type
// carries: text lengths in characters up to what the destination's bounded text type
// takes (longer or unbounded text gets the unbounded text type), exact numbers with
// their own precision and scale, 64-bit integers as 64-bit integers, date-times with
// their fraction of a second, binary data in a type without a short length limit.
// Names are written in lower case. The web service has no types: every name is empty.

// The type for a column of `type` on `kind` of which nothing else is known: text in
// the bounded type's name without a length ("varchar"), exact numbers without
// precision, an identity wide enough for 64-bit values.
std::string ClonedTypeName(TQdDatabaseType kind, TFieldType type);

// The full type of `field` on `kind`: its length, precision and scale included, and a
// 32-bit identity where the source column's type name says it is one.
std::string ClonedColumnType(TQdDatabaseType kind, const TQdFieldInfo& field);

// ClonedColumnType of every field, in order. Where the bounded text columns together
// would exceed the row size that MySQL and Firebird allow (65,535 bytes, four per
// character), the widest of them take the unbounded text type instead, until the row fits.
std::vector<std::string> ClonedColumnTypes(TQdDatabaseType kind, const TQdFieldInfos& fields);
