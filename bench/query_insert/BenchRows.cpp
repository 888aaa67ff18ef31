/*
 * Makes every benchmark row from a pool of 97 rows that the constructor computes once. Row(index)
 * returns pool slot index % 97 with its id overwritten as index + 1. The returned reference is
 * therefore changed by any later call that lands on the same slot.
 */
#include "BenchRows.h"

#include <cstdio>

namespace {

constexpr int kPoolSize = 97;  // prime, so the columns' cycles do not line up

BenchRow PoolRow(int n) {
    BenchRow row;
    // Offset by 2^40 so the value needs 64 bits.
    row.bigValue = (int64_t{1} << 40) + int64_t{n} * 1000003;
    // Odd n gives a negative amount and even n a positive one. The magnitude stays below 10^11
    // cents. For n = 1 this is -123456789 cents.
    row.amountCents = (n % 2 ? -1 : 1) * (int64_t{n} * 123456789 % 100000000000LL);
    const int64_t whole = row.amountCents / 100;
    const int64_t cents = (row.amountCents < 0 ? -row.amountCents : row.amountCents) % 100;
    char amount[32];
    // For n = 1, whole is -1234567 and cents is 89, which prints "-1234567.89". When whole is 0 it
    // prints without a sign, so the "-" is added by hand. For example, -5 cents prints "-0.05".
    std::snprintf(amount, sizeof amount, "%s%lld.%02lld", row.amountCents < 0 && whole == 0 ? "-" : "",
                  static_cast<long long>(whole), static_cast<long long>(cents));
    row.amountText = amount;
    row.ratio = n * 0.25 + 0.1;
    row.name = "customer " + std::to_string(n) + std::string(static_cast<size_t>(n % 30), 'x');
    row.notes.reserve(300);
    // Notes are at least 200 + 2·(n % 50) bytes long, so they run from 200 to 298.
    while (row.notes.size() < 200 + static_cast<size_t>(n % 50) * 2)
        row.notes += "Notes on row " + std::to_string(n) +
                     ", with a little \xC3\xBC"
                     "nicode. ";
    row.payload.resize(256 + static_cast<size_t>(n % 64) * 4);
    // Payload bytes follow (i·31 + n) & 0xFF, so they include 0 and bytes of 128 and above.
    for (size_t i = 0; i < row.payload.size(); ++i) row.payload[i] = static_cast<char>((i * 31 + n) & 0xFF);
    row.bornOn = TDate{1950 + n % 70, 1 + n % 12, 1 + n % 28};
    row.changedAt = TDateTime{{2000 + n % 25, 1 + (n * 7) % 12, 1 + (n * 3) % 28},
                              {n % 24, (n * 13) % 60, (n * 17) % 60, (n * 1237 % 10000) * 100}};
    row.active = n % 3 != 0;
    return row;
}

}  // namespace

const std::vector<std::string>& BenchColumnNames() {
    static const std::vector<std::string> names = {"id",    "big_value", "amount",  "ratio",      "name",
                                                   "notes", "payload",   "born_on", "changed_at", "active"};
    return names;
}

BenchRowSource::BenchRowSource() {
    pool_.reserve(kPoolSize);
    for (int n = 0; n < kPoolSize; ++n) pool_.push_back(PoolRow(n));
}

const BenchRow& BenchRowSource::Row(int64_t index) {
    // index must not be negative; a negative remainder would become a huge size_t.
    BenchRow& row = pool_[static_cast<size_t>(index % kPoolSize)];
    row.id = static_cast<int32_t>(index + 1);
    return row;
}
