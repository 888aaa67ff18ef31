#include "data/CompactStringList.h"

#include <algorithm>

#include "data/Errors.h"
#include "data/ZlibBlock.h"

namespace {

// Large enough for zlib to find the repeats between lines, small enough that reading one
// line decompresses little.
constexpr size_t kBlockBytes = 64 * 1024;

[[noreturn]] void IndexOutOfBounds(int index) {
    throw EListError("List index (" + std::to_string(index) + ") out of bounds");
}

void AppendLength(std::string& bytes, size_t length) {
    while (length >= 0x80) {
        bytes += static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    bytes += static_cast<char>(length);
}

size_t ReadLength(const std::string& bytes, size_t& position) {
    size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[position++]);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return length;
    }
}

}  // namespace

void TCompactStringList::PlainBlock::Append(std::string_view line) {
    starts.push_back(bytes.size());
    AppendLength(bytes, line.size());
    bytes.append(line);
}

void TCompactStringList::PlainBlock::Index() {
    starts.clear();
    for (size_t position = 0; position < bytes.size();) {
        starts.push_back(position);
        position += ReadLength(bytes, position);
    }
}

std::string_view TCompactStringList::PlainBlock::Line(size_t n) const {
    size_t at = starts[n];
    const size_t length = ReadLength(bytes, at);
    return std::string_view(bytes).substr(at, length);
}

void TCompactStringList::PlainBlock::Clear() {
    // Releases the memory too: a cleared list may stay around unused for long. Assigning an
    // empty string would keep the buffer.
    std::string().swap(bytes);
    starts = std::vector<size_t>();
}

int TCompactStringList::Add(std::string_view line) {
    const int index = count_;
    const size_t bytesBefore = open_.bytes.size();
    const size_t linesBefore = open_.starts.size();
    try {
        open_.Append(line);
        ++count_;
        if (open_.bytes.size() >= kBlockBytes) SealOpenBlock();
    } catch (...) {
        // Out of memory: the list stays as it was, without the line.
        open_.bytes.resize(bytesBefore);
        open_.starts.resize(linesBefore);
        count_ = index;
        throw;
    }
    return index;
}

// The block is compressed on another thread meanwhile; the next one gets room of its own.
void TCompactStringList::SealOpenBlock() {
    // Room for the block before the buffer changes hands, so that adding it cannot fail
    // halfway; growing by half keeps a list of many blocks from moving them all each time.
    if (packed_.size() == packed_.capacity()) packed_.reserve(packed_.size() + packed_.size() / 2 + 16);
    std::string full = zlibblock::BlockBuffer(kBlockBytes + kBlockBytes / 16);
    full.swap(open_.bytes);
    try {
        packed_.push_back({zlibblock::DeflatedLater(std::move(full)), OpenFirstLine()});
    } catch (...) {
        open_.bytes.swap(full);
        throw;
    }
    open_.starts.clear();
}

void TCompactStringList::Clear() {
    packed_ = std::vector<PackedBlock>();
    open_.Clear();
    cached_.Clear();
    cachedBlock_ = kNoBlock;
    count_ = 0;
}

size_t TCompactStringList::BlockOf(int index) const {
    if (index >= OpenFirstLine()) return packed_.size();
    const auto after = std::upper_bound(packed_.begin(), packed_.end(), index,
                                        [](int line, const PackedBlock& block) { return line < block.firstLine; });
    return static_cast<size_t>(after - packed_.begin()) - 1;
}

void TCompactStringList::Unpack(size_t block, PlainBlock& into) const {
    into.bytes = packed_[block].block->Plain();
    into.Index();
}

const TCompactStringList::PlainBlock& TCompactStringList::Unpacked(size_t block) const {
    if (cachedBlock_ != block) {
        cachedBlock_ = kNoBlock;  // stays so should decompressing fail
        Unpack(block, cached_);
        cachedBlock_ = block;
    }
    return cached_;
}

std::string TCompactStringList::Strings(int index) const {
    if (index < 0 || index >= count_) IndexOutOfBounds(index);
    const size_t block = BlockOf(index);
    if (block == packed_.size()) return std::string(open_.Line(static_cast<size_t>(index - OpenFirstLine())));
    return std::string(Unpacked(block).Line(static_cast<size_t>(index - packed_[block].firstLine)));
}

std::string TCompactStringList::Text() const {
    std::string text;
    for (const_iterator line = begin(); line != end(); ++line) {
        text += line.View();
        text += "\r\n";
    }
    return text;
}

TCompactStringList::const_iterator TCompactStringList::begin() const { return const_iterator(this, 0); }
TCompactStringList::const_iterator TCompactStringList::end() const { return const_iterator(this, count_); }

TCompactStringList::const_iterator::const_iterator(const TCompactStringList* list, int index)
    : list_(list), index_(index) {
    if (index_ < list_->count_) EnterBlock();
}

void TCompactStringList::const_iterator::EnterBlock() {
    lineInBlock_ = 0;
    if (block_ < list_->packed_.size()) {
        list_->Unpack(block_, unpacked_);
        linesInBlock_ = unpacked_.starts.size();
    } else {
        unpacked_.Clear();
        linesInBlock_ = list_->open_.starts.size();
    }
}

std::string_view TCompactStringList::const_iterator::View() const {
    const PlainBlock& block = block_ < list_->packed_.size() ? unpacked_ : list_->open_;
    return block.Line(lineInBlock_);
}

TCompactStringList::const_iterator& TCompactStringList::const_iterator::operator++() {
    ++index_;
    if (++lineInBlock_ == linesInBlock_ && index_ < list_->count_) {
        ++block_;
        EnterBlock();
    }
    return *this;
}
