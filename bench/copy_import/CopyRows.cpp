/*
 * Prepares 101 deterministic rows once and serves them cyclically. The constructor fills the pool
 * through PoolRow, and each helper derives its value only from the pool index n, so every source
 * gives the same data. Row maps a run index onto a pool slot and stamps the slot with the key.
 * GeneratedBytes sizes a whole run by weighting each slot's byte count by how often that slot
 * recurs.
 */
#include "CopyRows.h"

#include <cstdio>

namespace {

constexpr int kPoolSize = 101;  // prime, so the columns' cycles do not line up

// Prints the magnitude's whole and fraction parts separately and writes the sign by hand, so
// values under one unit keep it: -5 with 2 decimals gives "-0.05", and -12345 gives "-123.45".
std::string Scaled(int64_t value, int decimals) {
    int64_t unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    const int64_t magnitude = value < 0 ? -value : value;
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld.%0*lld", value < 0 ? "-" : "", static_cast<long long>(magnitude / unit),
                  decimals, static_cast<long long>(magnitude % unit));
    return text;
}

const char* const kNameParts[] = {"Zo\xC3\xAB",
                                  "\xC3\x91"
                                  "and\xC3\xBA",
                                  "\xE6\xBC\xA2\xE5\xAD\x97",
                                  "\xF0\x9F\x98\x80",
                                  "Stra\xC3\x9F"
                                  "e",
                                  "\xC3\x98re",
                                  "Ji\xC5\x99\xC3\xAD"};
const char* const kNoteWords[] = {"delivery",    "on",        "time,",       "caf\xC3\xA9",
                                  "order",       "checked",   "and",         "paid",
                                  "back\\slash", "tab\there", "line\nbreak", "\xE6\x9D\xB1\xE4\xBA\xAC"};

// Joins two parts picked by n % 7 and (n * 3 + 1) % 7 with the number. Every fourth n adds a third
// part and " customer"; for n = 4 those are parts 4, 6 and then 2.
std::string NameOf(int n) {
    std::string name = std::string(kNameParts[n % 7]) + " " + kNameParts[(n * 3 + 1) % 7] + " #" + std::to_string(n);
    if (n % 4 == 0) name += std::string(" ") + kNameParts[(n + 5) % 7] + " customer";
    return name;
}

std::string NotesOf(int n) {
    // The target length runs from 30 to 150; the loop can overrun it by one word and its space.
    const size_t length = 30 + static_cast<size_t>(n * 53 % 121);
    std::string notes;
    for (int word = n; notes.size() < length; word += 5) {
        // The escapes of the bulk formats are exercised by a few rows only.
        const int pick = word % 12;
        // Only rows with n % 9 == 0 may pick the last four words, the backslash, tab and
        // line-break ones among them; other rows stay within the first eight.
        notes += kNoteWords[n % 9 == 0 ? pick : pick % 8];
        notes += ' ';
    }
    return notes;
}

std::string DataOf(int n) {
    // The length runs from 100 to 200 bytes; byte 0 of row 0 is NUL, and the & 0xFF wraps bytes
    // past 127.
    std::string bytes(100 + static_cast<size_t>(n * 37 % 101), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(n) * 7) & 0xFF);
    return bytes;
}

CopyRow PoolRow(int n) {
    CopyRow row;
    // Each nullable column goes NULL on its own residue of n, such as n % 7 == 3 here, so NULLs
    // fall on different rows per column.
    if (n % 7 != 3) row.qty = (n * 7919) % 100000 - 500;
    row.big = (int64_t{1} << 41) + int64_t{n} * 1000000007LL;
    // Odd rows get negative prices. For n = 1 that is -123456789 cents, "-1234567.89".
    row.priceCents = (n % 2 ? -1 : 1) * (int64_t{n} * 123456789 % 100000000000LL);
    row.price = Scaled(row.priceCents, 2);
    // fineScaled is filled even when fine stays NULL; writers use it only when fine is set.
    row.fineScaled = (n % 3 ? 1 : -1) * (int64_t{n} * 98765432109877LL % 999999990000000000LL);
    if (n % 19 != 4) row.fine = Scaled(row.fineScaled, 10);
    row.ratio = n * 0.375 + 1.0 / (n + 3);
    if (n % 23 != 7) row.name = NameOf(n);
    if (n % 11 != 5) row.notes = NotesOf(n);
    if (n % 13 != 6) row.data = DataOf(n);
    row.born = TDate{1950 + n % 70, 1 + n % 12, 1 + n % 28};
    row.bornText = FormatIsoDate(row.born);
    row.alarm = TTime{n % 24, (n * 7) % 60, (n * 13) % 60, 0};
    row.alarmText = FormatIsoTime(row.alarm);
    if (n % 17 != 2) {
        row.stamp = TDateTime{{2000 + n % 25, 1 + (n * 7) % 12, 1 + (n * 3) % 28},
                              {n % 24, (n * 13) % 60, (n * 17) % 60, (n * 1237 % 10000) * 100}};
        row.stampText = FormatIsoDateTime(*row.stamp);
    }
    row.active = n % 3 != 0;
    return row;
}

// Adds 4 for id, 4 for a non-NULL qty, 8 each for big and ratio, and 1 for active. Every text
// counts at its byte length and an absent optional counts 0.
int64_t RowBytes(const CopyRow& row) {
    auto text = [](const std::optional<std::string>& value) { return value ? static_cast<int64_t>(value->size()) : 0; };
    return 4 + (row.qty ? 4 : 0) + 8 + static_cast<int64_t>(row.price.size()) + text(row.fine) + 8 + text(row.name) +
           text(row.notes) + text(row.data) + static_cast<int64_t>(row.bornText.size() + row.alarmText.size()) +
           (row.stamp ? static_cast<int64_t>(row.stampText.size()) : 0) + 1;
}

}  // namespace

CopyRowSource::CopyRowSource() {
    pool_.reserve(kPoolSize);
    for (int n = 0; n < kPoolSize; ++n) pool_.push_back(PoolRow(n));
}

// Returns the shared pool slot itself. Its id is overwritten by the next call mapping to that
// slot, e.g. index 101 after index 0.
const CopyRow& CopyRowSource::Row(int64_t index) {
    CopyRow& row = pool_[static_cast<size_t>(index % kPoolSize)];
    row.id = static_cast<int32_t>(index + 1);
    return row;
}

int64_t GeneratedBytes(int64_t rows) {
    CopyRowSource source;
    int64_t bytes = 0;
    // With 250 rows, slots 0..47 recur 3 times and slots 48..100 twice: 144 + 106 = 250.
    for (int64_t i = 0; i < kPoolSize && i < rows; ++i) {
        const int64_t times = (rows - i + kPoolSize - 1) / kPoolSize;  // rows i, i + pool, ... below `rows`
        bytes += RowBytes(source.Row(i)) * times;
    }
    return bytes;
}
