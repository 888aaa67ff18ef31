/*
 * Checks the text forms of binary values. Hex form is 0x followed by two uppercase digits per
 * byte. GUID form reverses the bytes within each of the first three groups. BlobToText picks GUID
 * form only for exactly 16 bytes. The TField overloads read the current record of a TMemDataset,
 * so moving with First and Next changes what they return.
 */
#include <gtest/gtest.h>

#include "QdStringUtils.h"
#include "data/MemDataset.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
}

std::string Sequence(int count) {
    std::string bytes;
    // Byte i is i*0x11, so 16 bytes run 00, 11, 22 ... FF. This makes the reordering of GUID bytes
    // easy to read in the expected strings.
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(i * 0x11);
    return bytes;
}

TEST(BlobToHexText, WritesZeroXAndTwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(BlobToHexText(Bytes({0x01, 0xAB, 0x00})), "0x01AB00");
    EXPECT_EQ(BlobToHexText(""), "0x");
    EXPECT_EQ(BlobToHexText(Bytes({0xFF, 0x0F, 0xF0})), "0xFF0FF0");
}

TEST(BlobToGuidText, ReadsTheLittleEndianGuidLayout) {
    // Bytes 00 11 22 33 print as 33221100, the next two pairs as 5544 and 7766, and the last eight
    // in order.
    EXPECT_EQ(BlobToGuidText(Sequence(16)), "33221100-5544-7766-8899-AABBCCDDEEFF");
    // Never reads past a short value.
    EXPECT_EQ(BlobToGuidText(Bytes({0x01})), "00000001-0000-0000-0000-000000000000");
}

TEST(BlobToText, ChoosesGuidTextForExactlySixteenBytes) {
    const std::string guid = BlobToText(Sequence(16));
    ASSERT_EQ(guid.size(), 36u);
    // Thirty-six characters with dashes at 8, 13, 18 and 23 is the GUID shape. Lengths 0, 15 and
    // 17 fall back to hex.
    for (std::size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(guid[dash], '-') << dash;

    for (int length : {0, 15, 17}) {
        std::string hex = "0x";
        for (int i = 0; i < length; ++i) hex += "5A";
        EXPECT_EQ(BlobToText(std::string(static_cast<std::size_t>(length), '\x5A')), hex) << length;
    }
}

TEST(BlobText, ReadsTheCurrentRecordOfABinaryColumn) {
    TMemDataset data;
    data.SetDefinitions({TFieldDef{"Payload", ftBlob}});
    data.Open();
    for (const TVariant& value : {TVariant(TBytes{Sequence(16)}), TVariant(TBytes{Bytes({0x00, 0x7F})}), TVariant()}) {
        data.Append();
        data.Fields(0).SetValue(value);
        data.Post();
    }
    TField& payload = data.FieldByName("Payload");

    data.First();
    EXPECT_EQ(BlobToText(payload), "33221100-5544-7766-8899-AABBCCDDEEFF");
    EXPECT_EQ(BlobToHexText(payload), "0x00112233445566778899AABBCCDDEEFF");
    data.Next();
    EXPECT_EQ(BlobToText(payload), "0x007F");  // NUL bytes are data, not an end
    // Bytes 00 7F fill the first group, reversed with zero padding, giving 00007F00.
    EXPECT_EQ(BlobToGuidText(payload), "00007F00-0000-0000-0000-000000000000");
    data.Next();
    EXPECT_EQ(BlobToText(payload), "0x");  // NULL reads as no bytes
    EXPECT_EQ(data.RecNo(), 3);
}

}  // namespace
