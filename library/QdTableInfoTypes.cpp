#include <set>

#include "QdTableInfo.h"
#include "data/TextScan.h"

// The name and type derivations of the table-model builder.

namespace {

using textscan::LowerAscii;

bool IsIdentifierChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool OneOf(const std::string& text, const std::set<std::string>& names) { return names.count(text) > 0; }

}  // namespace

TQdControlType TQdTableInfos::FieldTypeToControlType(TFieldType type) {
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftLargeint: return ctNumeric;
        case ftDate:
        case ftDateTime: return ctDateTimePicker;
        case ftBlob:
        case ftOraBlob: return ctBlobEdit;
        default: return ctTextBox;
    }
}

std::string TQdTableInfos::GetControlName(const std::string& name) {
    std::string control;
    for (char c : name)
        if (IsIdentifierChar(c)) control += c;
    return control;
}

std::string TQdTableInfos::GetCSharpName(const std::string& tableName, const std::string& columnName) {
    std::string name = GetControlName(columnName);
    if (name == tableName) name += "Field";
    return name;
}

std::string TQdTableInfos::GetCSharpType(const std::string& typeName) {
    if (OneOf(typeName, {"tinyint", "int", "bigint", "smallint", "integer"})) return "int";
    if (OneOf(typeName, {"real", "float", "decimal", "money", "smallmoney"})) return "decimal";
    if (typeName == "bit") return "bool";
    if (typeName == "datetime") return "DateTime";
    if (typeName == "image") return "byte[]";
    // "varchar", "nvarchar", "text", "char", "nchar", "ntext", "varchar2" and anything
    // unknown.
    return "string";
}

TFieldType TQdTableInfos::WebServiceFieldType(const std::string& typeName) {
    const std::string type = LowerAscii(typeName);
    if (type == "int") return ftInteger;
    if (type == "decimal") return ftFloat;
    if (type == "bit") return ftBoolean;
    if (type == "datetime") return ftDateTime;
    if (type == "image" || type == "varbinary") return ftBlob;
    return ftString;
}

int32_t TQdTableInfos::ColumnLength(TQdDatabaseType /*kind*/, const std::string& /*fieldType*/, int32_t maxLength) {
    // Every reader reports text lengths in characters (SQL Server's and MySQL's
    // information schema, Firebird's character length) or, for Oracle, in bytes, which is
    // never fewer than the characters. Dividing them again would make a cloned column too
    // short for its values, and a negative length is the readers' mark for "unbounded".
    return maxLength;
}
