/*
 * Defines the out-of-line parts: the record list's index-range failure and the reader base's
 * destructor.
 */
#include "QdDbMetadata.h"

#include <string>

#include "data/Errors.h"

void FailRecordIndex(int index, int count) {
    throw EListError("Record index " + std::to_string(index) + " is outside the list of " + std::to_string(count) +
                     " records");
}

TQdDbMetadata::~TQdDbMetadata() = default;
