#include "sys/MemoryBlock.h"

#include <cstdint>
#include <new>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace sys {

namespace {

#ifdef _WIN32

char* MapLarge(size_t size) {
    // Large pages need a privilege users seldom have; committed memory is what we ask.
    return static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void Unmap(char* data, size_t) { VirtualFree(data, 0, MEM_RELEASE); }

#else

// Maps one large page more than asked and gives back the ends, so the block starts on a
// large page boundary: only whole aligned large pages can be backed by one.
char* MapLarge(size_t size) {
    const size_t align = MemoryBlock::LargePageSize();
    const size_t mapped = size + align;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(raw);
    char* const aligned =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + align - 1) & ~(uintptr_t{align} - 1));
    if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
    char* const end = aligned + size;
    if (start + mapped > end) munmap(end, static_cast<size_t>(start + mapped - end));
#ifdef MADV_HUGEPAGE
    madvise(aligned, size, MADV_HUGEPAGE);  // a hint: without large pages the block still works
#endif
    return aligned;
}

void Unmap(char* data, size_t size) { munmap(data, size); }

#endif

size_t RoundUpToLargePages(size_t size) {
    const size_t align = MemoryBlock::LargePageSize();
    if (size > SIZE_MAX - align) throw std::bad_alloc();
    return (size + align - 1) / align * align;
}

}  // namespace

MemoryBlock::MemoryBlock(size_t size) {
    if (size < LargePageSize()) {
        data_ = static_cast<char*>(::operator new(size));
        size_ = size;
        return;
    }
    const size_t rounded = RoundUpToLargePages(size);
    data_ = MapLarge(rounded);
    if (!data_) throw std::bad_alloc();
    size_ = rounded;
    fromSystem_ = true;
}

MemoryBlock::~MemoryBlock() { Release(); }

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      fromSystem_(std::exchange(other.fromSystem_, false)) {}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        fromSystem_ = std::exchange(other.fromSystem_, false);
    }
    return *this;
}

void MemoryBlock::Release() noexcept {
    if (!data_) return;
    if (fromSystem_)
        Unmap(data_, size_);
    else
        ::operator delete(data_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace sys
