#include "data/ZlibBlock.h"

#include <algorithm>
#include <deque>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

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
    // Room for a block that does not shrink; the rare case that needs more grows it. The
    // room is kept for the thread's next block: clearing and faulting in a fresh buffer
    // for every block costs about as much as compressing it.
    // A much larger room left by a large buffer goes, so the thread keeps little.
    const size_t room = plain.size() + plain.size() / 1000 + 64;
    thread_local std::string packed;
    if (packed.size() > 4 * room) std::string().swap(packed);
    if (packed.size() < room) packed.resize(room);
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

namespace {

// The threads that compress deferred blocks, in the order they came, started as blocks
// arrive; they finish what waits before the process ends. Compressing a list's lines costs
// more than writing them, so one thread alone would hold back a copy that fills blocks
// faster than it compresses them; a second one keeps up, and more would only take cores
// from the servers and the copy itself.
class CompressingThreads {
public:
    static CompressingThreads& Instance() {
        static CompressingThreads instance;
        return instance;
    }

    ~CompressingThreads() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        waiting_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // False when enough blocks wait already: the caller compresses its own.
    bool Take(const std::shared_ptr<DeferredBlock>& block) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.size() >= kMostWaiting) return false;
        // Another thread only when every one there is has a block already.
        if (threads_.size() < MostThreads() && queue_.size() + busy_ >= threads_.size()) {
            try {
                threads_.emplace_back([this] { Run(); });
            } catch (const std::system_error&) {
                if (threads_.empty()) return false;
            }
        }
        queue_.push_back(block);
        waiting_.notify_one();
        return true;
    }

private:
    // A copy lists a whole batch of report lines at once, some 32 blocks (2 MiB), which the
    // threads compress while the next batch is read; with fewer allowed to wait, the copy
    // would compress most of each batch itself. 4 MiB of plain blocks at most.
    static constexpr size_t kMostWaiting = 64;

    CompressingThreads() { threads_.reserve(kMostThreads); }

    static constexpr size_t kMostThreads = 2;
    static size_t MostThreads() { return std::thread::hardware_concurrency() > 2 ? kMostThreads : 1; }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            waiting_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            const std::shared_ptr<DeferredBlock> block = std::move(queue_.front());
            queue_.pop_front();
            ++busy_;
            lock.unlock();
            block->Compress();
            lock.lock();
            --busy_;
        }
    }

    std::mutex mutex_;
    std::condition_variable waiting_;
    std::deque<std::shared_ptr<DeferredBlock>> queue_;
    size_t busy_ = 0;  // threads compressing a block now
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The plain buffers of compressed blocks, kept for BlockBuffer; a few suffice, as blocks
// are compressed about as fast as they are filled.
class SpareBuffers {
public:
    // Never destroyed: the compressing thread may still give a buffer back while the
    // process ends.
    static SpareBuffers& Instance() {
        static SpareBuffers* const instance = new SpareBuffers;
        return *instance;
    }

    std::string Take(size_t capacity) {
        std::string buffer;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!spares_.empty()) {
                buffer.swap(spares_.back());
                spares_.pop_back();
            }
        }
        buffer.clear();
        buffer.reserve(capacity);
        return buffer;
    }

    // Keeps `buffer` when there is room; else its memory goes.
    void Give(std::string& buffer) noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (spares_.size() < kMostSpare && spares_.size() < spares_.capacity()) spares_.push_back(std::move(buffer));
        std::string().swap(buffer);
    }

private:
    static constexpr size_t kMostSpare = 4;

    SpareBuffers() { spares_.reserve(kMostSpare); }

    std::mutex mutex_;
    std::vector<std::string> spares_;
};

}  // namespace

std::string BlockBuffer(size_t capacity) { return SpareBuffers::Instance().Take(capacity); }

DeferredBlock::DeferredBlock(std::string&& plain) : plainSize_(plain.size()), plain_(std::move(plain)) {}

void DeferredBlock::Compress() {
    std::string packed;
    try {
        packed = Deflated(plain_);
    } catch (const std::exception&) {
        // kept plain
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!packed.empty() || plain_.empty()) {
            packed_ = std::move(packed);
            SpareBuffers::Instance().Give(plain_);
        }
        done_ = true;
    }
    compressed_.notify_all();
}

std::string DeferredBlock::Plain() const {
    std::unique_lock<std::mutex> lock(mutex_);
    compressed_.wait(lock, [this] { return done_; });
    lock.unlock();
    // Once done the block no longer changes.
    if (packed_.empty()) return plain_;
    return Inflated(packed_, plainSize_);
}

std::shared_ptr<const DeferredBlock> DeflatedLater(std::string&& plain) {
    auto block = std::make_shared<DeferredBlock>(std::move(plain));
    bool taken = false;
    try {
        taken = CompressingThreads::Instance().Take(block);
    } catch (const std::exception&) {
        // compressed here instead
    }
    if (!taken) block->Compress();
    return block;
}

}  // namespace zlibblock
