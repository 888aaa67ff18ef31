#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/Field.h"

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A dataset keeps all of its records in memory once opened (every engine fetches all
// rows when it opens), so RecordCount is exact and RecNo can be set to any record.
// Subclasses fill it in DoOpen and receive row changes in the Do... hooks.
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
    int RecNo() const;              // from 1; 0 when empty
    void SetRecNo(int recNo);       // clamps to 1..RecordCount
    bool Eof() const;
    bool Bof() const;
    void First();
    void Next();
    void Prior();
    void Last();
    bool IsEmpty() const { return RecordCount() == 0; }

    // Row changes. Insert starts a new record (placed before the current one); Post
    // stores it and calls AfterPost; Cancel drops it.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    Event AfterPost;
    Event AfterDelete;

    void DisableControls() { ++controlsDisabled_; }
    void EnableControls() { if (controlsDisabled_ > 0) --controlsDisabled_; }
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }

    // Used by TField.
    const TVariant& CurrentValue(int fieldIndex) const;
    void SetCurrentValue(int fieldIndex, TVariant value);

protected:
    // Open hook: define the fields (SetFieldDefs) and add the records (AppendRecord).
    virtual void DoOpen() = 0;
    virtual void DoClose() {}
    // Called by Post before the record is stored; may raise to refuse it.
    virtual void DoPostInsert(const std::vector<TVariant>& record) {}
    virtual void DoPostEdit(int recordIndex, const std::vector<TVariant>& record) {}
    virtual void DoDelete(int recordIndex) {}

    void SetFieldDefs(const std::vector<TFieldDef>& defs);
    void AppendRecord(std::vector<TVariant> record);
    void ClearRecords();
    const std::vector<TFieldDef>& FieldDefs() const { return defs_; }

private:
    std::string name_;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<TFieldDef> defs_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<std::vector<TVariant>> records_;
    std::vector<TVariant> editBuffer_;
    int current_ = -1;       // index into records_, -1 when empty
    int insertAt_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    int controlsDisabled_ = 0;
};
