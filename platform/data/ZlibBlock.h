#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Whole-buffer zlib compression of the blocks that keep long lists of texts small.
namespace zlibblock {

// `plain` compressed at the fastest level; the result is allocated at its exact size.
std::string Deflated(std::string_view plain);

// The `plainSize` bytes that `packed` (made by Deflated) holds.
std::string Inflated(std::string_view packed, size_t plainSize);

}  // namespace zlibblock
