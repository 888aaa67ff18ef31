#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/Variant.h"

// The values of one generated row (about 300 bytes), each in the forms the writers send.
// Rows take their values from a small pool prepared once, so no writer pays for making
// them; only the key is new in every row. NULLs fall on a few columns in some rows.
struct CopyRow {
    int32_t id = 0;
    std::optional<int32_t> qty;
    int64_t big = 0;
    std::string price;  // DECIMAL(15,2) as text
    int64_t priceCents = 0;
    std::optional<std::string> fine;  // DECIMAL(38,10) as text, within Firebird's 18 digits
    int64_t fineScaled = 0;           // the same value times 10^10
    double ratio = 0;
    std::optional<std::string> name;   // short, with accents, CJK and a 4-byte character
    std::optional<std::string> notes;  // 30 to 150 characters, some with tab, line break, backslash
    std::optional<std::string> data;   // 100 to 200 bytes, NUL and high bytes included
    TDate born;
    std::string bornText;  // ISO forms of the dates and times
    TTime alarm;           // whole seconds: MariaDB's TIME keeps no fraction
    std::string alarmText;
    std::optional<TDateTime> stamp;  // fractions in whole 1/10000 s, as Firebird keeps them
    std::string stampText;
    bool active = false;
};

class CopyRowSource {
public:
    CopyRowSource();
    // Row `index` (from 0) of a run: id index + 1.
    const CopyRow& Row(int64_t index);

private:
    std::vector<CopyRow> pool_;
};

// The source data's size: the values' bytes as generated, summed over rows 0..rows-1.
// Numbers count at their binary width (INTEGER 4, BIGINT and DOUBLE 8, BOOLEAN 1),
// decimals, dates and times as their text, texts and blobs as their bytes, NULL as 0.
int64_t GeneratedBytes(int64_t rows);
