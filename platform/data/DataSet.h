#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/Field.h"
#include "data/Records.h"
#include "data/TextScan.h"

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A dataset keeps all of its records in memory once opened (every engine fetches all
// rows when it opens), so RecordCount is exact and RecNo can be set to any record. The
// records are kept packed and the current one is decoded when its values are read.
// Subclasses fill it in DoOpen and receive row changes in the Do... hooks.
//
// A subclass that can fetch its rows as they are read may offer a forward-only mode
// instead (SetUniDirectional): Open then holds the first row only, and Next fetches the
// next one in place of the row passed, so a reader of any number of rows holds one of
// them. RecordCount and RecNo are then the number of rows read so far; moving anywhere
// but forward (Prior, Last, SetRecNo, First once past the first row), reading other
// records (ReadRecord) and changing rows raise EDatabaseError.
class TDataSet {
public:
    using Event = std::function<void(TDataSet&)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // A cosmetic name; SetName raises EDatabaseError for a name that is not a valid
    // identifier (letters, digits, "_", not beginning with a digit) unless empty.
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);

    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    TDataSetState State() const { return state_; }
    // Re-reads the records: Close and Open for the engine datasets.
    virtual void Refresh();

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) const;  // EListError outside 0..FieldCount-1
    // Case-insensitive; FieldByName raises EDatabaseError "Field not found: <name>".
    TField* FindField(const std::string& name) const;
    TField& FieldByName(const std::string& name) const;

    int RecordCount() const;
    int RecNo() const;         // from 1; 0 when empty
    void SetRecNo(int recNo);  // clamps to 1..RecordCount
    bool Eof() const;
    bool Bof() const;
    void First();
    void Next();
    void Prior();
    void Last();
    bool IsEmpty() const { return RecordCount() == 0; }
    bool IsUniDirectional() const { return uniDirectional_; }

    // Row changes. Insert starts a new record (placed before the current one); Post
    // stores it and calls AfterPost; Cancel drops it. Moving to another record, or
    // starting another change, posts a pending change first (cancels an untouched one).
    // When Post's hook refuses the record, the dataset stays in its edit or insert state
    // with the values intact, so the caller can still read them, then Cancel or Close.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    Event AfterPost;
    Event AfterDelete;

    void DisableControls() { ++controlsDisabled_; }
    void EnableControls() {
        if (controlsDisabled_ > 0) --controlsDisabled_;
    }
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }

    // Used by TField. The reference stays valid until the cursor moves or a record changes.
    const TVariant& CurrentValue(int fieldIndex) const;
    // The stored values of record `index` (from 0, in RecNo order) into `values`, without
    // moving the cursor or touching a pending change: for a view that shows many records
    // at once. EListError outside 0..RecordCount-1.
    void ReadRecord(int index, std::vector<TVariant>& values) const;
    void SetCurrentValue(int fieldIndex, TVariant&& value);
    // SetCurrentValue with a copy of `value`, made in the buffer of the value the field held
    // in the last change: rows written one after another reuse the same text buffers.
    void AssignCurrentValue(int fieldIndex, const TVariant& value);

protected:
    // Open hook: define the fields (SetFieldDefs) and add the records (AppendRecord).
    virtual void DoOpen() = 0;
    virtual void DoClose() {}
    // Called by Post before the record is stored; may raise to refuse it.
    virtual void DoPostInsert(const std::vector<TVariant>& record) {}
    // Called by Post in place of DoPostInsert where posted new records are not kept: a
    // subclass that sends the record on may take its values, leaving buffers of its own
    // for the next change to reuse, and give true. The record then stays nowhere, as
    // though the next insert had forgotten it already. False: Post goes on as ever.
    virtual bool DoTakePostedInsert(std::vector<TVariant>& record) { return false; }
    virtual void DoPostEdit(int recordIndex, const std::vector<TVariant>& record) {}
    virtual void DoDelete(int recordIndex) {}
    // Forward-only: the next row's values into `row`, one per field in its storage form;
    // false after the last row. May raise: the dataset then stays on the row before.
    virtual bool DoFetchRow(std::vector<TVariant>& row) { return false; }

    // Forward-only reading, for a subclass whose DoOpen defines the fields and leaves the
    // rows to DoFetchRow. Raises EDatabaseError while the dataset is open.
    void SetUniDirectional(bool on);

    // Replaces the fields (and drops the records, which belonged to the old ones).
    void SetFieldDefs(const std::vector<TFieldDef>& defs);
    // `record` holds one value per field, in the storage form of its field's type.
    void AppendRecord(const std::vector<TVariant>& record);
    void ClearRecords();
    const std::vector<TFieldDef>& FieldDefs() const { return defs_; }
    // The stored records, without a pending insert or edit.
    const TRecords& Records() const {
        StorePostedInsert();
        return records_;
    }
    // Hands the records over without copying them (an in-memory dataset keeps them
    // across Close); AdoptRecords checks every record's width.
    TRecords TakeRecords();
    void AdoptRecords(TRecords records);
    // Posts a pending change, or cancels it when no value was set.
    void CheckBrowseMode();
    // With this off, a new record that was posted stays only until the next Insert or
    // Append, which forgets it; moving to another record or changing one keeps it.
    void SetKeepsPostedInserts(bool keep);
    // Whether the pending insert or edit set field `fieldIndex` (to NULL included), so
    // that an insert can leave the others to the table's defaults.
    bool FieldAssigned(int fieldIndex) const {
        const bool editing = state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert;
        return editing && fieldIndex >= 0 && fieldIndex < static_cast<int>(assigned_.size()) &&
               assigned_[static_cast<size_t>(fieldIndex)];
    }

private:
    void CheckActive() const;
    void CheckRecordWidth(size_t valueCount) const;
    void StartChange(TDataSetState state, int insertAt);
    void ForgetPostedInsert();
    // The rest of Post for a record that DoTakePostedInsert took.
    void EndTakenInsert();
    // Packs the posted new record that was kept unpacked, as the next insert would have
    // forgotten it: it stays now.
    void StorePostedInsert() const;
    void ResetCursor();
    // Forward-only: Open's first row, and Next's.
    void FetchFirstRow();
    void FetchNextRow();
    void CheckBiDirectional() const;
    const std::vector<TVariant>& CurrentRecord() const;
    // The pending change's slot of field `fieldIndex`; raises outside a change.
    TVariant& EditSlot(int fieldIndex);

    std::string name_;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<TFieldDef> defs_;
    std::vector<std::unique_ptr<TField>> fields_;
    // Name -> the first field of that name, in any letter case.
    std::unordered_map<std::string, int, textscan::HashIgnoreCase, textscan::EqualIgnoreCase> fieldIndex_;
    std::vector<bool> firstOfName_;  // per field: no earlier field has its name
    // Code that fills or reads a record names its fields in order, so the field after
    // the last one found is tried before the map.
    mutable int lastFound_ = -1;
    // Mutable for StorePostedInsert only: a record that is there all along is packed.
    mutable TRecords records_;
    // The current record's values, decoded from records_ when first read; `decodedAt_`
    // names the record they belong to, -1 when they are stale.
    mutable std::vector<TVariant> decoded_;
    mutable int decodedAt_ = -1;
    // The pending change's values. During an insert a field that was not assigned reads as
    // NULL whatever its slot still holds from the change before, whose buffers the next
    // values take over; Post makes those slots NULL before storing the record.
    std::vector<TVariant> editBuffer_;
    std::vector<bool> assigned_;  // per field, during an insert or edit
    int current_ = -1;            // index into records_, -1 when empty
    int insertAt_ = -1;
    bool keepsPostedInserts_ = true;
    int forgettable_ = -1;  // the posted new record the next insert forgets, -1: none
    // That record is not in records_ yet: its values are `decoded_`, at decodedAt_.
    mutable bool postedUnstored_ = false;
    bool eof_ = true;
    bool bof_ = true;
    int controlsDisabled_ = 0;
    // Forward-only: the current row is `decoded_` (current_ is 0 while there is one), the
    // next is fetched into `fetched_`, and `rowsRead_` counts the rows so far.
    bool uniDirectional_ = false;
    std::vector<TVariant> fetched_;
    int rowsRead_ = 0;
};
