#pragma once
#include <memory>

namespace engine {

// weak.lock() == strong, told by the two sharing one control block: no reference is
// taken, so no atomic count changes (the test runs for every field a row is given).
// A live `strong` shares its block only with what points to its own object; an expired
// `weak` equals only an empty `strong`.
template <typename T>
bool SameObject(const std::weak_ptr<T>& weak, const std::shared_ptr<T>& strong) {
    if (!strong) return weak.expired();
    return !weak.owner_before(strong) && !strong.owner_before(weak);
}

}  // namespace engine
