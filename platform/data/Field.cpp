/*
 * Each TField is a view of one column of its dataset. Reads go through TDataSet::CurrentValue by
 * field index. Writes check the dataset's state and the readOnly flag, convert the value with
 * ConvertForField, reject time fractions finer than the column keeps, and then hand it to
 * SetCurrentValue or AssignCurrentValue, which mark the field assigned.
 */
#include "data/Field.h"

#include <cstdint>
#include <string>
#include <utility>

#include "data/DataSet.h"
#include "data/Errors.h"

TField::TField(TDataSet& dataSet, int index, TFieldDef def) : dataSet_(dataSet), index_(index), def_(std::move(def)) {}

bool TField::IsNull() const { return Value().IsNull(); }

const TVariant& TField::Value() const { return dataSet_.CurrentValue(index_); }

// Reading a NULL as a number, flag or date gives that type's zero, as the dataset
// classes have always done; a value that does not fit raises, naming the field.
template <typename Read>
static auto ReadAs(const TField& field, Read read) -> decltype(read(field.Value())) {
    const TVariant& value = field.Value();
    // NULL gives a value-initialized result: 0, false, or a default TDateTime or TBytes.
    if (value.IsNull()) return {};
    try {
        return read(value);
    } catch (const EConvertError& e) {
        // The conversion's message is kept and prefixed with the field name.
        throw EConvertError("Invalid value for field \"" + field.FieldName() + "\": " + e.what());
    }
}

std::string TField::AsString() const { return Value().ToString(); }

int32_t TField::AsInteger() const {
    return ReadAs(*this, [](const TVariant& v) {
        int64_t i = v.ToInteger();
        // Example: 3000000000 is above INT32_MAX and raises.
        if (i < INT32_MIN || i > INT32_MAX)
            throw EConvertError(std::to_string(i) + " is out of the range of a 32-bit integer");
        return static_cast<int32_t>(i);
    });
}

int64_t TField::AsLargeInt() const {
    return ReadAs(*this, [](const TVariant& v) { return v.ToInteger(); });
}

double TField::AsFloat() const {
    return ReadAs(*this, [](const TVariant& v) { return v.ToFloat(); });
}

bool TField::AsBoolean() const {
    return ReadAs(*this, [](const TVariant& v) { return v.ToBoolean(); });
}

TDateTime TField::AsDateTime() const {
    return ReadAs(*this, [](const TVariant& v) { return v.ToDateTime(); });
}

TBytes TField::AsBytes() const {
    return ReadAs(*this, [](const TVariant& v) { return v.ToBytes(); });
}

void TField::CheckWritable() const {
    TDataSetState state = dataSet_.State();
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    if (def_.readOnly) throw EDatabaseError("Field \"" + def_.name + "\" cannot be modified");
}

// A time finer than its column keeps would be cut by the server without a word.
static void CheckFraction(const TVariant& value, const TFieldDef& def) {
    // Six or more digits keep microseconds, and a negative count skips the check.
    if (def.fractionDigits >= 6 || def.fractionDigits < 0) return;
    const TTime* time = value.Type() == TVarType::Time       ? &value.GetTime()
                        : value.Type() == TVarType::DateTime ? &value.GetDateTime().time
                                                             : nullptr;
    int unit = 1;
    // unit is 10 to the power (6 - digits): with 3 digits it is 1000, so microsecond 123500 raises
    // and 123000 passes. Values that are not times leave time null and pass.
    for (int digits = def.fractionDigits; digits < 6; ++digits) unit *= 10;
    if (time && time->microsecond % unit != 0)
        throw EConvertError("Invalid value for field \"" + def.name + "\": " + value.ToString() +
                            " has more digits of a second than the column keeps (" +
                            std::to_string(def.fractionDigits) + ")");
}

void TField::SetValue(const TVariant& value) {
    CheckWritable();
    // A NULL, or a value already in storage form, is copied into the slot's existing buffer;
    // anything else is converted and then moved in.
    if (value.IsNull() || HasStorageForm(value, def_.dataType)) {
        CheckFraction(value, def_);
        dataSet_.AssignCurrentValue(index_, value);
        return;
    }
    TVariant converted = ConvertForField(value, def_.dataType, def_.name);
    CheckFraction(converted, def_);
    dataSet_.SetCurrentValue(index_, std::move(converted));
}

void TField::SetValue(TVariant&& value) {
    CheckWritable();
    // Always converted; per ConvertForField, a value already in storage form is moved through, not
    // copied.
    TVariant converted = ConvertForField(std::move(value), def_.dataType, def_.name);
    CheckFraction(converted, def_);
    dataSet_.SetCurrentValue(index_, std::move(converted));
}

std::string TField::SaveToBytes() const { return Value().ToString(); }

// The bytes are wrapped as TBytes and then converted to the field's type like any other value.
void TField::LoadFromBytes(const std::string& bytes) { SetValue(TVariant(TBytes{bytes})); }
