#pragma once
#include <vector>

class TDriverDataSet;

// The datasets that work on one engine connection, so that the connection can release
// what they prepared on its native connection before that connection goes away.
class TDataSetLinks {
public:
    TDataSetLinks() = default;
    TDataSetLinks(const TDataSetLinks&) = delete;
    TDataSetLinks& operator=(const TDataSetLinks&) = delete;

    void Add(TDriverDataSet& dataSet);
    void Remove(TDriverDataSet& dataSet);
    // TDriverDataSet::ReleaseNative on every linked dataset.
    void ReleaseAll(bool closeDataSets);

private:
    std::vector<TDriverDataSet*> dataSets_;
};
