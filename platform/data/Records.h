#pragma once
#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

#include "data/Variant.h"
#include "sys/MemoryBlock.h"

// The packed records of a dataset, in order. Their bytes are laid end to end in blocks
// that grow to large pages, not given an allocation each: a query that keeps a million
// posted rows then costs the allocator and the system a few hundred blocks instead of a
// million scattered pieces. The order lives in a deque of views, so inserts before the
// current record (every insert through a one-row query goes there) cost the same however
// many rows came before.
//
// The space of an erased or replaced record is used again when it was the last one
// written (a posted insert that is forgotten again); otherwise it stays unused until
// unused space outweighs the records, and then the records are copied together.
class TRecords {
public:
    TRecords() = default;
    TRecords(const TRecords& other);
    TRecords& operator=(const TRecords& other);
    TRecords(TRecords&& other);
    TRecords& operator=(TRecords&& other);

    size_t Count() const { return entries_.size(); }
    bool IsEmpty() const { return entries_.empty(); }
    // Valid until the records change.
    std::string_view operator[](size_t index) const { return {entries_[index].data, entries_[index].size}; }

    // Each packs `values`; on failure (out of memory) the records stay as they were.
    void Insert(size_t index, const std::vector<TVariant>& values);
    void Append(const std::vector<TVariant>& values) { Insert(Count(), values); }
    void Replace(size_t index, const std::vector<TVariant>& values);
    void Erase(size_t index);
    void Clear();

private:
    struct Entry {
        const char* data;
        size_t size;
    };

    char* Allocate(size_t size);
    void Release(const Entry& entry);
    void CompactIfWasteful();

    std::deque<Entry> entries_;
    std::vector<sys::MemoryBlock> blocks_;  // the last one is being filled
    size_t usedOfLast_ = 0;
    size_t liveBytes_ = 0;
    size_t unusedBytes_ = 0;  // released records and the ends left over in earlier blocks
};
