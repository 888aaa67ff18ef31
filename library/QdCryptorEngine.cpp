/*
 * Scrambles a text byte by byte into upper-case hexadecimal and reads it back, both directions
 * driven by the same 16-bit chain built from TQdCryptorSettings. Each byte is XORed with the high
 * byte of the chain state, and the chain then advances with that scrambled byte. The key-only
 * overloads fill in the default multiplier and addend.
 */
#include "QdCryptorEngine.h"

#include "data/TextScan.h"

namespace {

// The chain advances with the scrambled byte in both directions, which is what makes
// Decrypt the inverse of Encrypt.
class Chain {
public:
    explicit Chain(const TQdCryptorSettings& settings)
        : k_(settings.key), multiplier_(settings.multiplier), addend_(settings.addend) {}

    // Only the high byte of the state is used: a state of 0x1234 masks with 0x12.
    unsigned char Mask() const { return static_cast<unsigned char>(k_ >> 8); }

    // The new state is (state + scrambled) * multiplier + addend, cut to 16 bits. For example,
    // state 0x0001, byte 0x02, multiplier 3 and addend 4 give 13.
    void Advance(unsigned char scrambled) {
        k_ = static_cast<uint16_t>((static_cast<uint32_t>(k_) + scrambled) * multiplier_ + addend_);
    }

private:
    uint16_t k_;
    uint32_t multiplier_;
    uint32_t addend_;
};

TQdCryptorSettings WithKey(uint16_t key) {
    TQdCryptorSettings settings;
    settings.key = key;
    return settings;
}

}  // namespace

std::string TQdCryptorEngine::Encrypt(const std::string& text, const TQdCryptorSettings& settings) {
    static const char digits[] = "0123456789ABCDEF";
    Chain chain(settings);
    std::string result;
    result.reserve(text.size() * 2);
    for (char p : text) {
        // With mask 0x12, 'A' (0x41) becomes 0x53 and is written as "53". The output is always
        // twice as long as the input.
        const auto c = static_cast<unsigned char>(static_cast<unsigned char>(p) ^ chain.Mask());
        result += digits[c >> 4];
        result += digits[c & 0x0F];
        // The chain advances with the scrambled byte, which is also what Decrypt advances with.
        chain.Advance(c);
    }
    return result;
}

std::string TQdCryptorEngine::Decrypt(const std::string& hexText, const TQdCryptorSettings& settings) {
    Chain chain(settings);
    std::string result;
    result.reserve(hexText.size() / 2);
    for (std::size_t i = 0; i + 1 < hexText.size(); i += 2) {
        const int high = textscan::HexDigitValue(hexText[i]);
        const int low = textscan::HexDigitValue(hexText[i + 1]);
        // A skipped pair does not advance the chain, so the bytes after it are unmasked with the
        // state as it was.
        if (high < 0 || low < 0) continue;
        // The two hex digits rebuild the scrambled byte, e.g. '5','3' gives 0x53.
        const auto c = static_cast<unsigned char>(high * 16 + low);
        result += static_cast<char>(c ^ chain.Mask());
        chain.Advance(c);
    }
    return result;
}

std::string TQdCryptorEngine::Encrypt(const std::string& text, uint16_t key) { return Encrypt(text, WithKey(key)); }

std::string TQdCryptorEngine::Decrypt(const std::string& hexText, uint16_t key) {
    return Decrypt(hexText, WithKey(key));
}
