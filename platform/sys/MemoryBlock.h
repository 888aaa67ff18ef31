#pragma once
#include <cstddef>

namespace sys {

// A piece of memory for a store that fills it over time. Small blocks come from the heap;
// from LargePageSize() on, they come from the system, aligned to and, where the system
// offers it, backed by large pages: where each page fault costs microseconds (as under
// some hypervisors), a store growing by hundreds of MiB takes one fault per large page
// instead of one per 4 KiB. The memory is not cleared.
class MemoryBlock {
public:
    static constexpr size_t LargePageSize() { return size_t{2} * 1024 * 1024; }

    MemoryBlock() = default;
    // Raises std::bad_alloc when the memory cannot be had.
    explicit MemoryBlock(size_t size);
    ~MemoryBlock();
    MemoryBlock(MemoryBlock&& other) noexcept;
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    char* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    void Release() noexcept;

    char* data_ = nullptr;
    size_t size_ = 0;
    bool fromSystem_ = false;
};

}  // namespace sys
