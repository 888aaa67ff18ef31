/*
 * Keeps the datasets linked to a connection in the order they were added, without duplicates, and
 * asks each one to release its native work.
 */
#include "engine/DataSetLinks.h"

#include <algorithm>

#include "engine/DriverDataSet.h"

void TDataSetLinks::Add(TDriverDataSet& dataSet) {
    if (std::find(dataSets_.begin(), dataSets_.end(), &dataSet) == dataSets_.end()) dataSets_.push_back(&dataSet);
}

void TDataSetLinks::Remove(TDriverDataSet& dataSet) { std::erase(dataSets_, &dataSet); }

void TDataSetLinks::ReleaseAll(bool closeDataSets) {
    for (TDriverDataSet* dataSet : dataSets_) dataSet->ReleaseNative(closeDataSets);
}
