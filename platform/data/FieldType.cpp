/*
 * Turns each TFieldType value into the text of its own enumerator name, and tells which types hold
 * blobs.
 */
#include "data/FieldType.h"

const char* FieldTypeName(TFieldType type) {
    switch (type) {
        case ftUnknown: return "ftUnknown";
        case ftString: return "ftString";
        case ftSmallint: return "ftSmallint";
        case ftInteger: return "ftInteger";
        case ftWord: return "ftWord";
        case ftBoolean: return "ftBoolean";
        case ftFloat: return "ftFloat";
        case ftCurrency: return "ftCurrency";
        case ftBCD: return "ftBCD";
        case ftDate: return "ftDate";
        case ftTime: return "ftTime";
        case ftDateTime: return "ftDateTime";
        case ftBytes: return "ftBytes";
        case ftVarBytes: return "ftVarBytes";
        case ftAutoInc: return "ftAutoInc";
        case ftBlob: return "ftBlob";
        case ftMemo: return "ftMemo";
        case ftGraphic: return "ftGraphic";
        case ftFixedChar: return "ftFixedChar";
        case ftWideString: return "ftWideString";
        case ftLargeint: return "ftLargeint";
        case ftGuid: return "ftGuid";
        case ftTimeStamp: return "ftTimeStamp";
        case ftFMTBcd: return "ftFMTBcd";
        case ftOraBlob: return "ftOraBlob";
        case ftWideMemo: return "ftWideMemo";
    }
    // A value outside the listed enumerators falls out of the switch and reads as "ftUnknown".
    return "ftUnknown";
}

// Only ftBlob, ftMemo, ftGraphic, ftOraBlob and ftWideMemo count as blobs; ftBytes and ftVarBytes
// do not.
bool IsBlobFieldType(TFieldType type) {
    switch (type) {
        case ftBlob:
        case ftMemo:
        case ftGraphic:
        case ftOraBlob:
        case ftWideMemo: return true;
        default: return false;
    }
}
