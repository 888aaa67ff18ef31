/*
 * Each record's packed bytes are carved from the end of the last block by Allocate, and entries_
 * keeps a pointer and size per record, in order. Release takes back only the tail of the last
 * block and counts any other freed bytes as unused. CompactIfWasteful rebuilds the whole set by
 * copying when that unused space dominates, comparing the two totals kept in liveBytes_ and
 * unusedBytes_.
 */
#include "data/Records.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "data/PackedRecord.h"

namespace {

constexpr size_t kFirstBlockBytes = 4 * 1024;  // a catalogue query's few rows
// Below this much unused space copying the records together is not worth it.
constexpr size_t kUnusedBytesWorthCompacting = 1024 * 1024;

}  // namespace

// One block of the records' total size, so a copy holds no unused space.
TRecords::TRecords(const TRecords& other) {
    // The entry sizes add up to liveBytes_, so Allocate fills this block exactly and never starts
    // another.
    if (other.liveBytes_ > 0) blocks_.emplace_back(other.liveBytes_);
    for (const Entry& entry : other.entries_) {
        char* data = Allocate(entry.size);
        std::memcpy(data, entry.data, entry.size);
        entries_.push_back({data, entry.size});
        liveBytes_ += entry.size;
    }
}

TRecords& TRecords::operator=(const TRecords& other) {
    if (this != &other) {
        // Copied first and then moved in, so a copy that throws leaves this untouched.
        TRecords copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TRecords::TRecords(TRecords&& other)
    : entries_(std::move(other.entries_)),
      blocks_(std::move(other.blocks_)),
      usedOfLast_(std::exchange(other.usedOfLast_, 0)),
      liveBytes_(std::exchange(other.liveBytes_, 0)),
      unusedBytes_(std::exchange(other.unusedBytes_, 0)) {
    other.entries_.clear();
    other.blocks_.clear();
}

TRecords& TRecords::operator=(TRecords&& other) {
    if (this != &other) {
        entries_ = std::move(other.entries_);
        blocks_ = std::move(other.blocks_);
        usedOfLast_ = std::exchange(other.usedOfLast_, 0);
        liveBytes_ = std::exchange(other.liveBytes_, 0);
        unusedBytes_ = std::exchange(other.unusedBytes_, 0);
        other.entries_.clear();
        other.blocks_.clear();
    }
    return *this;
}

char* TRecords::Allocate(size_t size) {
    // A new block when the record does not fit in what is left: 4 KiB first, then double the last
    // block, capped at sys::MemoryBlock::LargePageSize(), and never smaller than the record
    // itself.
    if (blocks_.empty() || blocks_.back().Size() - usedOfLast_ < size) {
        const size_t grown =
            blocks_.empty() ? kFirstBlockBytes : std::min(blocks_.back().Size() * 2, sys::MemoryBlock::LargePageSize());
        const size_t unusedEnd = blocks_.empty() ? 0 : blocks_.back().Size() - usedOfLast_;
        blocks_.emplace_back(std::max(grown, size));
        // The leftover end of the block being left behind counts as unused space.
        unusedBytes_ += unusedEnd;
        usedOfLast_ = 0;
    }
    char* data = blocks_.back().Data() + usedOfLast_;
    usedOfLast_ += size;
    return data;
}

void TRecords::Release(const Entry& entry) {
    liveBytes_ -= entry.size;
    // Only the most recent bytes of the last block can be taken back; a record anywhere else
    // leaves a hole counted in unusedBytes_.
    const char* const last = blocks_.back().Data();
    if (entry.data >= last && entry.data + entry.size == last + usedOfLast_)
        usedOfLast_ -= entry.size;
    else
        unusedBytes_ += entry.size;
}

void TRecords::CompactIfWasteful() {
    if (entries_.empty()) {
        // The last block stays for the next record: a posted insert forgotten at once
        // must not cost a block each time.
        blocks_.erase(blocks_.begin(), blocks_.end() - 1);
        usedOfLast_ = unusedBytes_ = 0;
        return;
    }
    // Compacts only when unused space is at least 1 MiB and at least the live size: 2 MiB unused
    // with 1.5 MiB live compacts, but with 3 MiB live it does not.
    if (unusedBytes_ < kUnusedBytesWorthCompacting || unusedBytes_ < liveBytes_) return;
    try {
        *this = TRecords(*this);
    } catch (const std::bad_alloc&) {
        // The records stay where they are, unused space and all.
    }
}

void TRecords::Insert(size_t index, const std::vector<TVariant>& values) {
    const size_t size = packedrecord::PackedSize(values);
    // Allocate may throw before anything has changed. Once it succeeds, a failing deque insert
    // gives the space back through Release.
    char* data = Allocate(size);
    const Entry entry{data, size};
    liveBytes_ += size;
    try {
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), entry);
    } catch (...) {
        Release(entry);
        throw;
    }
    packedrecord::PackInto(values, data);
}

void TRecords::Replace(size_t index, const std::vector<TVariant>& values) {
    const size_t size = packedrecord::PackedSize(values);
    char* data = Allocate(size);
    liveBytes_ += size;
    packedrecord::PackInto(values, data);
    const Entry old = std::exchange(entries_[index], Entry{data, size});
    // The new bytes were taken first, so the old ones are never the tail of the last block here
    // and always count as unused until compaction.
    Release(old);
    CompactIfWasteful();
}

void TRecords::Erase(size_t index) {
    const Entry old = entries_[index];
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    Release(old);
    CompactIfWasteful();
}

void TRecords::Clear() {
    entries_.clear();
    blocks_.clear();
    usedOfLast_ = liveBytes_ = unusedBytes_ = 0;
}
