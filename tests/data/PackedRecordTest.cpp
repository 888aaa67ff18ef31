/*
 * Checks packedrecord::Unpack against records stored by TRecords::Append. Every kind of value must
 * come back with the same type and the same bits. An empty record must unpack to an empty vector,
 * and every cut-short prefix of a packed record must be refused with EDatabaseError rather than
 * read in part.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/Errors.h"
#include "data/PackedRecord.h"
#include "data/Records.h"

namespace {

// Every value comes back with its own type and every bit of it: the packed form is where
// a fully loaded source table lives between reading and copying.
TEST(PackedRecord, EveryValueKindRoundTripsExactly) {
    // The values include null and empty text side by side, both int64 extremes, negative zero, the
    // smallest denormal, a decimal too wide for a double, multi-byte text with CR LF, bytes
    // holding NULs, empty bytes, both date extremes, and a text longer than 65535 bytes.
    const std::vector<TVariant> values = {
        TVariant(),
        TVariant(std::string{}),
        TVariant(true),
        TVariant(false),
        TVariant(int64_t{0}),
        TVariant(int64_t{-1}),
        TVariant(std::numeric_limits<int64_t>::min()),
        TVariant(std::numeric_limits<int64_t>::max()),
        TVariant(-0.0),
        TVariant(std::numeric_limits<double>::denorm_min()),
        TVariant(1.0 / 3.0),
        TVariant(TDecimal{"-12345678901234567890123456.7890123456"}),
        TVariant(std::string("Zo\xC3\xAB \xE6\xBC\xA2 \xF0\x9F\x98\x80\r\n")),
        TVariant(TBytes{std::string("\0\xFF\0x", 4)}),
        TVariant(TBytes{}),
        TVariant(TDate{-4712, 1, 1}),
        TVariant(TDate{9999, 12, 31}),
        TVariant(TTime{23, 59, 59, 999999}),
        TVariant(TDateTime{{2024, 2, 29}, {13, 45, 7, 123456}}),
        TVariant(std::string(70000, 'x')),
    };
    TRecords records;
    records.Append(values);
    // back already holds one value, so the size check shows that Unpack replaces the vector's
    // contents rather than appending to them.
    std::vector<TVariant> back = {TVariant(int64_t{7})};
    packedrecord::Unpack(records[0], back);
    ASSERT_EQ(back.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(back[i].Type(), values[i].Type()) << "value " << i;
        EXPECT_EQ(back[i], values[i]) << "value " << i;
    }
    // -0.0 compares equal to 0.0, so the sign bit is checked on its own.
    EXPECT_TRUE(std::signbit(back[8].GetFloat()));
    // ValueCount must agree with the number of values Unpack produced.
    EXPECT_EQ(packedrecord::ValueCount(records[0]), values.size());
}

TEST(PackedRecord, EmptyRecordAndDamagedRecords) {
    TRecords records;
    records.Append({});
    records.Append({TVariant(std::string("abcdef")), TVariant(2.5)});
    std::vector<TVariant> back = {TVariant(1)};
    // A one-element vector comes back empty from an empty record.
    packedrecord::Unpack(records[0], back);
    EXPECT_TRUE(back.empty());

    // Each cut from 0 bytes up to one byte short of the whole record must throw; a prefix that
    // unpacked to fewer values would pass unnoticed.
    const std::string_view whole = records[1];
    for (size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_THROW(packedrecord::Unpack(whole.substr(0, cut), back), EDatabaseError) << "cut at " << cut;
}

}  // namespace
