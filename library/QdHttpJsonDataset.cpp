/*
 * Turns a JSON reply into a TMemDataset in two stages. TableOf parses the reply and, by the shape
 * of its root, has RowsTable, ValuesTable, ObjectTable or ResultTable build a Table of field
 * definitions and TVariant rows. For a list of objects, CellsOf first matches every element's
 * members to the first element's columns, and TypeColumn then types each column from all of its
 * values. JsonToDataset only copies the finished Table into a new dataset, so each validation
 * failure is raised as EDatabaseError before any dataset exists.
 */
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "QdHttp.h"
#include "data/Errors.h"
#include "data/MemDataset.h"
#include "data/TextScan.h"
#include "data/Variant.h"
#include "http/JsonValue.h"

// The web service answers rows as JSON. Nothing of a value may be lost on the way into
// the dataset: a column's type is chosen from all of its values (a type read off one row
// would refuse a later row's value), numbers become exact decimals from the text they
// were written with, and text fields are sized to hold their longest value.

namespace {

using http::JsonKind;
using http::JsonValue;

// These are the least text field sizes: 255 for typed row columns and the Result field, 65535 for
// the Default field and object fields. SetTextType raises them to fit the longest value.
constexpr int kRowTextSize = 255;
constexpr int kLongTextSize = 65535;

// member keeps the reply's name for matching rows, because def.name may be replaced by "FieldN"
// when the name is blank.
struct Column {
    std::string member;  // the member's name in the reply
    TFieldDef def;
};

// The dataset's content before the dataset exists: one value per column and row.
struct Table {
    std::vector<Column> columns;
    std::vector<std::vector<TVariant>> rows;
};

[[noreturn]] void FailReply(const std::string& what) { throw EDatabaseError("The web service's reply " + what); }

// Counts every byte that does not start with bits 10, so each UTF-8 character counts once: "é" is
// two bytes and one character.
int CharacterCount(std::string_view utf8) {
    return static_cast<int>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsBlank(std::string_view text) { return textscan::TrimBlanks(text).empty(); }

// A member's value as text: strings as they are, numbers as written, true and false,
// arrays and objects as their JSON text.
std::string TextOf(const JsonValue& value) {
    switch (value.kind) {
        case JsonKind::String:
        case JsonKind::Integer:
        case JsonKind::Number: return value.text;
        case JsonKind::Boolean: return value.boolean ? "true" : "false";
        default: return http::WriteJson(value);
    }
}

// The whole text must parse: "12" passes, while "1e3", "-" and "9223372036854775808" (beyond
// int64) fail.
bool ReadInt64(const std::string& text, int64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Field names in member order; a blank member name cannot name a field.
std::vector<Column> ColumnsOf(const JsonValue& object) {
    std::vector<Column> columns;
    std::unordered_map<std::string, int> seen;
    for (const auto& [name, value] : object.members) {
        // A repeated member name in one object is refused, since rows are matched to columns by
        // name.
        if (!seen.emplace(name, 0).second) FailReply("names the member \"" + name + "\" twice in one object");
        Column column;
        column.member = name;
        // The number is the member's position counting from 1, so a blank third member gives
        // "Field3".
        column.def.name = IsBlank(name) ? "Field" + std::to_string(columns.size() + 1) : name;
        columns.push_back(std::move(column));
    }
    return columns;
}

void SetTextType(Column& column, TFieldType type, int leastSize, const std::vector<std::vector<TVariant>>& rows,
                 std::size_t index) {
    // Nulls do not count towards the size, so an all-null column keeps leastSize.
    int size = leastSize;
    for (const auto& row : rows)
        if (!row[index].IsNull()) size = std::max(size, CharacterCount(row[index].GetText()));
    column.def.dataType = type;
    column.def.size = size;
}

// Picks the column's type from every value it gets and converts them all to it.
void TypeColumn(Column& column, std::size_t index, const std::vector<std::vector<const JsonValue*>>& cells,
                std::vector<std::vector<TVariant>>& rows) {
    // In this first pass each flag stays true only while every non-null value fits it, so [1, 2.5]
    // clears allWhole but keeps allNumbers.
    bool allWhole = true;
    bool allNumbers = true;
    bool allBooleans = true;
    bool anyValue = false;
    for (const auto& row : cells) {
        const JsonValue& value = *row[index];
        if (value.kind == JsonKind::Null) continue;
        anyValue = true;
        int64_t whole = 0;
        // An Integer too large for int64 clears allWhole, so its column becomes an exact decimal
        // instead of being cut.
        allWhole = allWhole && value.kind == JsonKind::Integer && ReadInt64(value.text, whole);
        allNumbers = allNumbers && (value.kind == JsonKind::Integer || value.kind == JsonKind::Number);
        allBooleans = allBooleans && value.kind == JsonKind::Boolean;
    }

    enum class Kind { Whole, Decimal, Boolean, Text };
    // anyValue is tested first because with no values every flag is still true, and the column
    // would otherwise become ftLargeint. Whole comes before Decimal because every whole column is
    // also all numbers. A mix such as 1 and true falls to Text.
    const Kind kind = !anyValue     ? Kind::Text
                      : allWhole    ? Kind::Whole
                      : allNumbers  ? Kind::Decimal
                      : allBooleans ? Kind::Boolean
                                    : Kind::Text;
    // Starting at 1 keeps at least one integer digit in the precision.
    int integerDigits = 1;
    int scale = 0;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        const JsonValue& value = *cells[r][index];
        if (value.kind == JsonKind::Null) continue;
        TVariant& stored = rows[r][index];
        switch (kind) {
            case Kind::Whole: {
                int64_t whole = 0;
                // The result is not checked again: the first pass already proved that every
                // non-null value here parses.
                ReadInt64(value.text, whole);
                stored = TVariant(whole);
                break;
            }
            case Kind::Decimal: {
                TDecimal exact;
                try {
                    exact = ParseDecimal(value.text);
                } catch (const EConvertError&) {
                    FailReply("holds the number " + value.text + ", which no decimal field can hold");
                }
                std::string_view digits = exact.text;
                if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
                const auto point = digits.find('.');
                // The sign is dropped; digits before the point give integerDigits and those after
                // it give the scale, each kept as the column's maximum. "-12.345" gives 2 and 3,
                // and a later "7" keeps them, so precision is 5 and scale 3.
                integerDigits = std::max(integerDigits, static_cast<int>(std::min(point, digits.size())));
                if (point != std::string_view::npos)
                    scale = std::max(scale, static_cast<int>(digits.size() - point - 1));
                stored = TVariant(std::move(exact));
                break;
            }
            case Kind::Boolean: stored = TVariant(value.boolean); break;
            case Kind::Text: stored = TVariant(TextOf(value)); break;
        }
    }

    switch (kind) {
        case Kind::Whole: column.def.dataType = ftLargeint; break;
        case Kind::Decimal:
            column.def.dataType = ftFMTBcd;
            column.def.precision = integerDigits + scale;
            column.def.scale = scale;
            break;
        case Kind::Boolean: column.def.dataType = ftBoolean; break;
        case Kind::Text: SetTextType(column, ftWideString, kRowTextSize, rows, index); break;
    }
}

// Every element's member for each column. Each element must be an object with exactly
// the first element's members: a missing one has no value to give, an extra one no
// field to go to.
std::vector<std::vector<const JsonValue*>> CellsOf(const std::vector<JsonValue>& elements,
                                                   const std::vector<Column>& columns) {
    // The map serves members listed out of the first row's order, finding each one's column
    // without a scan.
    std::unordered_map<std::string, std::size_t> position;
    for (std::size_t c = 0; c < columns.size(); ++c) position.emplace(columns[c].member, c);

    std::vector<std::vector<const JsonValue*>> cells;
    cells.reserve(elements.size());
    for (std::size_t r = 0; r < elements.size(); ++r) {
        const JsonValue& element = elements[r];
        const std::string row = "row " + std::to_string(r + 1);
        if (element.kind != JsonKind::Object) FailReply("is a list of objects whose " + row + " is not an object");
        std::vector<const JsonValue*> values(columns.size(), nullptr);
        for (std::size_t m = 0; m < element.members.size(); ++m) {
            const auto& [name, value] = element.members[m];
            // Rows nearly always list their members in the first row's order.
            std::size_t c = m < columns.size() && columns[m].member == name ? m : columns.size();
            if (c == columns.size()) {
                const auto found = position.find(name);
                if (found == position.end())
                    FailReply("has the member \"" + name + "\" in " + row + ", which the first row lacks");
                c = found->second;
            }
            // A column already filled in this row means the member appeared twice, whether it was
            // found by position or through the map.
            if (values[c]) FailReply("names the member \"" + name + "\" twice in " + row);
            values[c] = &value;
        }
        // Every column must have been filled: there is no null to stand in for a missing member.
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (!values[c]) FailReply("lacks the member \"" + columns[c].member + "\" in " + row);
        cells.push_back(std::move(values));
    }
    return cells;
}

Table RowsTable(const std::vector<JsonValue>& elements) {
    Table table;
    // TableOf calls this only when the first element is an object, and its members give the
    // columns.
    table.columns = ColumnsOf(elements.front());
    const auto cells = CellsOf(elements, table.columns);
    // Rows start as null variants, which TypeColumn leaves in place for JSON nulls.
    table.rows.assign(cells.size(), std::vector<TVariant>(table.columns.size()));
    for (std::size_t c = 0; c < table.columns.size(); ++c) TypeColumn(table.columns[c], c, cells, table.rows);
    return table;
}

Table ValuesTable(const std::vector<JsonValue>& elements) {
    Table table;
    Column column;
    column.def.name = "Default";
    for (const JsonValue& element : elements) {
        // Null elements are left out entirely, so [1, null, 2] gives two records, not three.
        if (element.kind == JsonKind::Null) continue;
        if (element.kind == JsonKind::Array || element.kind == JsonKind::Object)
            FailReply("is a list of plain values that also holds an array or an object");
        table.rows.push_back({TVariant(TextOf(element))});
    }
    // Plain values of every kind share one ftString field of at least 65535 characters.
    SetTextType(column, ftString, kLongTextSize, table.rows, 0);
    table.columns.push_back(std::move(column));
    return table;
}

Table ObjectTable(const JsonValue& object) {
    Table table;
    table.columns = ColumnsOf(object);
    std::vector<TVariant> record;
    // Values follow member order, the same order ColumnsOf used, so value c lands in column c. A
    // JSON null stays a null field.
    for (const auto& [name, value] : object.members)
        record.push_back(value.kind == JsonKind::Null ? TVariant() : TVariant(TextOf(value)));
    table.rows.push_back(std::move(record));
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        SetTextType(table.columns[c], ftString, kLongTextSize, table.rows, c);
    return table;
}

Table ResultTable(const std::string& reply) {
    Table table;
    Column column;
    column.def.name = "Result";
    // The reply is kept exactly as received, blanks included: a reply of 42 gives one record whose
    // Result is "42".
    table.rows.push_back({TVariant(reply)});
    SetTextType(column, ftString, kRowTextSize, table.rows, 0);
    table.columns.push_back(std::move(column));
    return table;
}

Table TableOf(const std::string& reply) {
    // JSON's own blanks: nothing but them is an empty reply, not invalid JSON.
    if (reply.find_first_not_of(" \t\r\n") == std::string::npos) return ResultTable(reply);
    JsonValue root;
    try {
        root = http::ParseJson(reply);
    } catch (const http::JsonError& failure) {
        FailReply(std::string("is not valid JSON: ") + failure.what());
    }
    switch (root.kind) {
        case JsonKind::Array:
            // An empty array, or one led by a non-object, goes to ValuesTable: [] gives the
            // Default field with no records.
            if (!root.elements.empty() && root.elements.front().kind == JsonKind::Object)
                return RowsTable(root.elements);
            return ValuesTable(root.elements);
        case JsonKind::Object: return ObjectTable(root);
        // A number, string, true, false or null at the root keeps the raw reply text rather than a
        // parsed value.
        default: return ResultTable(reply);
    }
}

}  // namespace

std::unique_ptr<TMemDataset> TQdHttpUtils::JsonToDataset(const std::string& reply) {
    const Table table = TableOf(reply);
    std::vector<TFieldDef> defs;
    for (const Column& column : table.columns) defs.push_back(column.def);

    auto dataset = std::make_unique<TMemDataset>();
    // The definitions are set before Open, and the records are appended after it.
    dataset->SetDefinitions(defs);
    dataset->Open();
    for (const auto& row : table.rows) {
        dataset->Append();
        for (std::size_t c = 0; c < row.size(); ++c)
            if (!row[c].IsNull()) dataset->Fields(static_cast<int>(c)).SetValue(row[c]);
        dataset->Post();
    }
    // Leaves the dataset positioned on its first record.
    dataset->First();
    return dataset;
}
