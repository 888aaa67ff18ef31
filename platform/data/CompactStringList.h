#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zlibblock {
class DeferredBlock;
}

// An append-only list of texts kept compressed in blocks. A copy of a million rows reports
// every row by its INSERT text; held as plain strings those texts cost more memory than
// the rows themselves, so the lines live in zlib blocks of about 64 KiB. New lines go to
// an open block kept as plain text, which is compressed once it is full (by another thread
// meanwhile, see zlibblock::DeferredBlock). Reading a line
// decompresses its block, and the block last read stays decompressed, so reading in order
// or near the last line read costs one decompression per block; iterating decompresses
// each block once.
//
// A line may hold any byte (CR, LF, NUL): lines are stored with their lengths, not split
// at separators. Indexes are counted from 0, as in TStringList. Adding a line ends the use
// of the iterators taken before. One list is not read from two threads at once (reading
// moves its cached block).
class TCompactStringList {
public:
    class const_iterator;

    int Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    int Add(std::string_view line);  // the index it went to
    void Clear();

    std::string Strings(int index) const;  // EListError outside the list
    std::string operator[](int index) const { return Strings(index); }

    // Every line followed by CR LF, as TStringList::Text.
    std::string Text() const;

    const_iterator begin() const;
    const_iterator end() const;

private:
    // The plain text of a block: each line as its length (7 bits a byte, low bits first)
    // then its bytes; `starts` says where each line's length begins.
    struct PlainBlock {
        std::string bytes;
        std::vector<size_t> starts;

        void Append(std::string_view line);
        void Index();                           // finds `starts` from `bytes`
        std::string_view Line(size_t n) const;  // the block's n-th line, from 0
        void Clear();
    };
    struct PackedBlock {
        std::shared_ptr<const zlibblock::DeferredBlock> block;
        int firstLine;
    };

    void SealOpenBlock();
    int OpenFirstLine() const { return count_ - static_cast<int>(open_.starts.size()); }
    size_t BlockOf(int index) const;
    const PlainBlock& Unpacked(size_t block) const;
    void Unpack(size_t block, PlainBlock& into) const;

    std::vector<PackedBlock> packed_;
    PlainBlock open_;
    int count_ = 0;

    static constexpr size_t kNoBlock = static_cast<size_t>(-1);
    mutable PlainBlock cached_;
    mutable size_t cachedBlock_ = kNoBlock;
};

// Walks the lines in order with a decompressed copy of the current block of its own, so
// that the list's cache is left alone and no block is decompressed twice.
class TCompactStringList::const_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string;

    const_iterator() = default;

    std::string operator*() const { return std::string(View()); }
    const_iterator& operator++();
    const_iterator operator++(int) {
        const_iterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }

private:
    friend class TCompactStringList;
    const_iterator(const TCompactStringList* list, int index);
    void EnterBlock();
    std::string_view View() const;  // valid until the iterator moves on

    const TCompactStringList* list_ = nullptr;
    int index_ = 0;
    size_t block_ = 0;  // packed_.size() for the open block
    size_t lineInBlock_ = 0;
    size_t linesInBlock_ = 0;
    PlainBlock unpacked_;
};
