/*
 * Implements owning item lists. TCollection holds its items as unique pointers made by the derived
 * class's CreateItem, so Clear, Delete and Remove free the items they take out. An item finds its
 * position by searching its collection. Error messages name the bad index or the item classes,
 * with class names recovered from run-time type information.
 */
#include "data/Collection.h"

#include <algorithm>
#include <typeinfo>

#if defined(__GNUC__) || defined(__clang__)
#include <cxxabi.h>

#include <cstdlib>
#endif

namespace {

// The class name without its namespaces, from the run-time type information.
std::string UnqualifiedClassName(const std::type_info& type) {
    std::string name = type.name();
#if defined(__GNUC__) || defined(__clang__)
    int status = 0;
    // With GCC or Clang, type_info::name is mangled. The demangled buffer is allocated by the
    // runtime and released with free, and the mangled name is kept when demangling fails.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && demangled) name = demangled;
    std::free(demangled);
#else
    // Other compilers prefix the name with "class " or "struct ", which is stripped.
    for (const char* prefix : {"class ", "struct "})
        if (name.rfind(prefix, 0) == 0) name.erase(0, std::char_traits<char>::length(prefix));
#endif
    // Namespaces are cut at the last "::", so "data::TQdFieldInfo" gives "TQdFieldInfo".
    size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

[[noreturn]] void IndexOutOfBounds(int index) {
    throw EListError("List index (" + std::to_string(index) + ") out of bounds");
}

}  // namespace

// The linear search gives -1 both for an item without a collection and for one its collection no
// longer holds.
int TCollectionItem::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

void TCollectionItem::Assign(const TCollectionItem* source) {
    std::string sourceName = source ? source->ClassName() : "nil";
    // The base class always raises, so only item classes that override Assign can be copied, for
    // example "Cannot assign a TQdFieldInfo to a TQdIndexInfo".
    throw EAssignError("Cannot assign a " + sourceName + " to a " + ClassName());
}

std::string TCollectionItem::ClassName() const { return UnqualifiedClassName(typeid(*this)); }

TCollectionItem& TCollection::GetItem(int index) const {
    if (index < 0 || index >= Count()) IndexOutOfBounds(index);
    return *items_[static_cast<size_t>(index)];
}

TCollectionItem& TCollection::AddItem() {
    items_.push_back(CreateItem());
    return *items_.back();
}

void TCollection::Delete(int index) {
    if (index < 0 || index >= Count()) IndexOutOfBounds(index);
    items_.erase(items_.begin() + index);
}

// Unlike Delete, an item that is not in this collection is ignored without an error.
void TCollection::Remove(TCollectionItem* item) {
    int index = IndexOf(item);
    if (index >= 0) items_.erase(items_.begin() + index);
}

int TCollection::IndexOf(const TCollectionItem* item) const {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TCollection::Assign(const TCollection& source) {
    // Without this check, Clear would free the source's items before they were copied.
    if (&source == this) return;
    Clear();
    for (int i = 0; i < source.Count(); ++i) AddItem().Assign(&source.GetItem(i));
}
