#pragma once
#include "data/DataSet.h"

// An in-memory dataset with no server behind it: its fields are defined by the program
// and its records stay after Close until cleared (the buffer engine, web-service replies).
// A field's size is informational here: a longer text is kept whole.
class TMemDataset : public TDataSet {
public:
    // Field definitions used by the next Open (CreateTable): closes the dataset when it
    // is open and drops the records kept for the former definitions.
    void SetDefinitions(const std::vector<TFieldDef>& defs);
    const std::vector<TFieldDef>& Definitions() const { return definitions_; }
    // Empties data and field definitions, closing the dataset.
    void Clear();
    // Replaces definitions and records with a copy of `other`'s, leaving this open.
    void CopyFrom(const TMemDataset& other);
    // Nothing to re-read: posts a pending change and keeps the records and the position.
    void Refresh() override;

protected:
    void DoOpen() override;
    void DoClose() override;

private:
    std::vector<TFieldDef> definitions_;
    TRecords stored_;  // the records while closed
};
