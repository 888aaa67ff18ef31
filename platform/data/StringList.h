#pragma once
#include <string>
#include <vector>

// An ordered list of texts. In sorted mode it keeps ascending order compared without
// regard to ASCII letter case, stable for equal items (duplicates kept), also as items
// are added later.
class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> items);

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    const std::string& operator[](int index) const;  // EListError outside the list
    const std::string& Strings(int index) const { return (*this)[index]; }
    void Put(int index, const std::string& value);    // not allowed in sorted mode
    int Add(const std::string& item);                 // the index it went to
    void Insert(int index, const std::string& item);  // not allowed in sorted mode
    void Delete(int index);
    void Clear() { items_.clear(); }
    int IndexOf(const std::string& item) const;  // case-insensitive, -1 when absent

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);  // switching on sorts the current items

    // The items each followed by CR LF; SetText splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& text);

    const std::vector<std::string>& Items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    friend bool operator==(const TStringList& a, const TStringList& b) { return a.items_ == b.items_; }

private:
    std::vector<std::string> items_;
    bool sorted_ = false;
};
