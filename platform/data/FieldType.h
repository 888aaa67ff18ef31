#pragma once
#include <string>

// The dataset field types, with the names the library speaks of them by.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftOraBlob,
    ftWideMemo,
};

// "ftInteger" and so on, for messages and tests.
const char* FieldTypeName(TFieldType type);

// Types whose values are byte or long-text streams (blob, memo, graphic and their kin).
bool IsBlobFieldType(TFieldType type);
