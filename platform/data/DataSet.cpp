/*
 * Runs a cursor over packed records held in memory, with an optional forward-only mode. Open calls
 * the subclass's DoOpen and resets the cursor; in forward-only mode it also reads the first row
 * through DoFetchRow. The navigation methods first post or cancel a pending change through
 * CheckBrowseMode, then move current_ and the bof_/eof_ flags. A change starts in StartChange,
 * which fills editBuffer_ and assigned_; Post calls a Do... hook, stores the values and swaps
 * buffers with decoded_, the unpacked copy of the current record named by decodedAt_. When posted
 * inserts are not kept, the last new record stays unpacked (postedUnstored_, forgettable_) until
 * StorePostedInsert packs it or the next Insert or Append forgets it.
 */
#include "data/DataSet.h"

#include <algorithm>

#include "data/Errors.h"
#include "data/PackedRecord.h"
#include "data/TextScan.h"

namespace {

// The first character must be an ASCII letter or "_", and later characters may also be digits:
// "_a1" passes, "1a" fails on its first character, and "a-b" fails in all_of.
bool IsValidIdentifier(const std::string& name) {
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (name.empty() || !isLetter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return isLetter(c) || (c >= '0' && c <= '9'); });
}

// Shared NULL that CurrentValue returns by reference, so the reference stays valid after the call
// returns.
const TVariant kNull;

}  // namespace

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

void TDataSet::SetName(const std::string& name) {
    // An empty name is accepted and clears the name.
    if (!name.empty() && !IsValidIdentifier(name))
        throw EDatabaseError("\"" + name + "\" is not a valid component name");
    name_ = name;
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError("Operation cannot be performed on an inactive dataset");
}

void TDataSet::Open() {
    if (Active()) return;
    try {
        DoOpen();
    } catch (...) {
        // state_ is still dsInactive here, so dropping the fields and records DoOpen added leaves
        // the dataset closed and empty.
        SetFieldDefs({});
        throw;
    }
    state_ = TDataSetState::dsBrowse;
    ResetCursor();
    if (!uniDirectional_) return;
    try {
        // state_ is already dsBrowse, so Close really closes if the first fetch raises.
        FetchFirstRow();
    } catch (...) {
        Close();
        throw;
    }
}

void TDataSet::SetUniDirectional(bool on) {
    if (Active()) throw EDatabaseError("Cannot change the reading direction of an open dataset");
    uniDirectional_ = on;
}

void TDataSet::CheckBiDirectional() const {
    if (uniDirectional_) throw EDatabaseError("Operation not allowed on a unidirectional dataset");
}

void TDataSet::Close() {
    if (!Active()) return;
    // A pending change is dropped, not posted.
    Cancel();
    DoClose();
    state_ = TDataSetState::dsInactive;
    SetFieldDefs({});
}

void TDataSet::Refresh() {
    if (!Active()) {
        Open();
        return;
    }
    CheckBrowseMode();
    // Saved before Close, because closing resets the cursor. Example: with RecNo 5 and 3 records
    // after reopening, SetRecNo clamps to 3.
    int recNo = RecNo();
    Close();
    Open();
    // a forward-only dataset starts again from its first row
    if (recNo > 0 && !IsEmpty() && !IsUniDirectional()) SetRecNo(recNo);
}

TField& TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EListError("Field index (" + std::to_string(index) + ") out of bounds");
    return *fields_[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(const std::string& name) const {
    // The field after the last one found is tried first, wrapping past the end: with 5 fields and
    // lastFound_ 4, index 0 is tried. firstOfName_ lets only the first field of a duplicated name
    // match, just as the map lookup would.
    size_t next = static_cast<size_t>(lastFound_ + 1);
    if (next >= fields_.size()) next = 0;
    // names are mostly spelt as the fields spell them, so their bytes are compared first
    if (next < fields_.size() && firstOfName_[next] &&
        (defs_[next].name == name || textscan::EqualsIgnoreCase(defs_[next].name, name))) {
        lastFound_ = static_cast<int>(next);
        return fields_[next].get();
    }
    auto it = fieldIndex_.find(name);
    if (it == fieldIndex_.end()) return nullptr;
    lastFound_ = it->second;
    return fields_[static_cast<size_t>(it->second)].get();
}

TField& TDataSet::FieldByName(const std::string& name) const {
    TField* field = FindField(name);
    if (!field) throw EDatabaseError("Field not found: " + name);
    return *field;
}

// ---- cursor ----

int TDataSet::RecordCount() const {
    // Example: 4 packed records plus an unstored posted insert give 5.
    return uniDirectional_ ? rowsRead_ : static_cast<int>(records_.Count()) + (postedUnstored_ ? 1 : 0);
}

// An empty dataset has current_ -1, so RecNo is 0.
int TDataSet::RecNo() const { return uniDirectional_ ? rowsRead_ : current_ + 1; }

void TDataSet::ResetCursor() {
    forgettable_ = -1;
    rowsRead_ = 0;
    // bof_ is always set, while eof_ is set only when there are no records.
    current_ = records_.IsEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = records_.IsEmpty();
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBiDirectional();
    CheckBrowseMode();
    // Moving keeps a posted insert, so it is packed here and the clamp counts it among the stored
    // records.
    StorePostedInsert();
    forgettable_ = -1;
    if (records_.IsEmpty()) return;
    // With 3 records, recNo 0 gives index 0 and recNo 9 gives index 2.
    current_ = std::clamp(recNo, 1, RecordCount()) - 1;
    bof_ = eof_ = false;
}

bool TDataSet::Eof() const { return eof_; }
bool TDataSet::Bof() const { return bof_; }

void TDataSet::First() {
    CheckActive();
    // No-op while the first row (or none) has been read; past it, CheckBiDirectional raises.
    if (uniDirectional_ && rowsRead_ <= 1) return;
    CheckBiDirectional();
    CheckBrowseMode();
    StorePostedInsert();
    ResetCursor();
}

void TDataSet::Last() {
    CheckActive();
    CheckBiDirectional();
    CheckBrowseMode();
    StorePostedInsert();
    forgettable_ = -1;
    // On an empty dataset this gives current_ -1 with both bof_ and eof_ set.
    current_ = RecordCount() - 1;
    bof_ = records_.IsEmpty();
    eof_ = true;
}

void TDataSet::Next() {
    CheckActive();
    // Forward-only Next skips CheckBrowseMode, because changes are already refused by
    // CheckBiDirectional.
    if (uniDirectional_) return FetchNextRow();
    CheckBrowseMode();
    StorePostedInsert();
    forgettable_ = -1;
    // At the last record only eof_ is set; current_ stays where it is.
    if (current_ + 1 < RecordCount()) {
        ++current_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void TDataSet::Prior() {
    CheckActive();
    CheckBiDirectional();
    CheckBrowseMode();
    StorePostedInsert();
    forgettable_ = -1;
    if (current_ > 0) {
        --current_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

// ---- changes ----

void TDataSet::SetKeepsPostedInserts(bool keep) {
    // Turning keeping on packs an unstored posted insert, so the next insert can no longer forget
    // it.
    if (keep) {
        StorePostedInsert();
        forgettable_ = -1;
    }
    keepsPostedInserts_ = keep;
}

void TDataSet::StorePostedInsert() const {
    if (!postedUnstored_) return;
    // Packs decoded_ at the posted index. decodedAt_ already names that index, so the cached
    // values stay valid.
    records_.Insert(static_cast<size_t>(forgettable_), decoded_);
    postedUnstored_ = false;
}

void TDataSet::ForgetPostedInsert() {
    // Removes the last posted new record: it is only unflagged when still unpacked, and erased
    // otherwise.
    if (forgettable_ < 0) return;
    if (postedUnstored_)
        postedUnstored_ = false;
    else
        records_.Erase(static_cast<size_t>(forgettable_));
    decodedAt_ = -1;
    // Example: forgettable_ 2 and current_ 3 give current_ 2. If the cursor was on that record and
    // it was the last one, current_ reaches RecordCount and steps back too.
    if (current_ > forgettable_ || current_ >= RecordCount()) --current_;
    forgettable_ = -1;
    // Emptied: ResetCursor sets current_ to -1.
    if (records_.IsEmpty()) ResetCursor();
}

void TDataSet::StartChange(TDataSetState state, int insertAt) {
    StorePostedInsert();
    forgettable_ = -1;
    // The buffer keeps its values' space from one change to the next.
    if (state == TDataSetState::dsEdit)
        editBuffer_ = CurrentRecord();
    else
        editBuffer_.resize(fields_.size());
    insertAt_ = insertAt;
    // No field starts assigned; CheckBrowseMode relies on this to choose between Post and Cancel.
    assigned_.assign(fields_.size(), false);
    state_ = state;
}

// ---- forward-only ----

void TDataSet::FetchFirstRow() {
    // The first row goes straight into decoded_. With no row, rowsRead_ stays 0 and eof_ keeps the
    // value ResetCursor gave it.
    if (!DoFetchRow(decoded_)) return;
    rowsRead_ = 1;
    current_ = 0;
    eof_ = false;
}

// The row passed goes: its buffers take the next one after that.
void TDataSet::FetchNextRow() {
    if (eof_) return;
    // Fetching into fetched_ leaves decoded_ as the current row when the fetch raises or ends; the
    // swap then hands the old row's buffers to the next fetch.
    if (!DoFetchRow(fetched_)) {
        eof_ = true;
        return;
    }
    decoded_.swap(fetched_);
    ++rowsRead_;
    bof_ = false;
}

void TDataSet::Insert() {
    CheckActive();
    CheckBiDirectional();
    CheckBrowseMode();
    // When posted inserts are not kept, this forgets the previous new record, including one
    // CheckBrowseMode has just posted.
    ForgetPostedInsert();
    // On an empty dataset current_ is -1, so the record is inserted at 0.
    StartChange(TDataSetState::dsInsert, std::max(current_, 0));
}

void TDataSet::Append() {
    CheckActive();
    CheckBiDirectional();
    CheckBrowseMode();
    ForgetPostedInsert();
    StartChange(TDataSetState::dsInsert, RecordCount());
}

void TDataSet::Edit() {
    CheckActive();
    CheckBiDirectional();
    // Already in a change: nothing to start.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    StorePostedInsert();
    // An edit of an empty dataset becomes an append.
    if (records_.IsEmpty()) {
        Append();
        return;
    }
    StartChange(TDataSetState::dsEdit, -1);
}

void TDataSet::Post() {
    if (state_ == TDataSetState::dsInsert) {
        // Unassigned slots may still hold values from an earlier change, so they are set to NULL
        // before storing.
        for (size_t i = 0; i < editBuffer_.size(); ++i)
            if (!assigned_[i]) editBuffer_[i] = TVariant();
        if (!keepsPostedInserts_ && DoTakePostedInsert(editBuffer_)) return EndTakenInsert();
        DoPostInsert(editBuffer_);
        // Example: insertAt_ 7 with 5 records places the record at 5.
        current_ = std::min(insertAt_, RecordCount());
        // A record the next insert forgets is packed only when something else needs it
        // stored: a copy's destination then never packs its rows.
        if (keepsPostedInserts_)
            records_.Insert(static_cast<size_t>(current_), editBuffer_);
        else
            postedUnstored_ = true;
        if (!keepsPostedInserts_) forgettable_ = current_;
    } else if (state_ == TDataSetState::dsEdit) {
        // The hook runs before Replace, so a raising hook leaves the stored record and the edit
        // state unchanged.
        DoPostEdit(current_, editBuffer_);
        records_.Replace(static_cast<size_t>(current_), editBuffer_);
    } else {
        throw EDatabaseError("Dataset not in edit or insert mode");
    }
    // The posted values are the current record's: no need to decode them again. The
    // values decoded before lend their buffers to the next change.
    decoded_.swap(editBuffer_);
    decodedAt_ = current_;
    state_ = TDataSetState::dsBrowse;
    bof_ = eof_ = false;
    if (AfterPost) AfterPost(*this);
}

// Where Post followed by forgetting the record leaves the cursor; the records are as they
// were, and so are the values decoded of the current one.
void TDataSet::EndTakenInsert() {
    state_ = TDataSetState::dsBrowse;
    // Example: insertAt_ 3 with 3 records leaves the cursor at index 2.
    current_ = std::min(insertAt_, RecordCount() - 1);
    if (records_.IsEmpty())
        ResetCursor();
    else
        bof_ = eof_ = false;
    if (AfterPost) AfterPost(*this);
}

void TDataSet::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    // Clearing the buffer means the next change does not reuse its value buffers.
    editBuffer_.clear();
    state_ = TDataSetState::dsBrowse;
}

void TDataSet::CheckBrowseMode() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    // Post may raise, leaving the change pending.
    if (std::find(assigned_.begin(), assigned_.end(), true) != assigned_.end())
        Post();
    else
        Cancel();
}

void TDataSet::Delete() {
    CheckActive();
    CheckBiDirectional();
    // Deleting a record not yet posted only drops it; an edit is dropped with its record.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    // Packing first makes current_ an index into records_ for the Erase.
    StorePostedInsert();
    forgettable_ = -1;
    Cancel();
    if (records_.IsEmpty()) throw EDatabaseError("Cannot delete from an empty dataset");
    // The hook runs before Erase, so a raising hook keeps the record.
    DoDelete(current_);
    records_.Erase(static_cast<size_t>(current_));
    // Indices shift after an erase, so the cached decoded values no longer name a record.
    decodedAt_ = -1;
    // Deleting the last record leaves the cursor at the end, so that a loop deleting
    // while it walks the records stops there.
    if (current_ >= RecordCount()) {
        current_ = RecordCount() - 1;
        eof_ = true;
    }
    bof_ = records_.IsEmpty();
    if (AfterDelete) AfterDelete(*this);
}

// ---- values ----

const TVariant& TDataSet::CurrentValue(int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= FieldCount())
        throw EListError("Field index (" + std::to_string(fieldIndex) + ") out of bounds");
    // A stale slot of an unassigned field reads as NULL.
    if (state_ == TDataSetState::dsInsert && !assigned_[static_cast<size_t>(fieldIndex)]) return kNull;
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        return editBuffer_[static_cast<size_t>(fieldIndex)];
    // An empty cursor reads NULL instead of indexing records_.
    if (current_ < 0) return kNull;
    return CurrentRecord()[static_cast<size_t>(fieldIndex)];
}

void TDataSet::ReadRecord(int index, std::vector<TVariant>& values) const {
    CheckBiDirectional();
    if (index < 0 || index >= RecordCount())
        throw EListError("Record index (" + std::to_string(index) + ") out of bounds");
    // Packing the unstored insert makes index follow RecNo order. The caller's vector is filled,
    // and decoded_ is left as it is.
    StorePostedInsert();
    packedrecord::Unpack(records_[static_cast<size_t>(index)], values);
}

const std::vector<TVariant>& TDataSet::CurrentRecord() const {
    // Forward-only rows are never packed. Otherwise the record is unpacked only when decodedAt_
    // names another record.
    if (uniDirectional_) return decoded_;
    if (decodedAt_ != current_) {
        packedrecord::Unpack(records_[static_cast<size_t>(current_)], decoded_);
        decodedAt_ = current_;
    }
    return decoded_;
}

TVariant& TDataSet::EditSlot(int fieldIndex) {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    if (fieldIndex < 0 || fieldIndex >= FieldCount())
        throw EListError("Field index (" + std::to_string(fieldIndex) + ") out of bounds");
    return editBuffer_[static_cast<size_t>(fieldIndex)];
}

void TDataSet::SetCurrentValue(int fieldIndex, TVariant&& value) {
    // EditSlot raises before the field is marked assigned.
    EditSlot(fieldIndex) = std::move(value);
    assigned_[static_cast<size_t>(fieldIndex)] = true;
}

void TDataSet::AssignCurrentValue(int fieldIndex, const TVariant& value) {
    EditSlot(fieldIndex) = value;
    assigned_[static_cast<size_t>(fieldIndex)] = true;
}

// ---- for subclasses ----

void TDataSet::SetFieldDefs(const std::vector<TFieldDef>& defs) {
    // Cancel and ClearRecords run before the fields go, because the records and the change belong
    // to the old fields.
    Cancel();
    ClearRecords();
    fields_.clear();
    fieldIndex_.clear();
    firstOfName_.clear();
    lastFound_ = -1;
    defs_ = defs;
    fields_.reserve(defs_.size());
    for (size_t i = 0; i < defs_.size(); ++i) {
        fields_.push_back(std::make_unique<TField>(*this, static_cast<int>(i), defs_[i]));
        // emplace returns true only for the first field of a name, in any letter case: fields "ID"
        // and "id" get true and false.
        firstOfName_.push_back(fieldIndex_.emplace(defs_[i].name, static_cast<int>(i)).second);
    }
}

void TDataSet::CheckRecordWidth(size_t valueCount) const {
    if (valueCount != fields_.size())
        throw EDatabaseError("A record of " + std::to_string(valueCount) + " values for a dataset of " +
                             std::to_string(fields_.size()) + " fields");
}

void TDataSet::AppendRecord(const std::vector<TVariant>& record) {
    CheckRecordWidth(record.size());
    StorePostedInsert();
    records_.Append(record);
    // Only the first record moves the cursor, onto index 0; later appends leave it.
    if (current_ < 0) ResetCursor();
}

void TDataSet::ClearRecords() {
    Cancel();
    // An unstored posted insert is dropped without being packed.
    postedUnstored_ = false;
    records_.Clear();
    decodedAt_ = -1;
    ResetCursor();
}

TRecords TDataSet::TakeRecords() {
    Cancel();
    // Packing first makes the taken records include a posted insert.
    StorePostedInsert();
    TRecords records = std::move(records_);
    // Clear leaves the moved-from records_ in a known empty state.
    records_.Clear();
    decodedAt_ = -1;
    ResetCursor();
    return records;
}

void TDataSet::AdoptRecords(TRecords records) {
    // Every width is checked before anything changes, so a bad record leaves the dataset as it
    // was.
    for (size_t i = 0; i < records.Count(); ++i) CheckRecordWidth(packedrecord::ValueCount(records[i]));
    Cancel();
    postedUnstored_ = false;
    records_ = std::move(records);
    decodedAt_ = -1;
    ResetCursor();
}
