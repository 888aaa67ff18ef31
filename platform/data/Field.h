#pragma once
#include <cstdint>
#include <string>

#include "data/FieldType.h"
#include "data/Variant.h"

class TDataSet;

// Describes one column of a dataset before it is opened.
struct TFieldDef {
    std::string name;
    TFieldType dataType = ftUnknown;
    int size = 0;       // characters for text, bytes for binary, 0 when unbounded
    int precision = 0;  // digits of an exact numeric
    int scale = 0;
    bool required = false;  // NOT NULL
    bool readOnly = false;  // the server computes it; never written by an insert
    bool autoIncrement = false;
    int fractionDigits = 6;  // of a second, that a time or date-time column keeps
};

// One column of the current record of its dataset. Reading gives the current record's
// value; writing is allowed while the dataset is being edited or inserted into, and
// converts the value to the field's type or raises EConvertError naming the field.
class TField {
public:
    TField(TDataSet& dataSet, int index, TFieldDef def);

    const std::string& FieldName() const { return def_.name; }
    TFieldType DataType() const { return def_.dataType; }
    int Size() const { return def_.size; }
    int Precision() const { return def_.precision; }
    int Scale() const { return def_.scale; }
    bool Required() const { return def_.required; }
    bool ReadOnly() const { return def_.readOnly; }
    bool AutoIncrement() const { return def_.autoIncrement; }
    bool IsBlob() const { return IsBlobFieldType(def_.dataType); }
    int Index() const { return index_; }
    const TFieldDef& Def() const { return def_; }
    TDataSet& DataSet() const { return dataSet_; }

    bool IsNull() const;
    const TVariant& Value() const;
    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    TBytes AsBytes() const;

    // Converts to DataType(). A value handed over (a temporary, std::move) that already
    // has the field's storage form is stored as it is, without a copy.
    void SetValue(const TVariant& value);
    void SetValue(TVariant&& value);
    void SetAsString(const std::string& value) { SetValue(TVariant(value)); }
    void SetAsInteger(int64_t value) { SetValue(TVariant(value)); }
    void SetAsFloat(double value) { SetValue(TVariant(value)); }
    void SetAsBoolean(bool value) { SetValue(TVariant(value)); }
    void Clear() { SetValue(TVariant()); }

    // Blob bytes, as a stream would carry them.
    std::string SaveToBytes() const;
    void LoadFromBytes(const std::string& bytes);

private:
    void CheckWritable() const;

    TDataSet& dataSet_;
    int index_;
    TFieldDef def_;
};

// `value` converted to a column of type `type` (EConvertError on failure; the message
// names `fieldName`). Shared by field assignment and driver parameter binding. A value
// handed over that already has the column's storage form is moved into the result.
TVariant ConvertForField(const TVariant& value, TFieldType type, const std::string& fieldName);
TVariant ConvertForField(TVariant&& value, TFieldType type, const std::string& fieldName);
// Whether `value` is already what a `type` column stores, so that converting it would only
// copy it. Integers for the narrower integer types are not: their range is still checked.
bool HasStorageForm(const TVariant& value, TFieldType type);
