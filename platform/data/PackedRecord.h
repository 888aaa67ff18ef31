#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "data/Variant.h"

// A record kept as one run of bytes: a fully loaded table of a million rows costs about
// the size of its values, where a vector of variants costs their 40 bytes each plus an
// allocation for every longer text. Each value keeps its exact variant type, so a record
// decodes to what was stored.
namespace packedrecord {

// The bytes the record of `values` takes; PackInto writes exactly that many to `out`.
size_t PackedSize(const std::vector<TVariant>& values);
void PackInto(const std::vector<TVariant>& values, char* out);
// Replaces `values` with the record's values.
void Unpack(std::string_view record, std::vector<TVariant>& values);
// How many values the record holds, without decoding them.
size_t ValueCount(std::string_view record);

}  // namespace packedrecord
