/*
 * Orders tables parents first by repeatedly placing the earliest unplaced table whose listed
 * parents are all placed. Names are matched through an ASCII-lowercased index.
 */
#include "TableOrder.h"

#include <map>

namespace {

// Only A to Z are lowered, so names that differ in the case of non-ASCII letters stay distinct.
std::string Folded(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

}  // namespace

std::vector<std::string> ParentsFirst(const std::vector<std::string>& names,
                                      const std::vector<std::vector<std::string>>& referenced) {
    std::map<std::string, size_t> indexOf;
    // emplace keeps the first index of a duplicated folded name, so references to that name point
    // at its first occurrence.
    for (size_t i = 0; i < names.size(); ++i) indexOf.emplace(Folded(names[i]), i);

    // parents[i]: the other listed tables that names[i] must come after.
    std::vector<std::vector<size_t>> parents(names.size());
    // If referenced is shorter than names, the remaining tables have no parents; extra entries are
    // ignored.
    for (size_t i = 0; i < names.size() && i < referenced.size(); ++i)
        for (const std::string& name : referenced[i]) {
            const auto found = indexOf.find(Folded(name));
            if (found != indexOf.end() && found->second != i) parents[i].push_back(found->second);
        }

    std::vector<bool> placed(names.size(), false);
    std::vector<std::string> order;
    // Each round rescans from the start. For example, names {Orders, Customers} with referenced
    // {{Customers}, {}} places Customers in the first round and Orders in the second.
    while (order.size() < names.size()) {
        size_t next = names.size();
        size_t firstLeft = names.size();
        for (size_t i = 0; i < names.size() && next == names.size(); ++i) {
            if (placed[i]) continue;
            if (firstLeft == names.size()) firstLeft = i;
            bool ready = true;
            for (size_t parent : parents[i]) ready = ready && placed[parent];
            if (ready) next = i;
        }
        // Every table left waits for another one: a cycle, broken at the first of them.
        if (next == names.size()) next = firstLeft;
        placed[next] = true;
        order.push_back(names[next]);
    }
    return order;
}
