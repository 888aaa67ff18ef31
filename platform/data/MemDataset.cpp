/*
 * Holds the records in stored_ while the dataset is closed. DoOpen hands them to the base dataset
 * and DoClose takes them back, so they outlive Close.
 */
#include "data/MemDataset.h"

void TMemDataset::SetDefinitions(const std::vector<TFieldDef>& defs) {
    Close();
    definitions_ = defs;
    stored_.Clear();
}

void TMemDataset::Clear() { SetDefinitions({}); }

void TMemDataset::CopyFrom(const TMemDataset& other) {
    if (&other == this) {
        Open();
        return;
    }
    // An open source keeps its records in the base dataset, while a closed one keeps them in
    // stored_.
    TRecords records = other.Active() ? other.Records() : other.stored_;
    SetDefinitions(other.definitions_);
    stored_ = std::move(records);
    Open();
}

void TMemDataset::Refresh() {
    if (Active()) CheckBrowseMode();
}

void TMemDataset::DoOpen() {
    SetFieldDefs(definitions_);
    AdoptRecords(std::move(stored_));
    stored_.Clear();
}

void TMemDataset::DoClose() { stored_ = TakeRecords(); }
