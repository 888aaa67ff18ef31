#pragma once
#include <string>
#include <vector>

#include "data/Variant.h"

// A record kept as one byte string: a fully loaded table of a million rows costs about
// the size of its values, where a vector of variants costs their 40 bytes each plus an
// allocation for every longer text. Each value keeps its exact variant type, so a record
// decodes to what was stored.
using TPackedRecord = std::string;

namespace packedrecord {

TPackedRecord Pack(const std::vector<TVariant>& values);
// Replaces `values` with the record's values.
void Unpack(const TPackedRecord& record, std::vector<TVariant>& values);
// How many values the record holds, without decoding them.
size_t ValueCount(const TPackedRecord& record);

}  // namespace packedrecord
