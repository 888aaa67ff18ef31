#include "data/ZlibBlock.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include <zlib.h>

namespace zlibblock {

namespace {

// zlib counts bytes in 32-bit units on 64-bit Windows, so larger buffers go in pieces.
constexpr size_t kPiece = size_t{1} << 30;

uInt PieceOf(size_t remaining) { return static_cast<uInt>(std::min(remaining, kPiece)); }

[[noreturn]] void Fail(int code, const char* step) {
    if (code == Z_MEM_ERROR) throw std::bad_alloc();
    throw std::runtime_error(std::string("zlib ") + step + " failed with code " + std::to_string(code));
}

// Setting up a compressor allocates and clears a quarter of a megabyte, which costs more
// than compressing a block; so each thread keeps one and resets it between blocks.
class Compressor {
public:
    Compressor() {
        const int code = deflateInit(&stream_, Z_BEST_SPEED);
        if (code != Z_OK) Fail(code, "deflateInit");
    }
    ~Compressor() { deflateEnd(&stream_); }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    z_stream& Reset() {
        deflateReset(&stream_);
        return stream_;
    }

private:
    z_stream stream_{};
};

}  // namespace

std::string Deflated(std::string_view plain) {
    thread_local Compressor compressor;
    z_stream& stream = compressor.Reset();
    int code = Z_OK;
    // Room for a block that does not shrink; the rare case that needs more grows it.
    std::string packed(plain.size() + plain.size() / 1000 + 64, '\0');
    size_t read = 0;
    size_t written = 0;
    do {
        if (stream.avail_in == 0) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data() + read));
            stream.avail_in = PieceOf(plain.size() - read);
            read += stream.avail_in;
        }
        if (written == packed.size()) packed.resize(packed.size() * 2);
        stream.next_out = reinterpret_cast<Bytef*>(packed.data() + written);
        stream.avail_out = PieceOf(packed.size() - written);
        const uInt room = stream.avail_out;
        code = deflate(&stream, read == plain.size() ? Z_FINISH : Z_NO_FLUSH);
        written += room - stream.avail_out;
    } while (code == Z_OK || code == Z_BUF_ERROR);
    if (code != Z_STREAM_END) Fail(code, "deflate");
    return std::string(packed.data(), written);
}

std::string Inflated(std::string_view packed, size_t plainSize) {
    z_stream stream{};
    int code = inflateInit(&stream);
    if (code != Z_OK) Fail(code, "inflateInit");
    std::string plain(plainSize, '\0');
    size_t read = 0;
    size_t written = 0;
    do {
        if (stream.avail_in == 0) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + read));
            stream.avail_in = PieceOf(packed.size() - read);
            read += stream.avail_in;
        }
        stream.next_out = reinterpret_cast<Bytef*>(plain.data() + written);
        stream.avail_out = PieceOf(plain.size() - written);
        const uInt room = stream.avail_out;
        code = inflate(&stream, Z_NO_FLUSH);
        written += room - stream.avail_out;
    } while (code == Z_OK && (written < plain.size() || read < packed.size()));
    inflateEnd(&stream);
    if (code != Z_STREAM_END || written != plainSize) Fail(code == Z_STREAM_END ? Z_DATA_ERROR : code, "inflate");
    return plain;
}

}  // namespace zlibblock
