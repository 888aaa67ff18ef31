#pragma once
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Whole-buffer zlib compression of the blocks that keep long lists of texts small.
namespace zlibblock {

// `plain` compressed at the fastest level; the result is allocated at its exact size.
std::string Deflated(std::string_view plain);

// The `plainSize` bytes that `packed` (made by Deflated) holds.
std::string Inflated(std::string_view packed, size_t plainSize);

// A block compressed by one of the module's own threads (two where the machine has the
// cores) while the thread that filled it goes on: compressing costs more than writing the
// texts it holds. When those threads have more blocks waiting than they keep up with, the caller compresses its block
// itself, so the plain blocks waiting stay few. A block that cannot be compressed (out of memory) keeps its plain
// bytes.
class DeferredBlock {
public:
    explicit DeferredBlock(std::string&& plain);
    DeferredBlock(const DeferredBlock&) = delete;
    DeferredBlock& operator=(const DeferredBlock&) = delete;

    size_t PlainSize() const { return plainSize_; }
    // The plain bytes again, once the compression has ended; may be read from any thread.
    std::string Plain() const;

    void Compress();  // for a compressing thread

private:
    const size_t plainSize_;
    mutable std::mutex mutex_;
    mutable std::condition_variable compressed_;
    bool done_ = false;
    std::string plain_;  // until compressed, or for good when that failed
    std::string packed_;
};

// Hands `plain` to the compressing threads; when this raises, `plain` is left as it was.
std::shared_ptr<const DeferredBlock> DeflatedLater(std::string&& plain);

// An empty buffer with room for `capacity` bytes, for the next block to be filled: the
// plain buffer of a block compressed before when one is spare. A list that grows block
// after block then neither allocates its blocks nor has their memory faulted in anew.
std::string BlockBuffer(size_t capacity);

}  // namespace zlibblock
