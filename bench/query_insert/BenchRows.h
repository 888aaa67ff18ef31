#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/Variant.h"

// The values of one benchmark row: every column type of the table once. Both loops take
// their values from the same few prepared rows, so neither pays for making them.
struct BenchRow {
    int32_t id = 0;
    int64_t bigValue = 0;
    std::string amountText;   // decimal(15,2) as text, "-1234567.89"
    int64_t amountCents = 0;  // the same value scaled by 100
    double ratio = 0;
    std::string name;     // short text for varchar(100)
    std::string notes;    // a few hundred characters for the text column
    std::string payload;  // a few hundred bytes, NUL and high bytes included
    TDate bornOn;
    TDateTime changedAt;  // whole microseconds that Firebird's 1/10000 s keeps
    bool active = false;
};

// The column names in table order; the first is the integer key.
const std::vector<std::string>& BenchColumnNames();

// Row `index` (from 0) of the run: a unique id and values cycling through a small pool.
class BenchRowSource {
public:
    BenchRowSource();
    const BenchRow& Row(int64_t index);

private:
    std::vector<BenchRow> pool_;
};
