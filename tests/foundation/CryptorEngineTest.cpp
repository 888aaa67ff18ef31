/*
 * Checks that encryption and decryption follow a 16-bit key chain and write each byte as two
 * upper-case hex digits. It also checks the key-only overload and how Decrypt handles malformed
 * input. Each case is run in both directions, so a table row pins both the ciphertext and the way
 * back.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "QdCryptorEngine.h"

namespace {

// An empty string passes too, because find_first_not_of on empty text gives npos.
bool IsUpperHex(const std::string& text) { return text.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

// Gives all 256 byte values, NUL and the bytes above 127 included, so the round trip covers every
// input byte.
std::string AllByteValues() {
    std::string text;
    for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
    return text;
}

TEST(Cryptor, FollowsTheKeyChainExactly) {
    // Worked by hand: c = p XOR high(k); k = ((k + c) * multiplier + addend) mod 65536.
    const struct {
        TQdCryptorSettings settings;
        std::string text;
        std::string hex;
    } cases[] = {
        {{0x1234, 3, 5}, "AB", "5375"},
        {{0x1234, 0xFFFF, 5}, "AB", "53AF"},  // the product wraps at 16 bits
        {{0xFFFF, 0xFFFF, 0xFFFF}, "Hello", "B79A6C9390"},
    };
    // For key 0x1234, multiplier 3 and addend 5: 'A' (0x41) XOR 0x12 gives 0x53. The next key is
    // (0x1287 * 3 + 5) mod 65536 = 0x379A, and 'B' XOR 0x37 gives 0x75. With multiplier 0xFFFF the
    // next key becomes 0xED7E, so 'B' gives 0xAF.
    for (const auto& c : cases) {
        EXPECT_EQ(TQdCryptorEngine::Encrypt(c.text, c.settings), c.hex) << c.text;
        EXPECT_EQ(TQdCryptorEngine::Decrypt(c.hex, c.settings), c.text) << c.hex;
    }
}

TEST(Cryptor, RoundTripsAnyTextAsUpperCaseHexadecimal) {
    const std::string line = "aDbType=5;aServer=localhost;aDatabase=stock;aUsername=sa;aPassword=p;w=d;aPort=5432;";
    // The 200-character text runs the chain through many steps, so a slip in the wrap would
    // surface.
    for (const std::string& text : {std::string("a"), line, AllByteValues(), std::string(200, 'x')}) {
        const std::string hex = TQdCryptorEngine::Encrypt(text, TQdCryptorSettings::kDefaultKey);
        // Each input byte becomes exactly two hex digits.
        EXPECT_EQ(hex.size(), 2 * text.size());
        EXPECT_TRUE(IsUpperHex(hex)) << hex;
        EXPECT_EQ(TQdCryptorEngine::Decrypt(hex, TQdCryptorSettings::kDefaultKey), text);
    }
    // Empty text yields empty hex whatever the key.
    EXPECT_EQ(TQdCryptorEngine::Encrypt("", 1), "");
}

TEST(Cryptor, KeyOverloadUsesTheDefaultMultiplierAndAddend) {
    TQdCryptorSettings settings;
    settings.key = 0x0101;
    // Equal outputs show that a default-built TQdCryptorSettings, with only the key set, holds the
    // multiplier and addend the overload uses.
    EXPECT_EQ(TQdCryptorEngine::Encrypt("same chain", 0x0101), TQdCryptorEngine::Encrypt("same chain", settings));
    EXPECT_NE(TQdCryptorEngine::Encrypt("same chain", 0x0101), TQdCryptorEngine::Encrypt("same chain", 0x0201));
    const std::string hex = TQdCryptorEngine::Encrypt("aDbType=0;", 0x0101);
    // A key one high byte away does not give the plain text back.
    EXPECT_NE(TQdCryptorEngine::Decrypt(hex, 0x0201), "aDbType=0;");
}

TEST(Cryptor, DecryptSkipsPairsThatAreNotHexadecimalAndContinuesTheChain) {
    const std::string text = "aServer=db1;";
    const std::string hex = TQdCryptorEngine::Encrypt(text, 0x4242);
    std::string lower = hex;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // Dropping a pair leaves the key untouched, so the following pairs still decode: "ZZ" or "4G"
    // placed after the first three bytes still yields the whole text. An odd last character is
    // ignored.
    const struct {
        const char* what;
        std::string input;
        std::string text;
    } cases[] = {
        {"one character", "A", ""},
        {"lower-case digits", lower, text},
        {"non-hexadecimal pair in the middle", hex.substr(0, 6) + "ZZ" + hex.substr(6), text},
        {"half-hexadecimal pair in the middle", hex.substr(0, 6) + "4G" + hex.substr(6), text},
        {"single character left at the end", hex + "F", text},
        {"only non-hexadecimal pairs", "ZZ--  ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TQdCryptorEngine::Decrypt(c.input, 0x4242), c.text) << c.what;
}

}  // namespace
