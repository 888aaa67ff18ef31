#pragma once
#include <cstdint>
#include <string>

// The values that drive the line scrambler's chain. A scrambled text reads back only
// with the values it was written with, so changing a default makes earlier
// recent-connections files unreadable.
struct TQdCryptorSettings {
    static constexpr uint16_t kDefaultKey = 0x5A3C;
    static constexpr uint16_t kDefaultMultiplier = 0x6F4D;
    static constexpr uint16_t kDefaultAddend = 0x2B91;

    uint16_t key = kDefaultKey;
    uint16_t multiplier = kDefaultMultiplier;
    uint16_t addend = kDefaultAddend;
};

// Reversible scrambling of a text into upper-case hexadecimal and back. It keeps the
// recent-connections file from being read at a glance; it is not encryption.
class TQdCryptorEngine {
public:
    TQdCryptorEngine() = delete;

    // With the default multiplier and addend.
    static std::string Encrypt(const std::string& text, uint16_t key);
    static std::string Decrypt(const std::string& hexText, uint16_t key);

    static std::string Encrypt(const std::string& text, const TQdCryptorSettings& settings);
    // Reads the text in pairs from its start; a pair that is not two hexadecimal digits
    // (either case) gives no byte, and a single character left at the end is ignored.
    static std::string Decrypt(const std::string& hexText, const TQdCryptorSettings& settings);
};
