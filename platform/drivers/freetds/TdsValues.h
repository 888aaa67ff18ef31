#pragma once
#include <sybdb.h>

#include <optional>
#include <string>

#include "data/Variant.h"

// SQL Server values as DB-Library hands them over, turned into exact field values without
// passing through text or doubles, and the reverse for parameters.
namespace drivers::freetds {

// datetime: days since 1900-01-01 and 1/300 s ticks, given to the millisecond as the
// server shows it (.003, .007).
TDateTime DecodeDateTime(const DBDATETIME& value);
TDateTime DecodeDateTime4(const DBDATETIME4& value);

// date, time, datetime2 and datetimeoffset (`type` SYBMSDATE ... SYBMSDATETIMEOFFSET).
// A fraction finer than a microsecond, which TTime cannot hold, and every datetimeoffset
// come as text ("2024-02-29 13:45:07.1234567", "2024-02-29 14:45:07.1234567 +01:00") so
// that no digit is lost.
TVariant DecodeDateTimeAll(const DBDATETIMEALL& value, int type);

// decimal and numeric, every digit ("-1234.5600").
TDecimal DecodeNumeric(const DBNUMERIC& value);

// money and smallmoney, always with their four decimals ("-12.3400").
TDecimal DecodeMoney(const DBMONEY& value);
TDecimal DecodeMoney4(const DBMONEY4& value);

// uniqueidentifier as SQL Server writes it ("6F9619FF-8B86-D011-B42D-00C04FC964FF").
std::string FormatGuid(const unsigned char bytes[16]);

// The value of a column of client type `type` (dbcoltype) from its dbdata bytes; none
// for a type without an exact decoder here (the caller converts it to text).
std::optional<TVariant> DecodeTdsValue(int type, const unsigned char* data, int length);

// A decimal as a numeric(38, scale) parameter; none when it has more than 38 digits.
std::optional<DBNUMERIC> EncodeNumeric(const TDecimal& value);

// Dates and times as datetime2(7) and time(7) parameters.
DBDATETIMEALL EncodeDateTime(const TDateTime& value);
DBDATETIMEALL EncodeDate(const TDate& value);
DBDATETIMEALL EncodeTime(const TTime& value);

}  // namespace drivers::freetds
