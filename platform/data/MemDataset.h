#pragma once
#include "data/DataSet.h"

// An in-memory dataset with no server behind it: its fields are defined by the program
// and its records stay after Close until cleared (the buffer engine, web-service replies).
class TMemDataset : public TDataSet {
public:
    // Field definitions used by the next Open (CreateTable); also usable while closed.
    void SetDefinitions(const std::vector<TFieldDef>& defs);
    const std::vector<TFieldDef>& Definitions() const { return definitions_; }
    // Empties data and field definitions, closing the dataset.
    void Clear();
    // Replaces definitions and records with a copy of `other`'s, leaving this open.
    void CopyFrom(const TMemDataset& other);
    void Refresh() override;

protected:
    void DoOpen() override;
    void DoClose() override;
    void DoPostInsert(const std::vector<TVariant>& record) override;
    void DoPostEdit(int recordIndex, const std::vector<TVariant>& record) override;
    void DoDelete(int recordIndex) override;

private:
    std::vector<TFieldDef> definitions_;
    std::vector<std::vector<TVariant>> stored_;
};
