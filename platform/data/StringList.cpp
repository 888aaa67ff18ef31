/*
 * A vector of texts with a sorted flag. Unsorted, it keeps items in the order they are placed.
 * Sorted, it keeps case-insensitive ascending order, which Add and IndexOf use for binary search
 * and which Put and Insert refuse to break. Index errors throw EListError.
 */
#include "data/StringList.h"

#include <algorithm>

#include "data/Errors.h"
#include "data/TextScan.h"

namespace {

bool LessIgnoreCase(const std::string& a, const std::string& b) { return textscan::CompareIgnoreCase(a, b) < 0; }

[[noreturn]] void IndexOutOfBounds(int index) {
    throw EListError("List index (" + std::to_string(index) + ") out of bounds");
}

[[noreturn]] void NotInSortedList() { throw EListError("Operation not allowed on sorted list"); }

}  // namespace

TStringList::TStringList(std::initializer_list<std::string> items) : items_(items) {}

const std::string& TStringList::operator[](int index) const {
    if (index < 0 || index >= Count()) IndexOutOfBounds(index);
    return items_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const std::string& value) {
    if (sorted_) NotInSortedList();
    if (index < 0 || index >= Count()) IndexOutOfBounds(index);
    items_[static_cast<size_t>(index)] = value;
}

int TStringList::Add(const std::string& item) {
    if (!sorted_) {
        items_.push_back(item);
        return Count() - 1;
    }
    // After every equal item, so that items keep the order they were added in.
    auto at = std::upper_bound(items_.begin(), items_.end(), item, LessIgnoreCase);
    auto inserted = items_.insert(at, item);
    return static_cast<int>(inserted - items_.begin());
}

void TStringList::Insert(int index, const std::string& item) {
    if (sorted_) NotInSortedList();
    // Count itself is allowed here and appends at the end.
    if (index < 0 || index > Count()) IndexOutOfBounds(index);
    items_.insert(items_.begin() + index, item);
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) IndexOutOfBounds(index);
    items_.erase(items_.begin() + index);
}

int TStringList::IndexOf(const std::string& item) const {
    if (sorted_) {
        // lower_bound lands on the first item not below `item`, and it matches only if equal
        // ignoring case, so the first of several equal items is found.
        auto at = std::lower_bound(items_.begin(), items_.end(), item, LessIgnoreCase);
        if (at != items_.end() && textscan::EqualsIgnoreCase(*at, item)) return static_cast<int>(at - items_.begin());
        return -1;
    }
    for (size_t i = 0; i < items_.size(); ++i)
        if (textscan::EqualsIgnoreCase(items_[i], item)) return static_cast<int>(i);
    return -1;
}

void TStringList::SetSorted(bool sorted) {
    // Stable, so equal items keep their current order; switching off keeps the order as it is.
    if (sorted && !sorted_) std::stable_sort(items_.begin(), items_.end(), LessIgnoreCase);
    sorted_ = sorted;
}

std::string TStringList::Text() const {
    std::string text;
    for (const auto& item : items_) {
        text += item;
        text += "\r\n";
    }
    return text;
}

// Lines go through Add, so in sorted mode they are placed in order. A final line break adds no
// empty item, so Text and SetText round trip: a, CR LF, CR LF, b gives "a", "" and "b".
void TStringList::SetText(const std::string& text) {
    items_.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            Add(text.substr(start));
            break;
        }
        Add(text.substr(start, end - start));
        // A CR directly followed by LF is one break, and a lone CR or LF is one too.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}
