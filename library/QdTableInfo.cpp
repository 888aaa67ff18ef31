/*
 * Implements the behaviour of the table model's items. Most Assign methods copy field by field
 * from a source of the same class and pass any other class to the base TCollectionItem::Assign.
 * The name setters derive aliases with MakeAlias, and lookups scan the imported keys and the
 * columns. A TQdTableInfo takes its collection, that collection's connection description and a
 * query on it at construction; setting its table name or SQL then reaches that query. Owned
 * objects are swapped through Replace, so accessors can always dereference them.
 */
#include "QdTableInfo.h"

#include "QdQuery.h"
#include "QdStringUtils.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/TextScan.h"

namespace {

using textscan::LowerAscii;
using textscan::Trimmed;

// The replacement, or a new empty object in place of none, so that an owned property
// is never null.
template <typename T>
void Replace(std::unique_ptr<T>& owned, std::unique_ptr<T> value) {
    // A null value yields a fresh default-constructed T, so the accessors that return *owned stay
    // valid after any setter call.
    owned = value ? std::move(value) : std::make_unique<T>();
}

// Null when the item was made outside a TQdTableInfos; the table constructor then builds no query.
TQdDbConnectionInfo* DbInfoOf(const TQdTableInfos* tables) { return tables ? tables->DbInfo() : nullptr; }

}  // namespace

// ---- TQdFieldInfo, TQdIndexInfo, TQdTriggerInfo

void TQdFieldInfo::Assign(const TCollectionItem* source) {
    if (!source) return;
    const auto* field = dynamic_cast<const TQdFieldInfo*>(source);
    // Null was already excluded above, so only a non-null source of another class reaches the base
    // Assign.
    if (!field) return TCollectionItem::Assign(source);
    AllowNull = field->AllowNull;
    ControlType = field->ControlType;
    CSharpName = field->CSharpName;
    DataType = field->DataType;
    FieldDbType = field->FieldDbType;
    FieldName = field->FieldName;
    FieldType = field->FieldType;
    IsIdentity = field->IsIdentity;
    IsPrimaryKey = field->IsPrimaryKey;
    IsReference = field->IsReference;
    Length = field->Length;
    Precision = field->Precision;
    Scale = field->Scale;
    Reserved = field->Reserved;
    Visible = field->Visible;
}

void TQdIndexInfo::Assign(const TCollectionItem* source) {
    if (!source) return;
    const auto* index = dynamic_cast<const TQdIndexInfo*>(source);
    if (!index) return TCollectionItem::Assign(source);
    INDEX_Name = index->INDEX_Name;
    Column_Name = index->Column_Name;
    ASC_OR_DESC = index->ASC_OR_DESC;
}

void TQdTriggerInfo::Assign(const TCollectionItem* source) {
    if (!source) return;
    const auto* trigger = dynamic_cast<const TQdTriggerInfo*>(source);
    if (!trigger) return TCollectionItem::Assign(source);
    Owner = trigger->Owner;
    Name = trigger->Name;
    Event = trigger->Event;
    Body = trigger->Body;
    Status = trigger->Status;
}

// ---- TQdImportedKeyInfo

TQdImportedKeyInfo::TQdImportedKeyInfo(TCollection* collection)
    : TCollectionItem(collection), selectFields_(std::make_unique<TStringList>()) {}

void TQdImportedKeyInfo::SetTablename(const std::string& value) {
    // An unchanged name returns early, so a TableAlias set directly survives setting the same name
    // again.
    if (value == tablename_) return;
    tablename_ = value;
    TableAlias = MakeAlias(value);
}

void TQdImportedKeyInfo::SetForeignTableName(const std::string& value) {
    if (value == foreignTableName_) return;
    foreignTableName_ = value;
    ForeignTableAlias = MakeAlias(value);
}

void TQdImportedKeyInfo::SetSelectFields(std::unique_ptr<TStringList> value) {
    Replace(selectFields_, std::move(value));
}

void TQdImportedKeyInfo::Assign(const TCollectionItem* source) {
    if (!source) return;
    const auto* key = dynamic_cast<const TQdImportedKeyInfo*>(source);
    if (!key) return TCollectionItem::Assign(source);
    ColumnName = key->ColumnName;
    ConstraintName = key->ConstraintName;
    ForeignColumnName = key->ForeignColumnName;
    ForeignFirstTextField = key->ForeignFirstTextField;
    ForeignSchema = key->ForeignSchema;
    *selectFields_ = *key->selectFields_;
    // The private names are copied directly rather than through the setters, so the aliases copied
    // beside them stay as the source had them.
    tablename_ = key->tablename_;
    TableAlias = key->TableAlias;
    ForeignTableAlias = key->ForeignTableAlias;
    foreignTableName_ = key->foreignTableName_;
}

std::string TQdImportedKeyInfo::SelectFieldsComboName(int index) const {
    // No separator is inserted: foreign table "Orders" and select field "Name" give "OrdersName".
    return foreignTableName_ + (*selectFields_)[index];
}

bool TQdImportedKeyInfos::HasReference(const std::string& columnName) const {
    // Both sides go through LowerAscii, so "CustID" matches "custid"; a key whose foreign table
    // equals its own table, compared the same way, is a self-reference and does not count.
    const std::string column = LowerAscii(columnName);
    for (int i = 0; i < Count(); ++i) {
        const TQdImportedKeyInfo& key = Items(i);
        if (LowerAscii(key.ColumnName) == column && LowerAscii(key.ForeignTableName()) != LowerAscii(key.Tablename()))
            return true;
    }
    return false;
}

int TQdImportedKeyInfos::IndexOfColumn(const std::string& columnName) const {
    // Quotes of any of the three quoting styles are stripped before the exact comparison, so
    // "[CustID]" finds a key on CustID but "custid" does not.
    const std::string column = RemoveChars(columnName, {'[', ']', '"', '`'});
    for (int i = 0; i < Count(); ++i) {
        const TQdImportedKeyInfo& key = Items(i);
        // Unlike HasReference, the self-reference test here is case-sensitive too.
        if (key.ColumnName == column && key.ForeignTableName() != key.Tablename()) return i;
    }
    return -1;
}

// ---- TQdTableButton

TQdTableButton::TQdTableButton(TCollection* collection)
    : TCollectionItem(collection), image_(std::make_unique<TBitmap>()) {}

void TQdTableButton::SetImage(std::unique_ptr<TBitmap> value) { Replace(image_, std::move(value)); }

void TQdTableButton::Assign(const TCollectionItem* source) {
    // No separate null check is needed: dynamic_cast of a null pointer gives null, and any
    // non-button source returns without effect instead of raising.
    const auto* button = dynamic_cast<const TQdTableButton*>(source);
    if (!button) return;
    Caption = button->Caption;
    FunctionScript = button->FunctionScript;
    *image_ = *button->image_;
}

// ---- TQdTableInfo

TQdTableInfo::TQdTableInfo(TCollection* collection)
    : TCollectionItem(collection),
      tableInfos_(dynamic_cast<TQdTableInfos*>(collection)),
      dbInfo_(DbInfoOf(tableInfos_)),
      allFields_(this),
      fields_(this),
      identities_(this),
      primaryKeys_(this),
      indexes_(this),
      importedKeys_(this),
      triggers_(this),
      query_(dbInfo_ ? std::make_unique<TQdQuery>(*dbInfo_) : nullptr),
      customButtons_(std::make_unique<TQdTableButtons>(this)),
      children_(std::make_unique<TQdTableInfos>(nullptr, dbInfo_)),
      image_(std::make_unique<TBitmap>()),
      relatedProcedures_(std::make_unique<TStringList>()) {
    // query_ needs dbInfo_, which needs tableInfos_; their declaration order in the header makes
    // the initialiser list run in that order. The back-link is set here, after every member
    // exists, and is skipped when no query was made.
    if (query_) query_->SetTableInfo(this);
}

// Defaulted here, where TQdQuery is a complete type, so the unique_ptr<TQdQuery> member can be
// destroyed; the header only forward-declares it.
TQdTableInfo::~TQdTableInfo() = default;

void TQdTableInfo::SetTablename(const std::string& value) {
    // Unlike the key item's setter there is no early return for an unchanged name, so the alias is
    // re-derived and the dataset renamed every time.
    tablename_ = value;
    TableAlias = MakeAlias(value);
    NameQueryDataset();
}

void TQdTableInfo::NameQueryDataset() {
    // Without a query or a dataset there is nothing to label.
    TDataSet* dataset = query_ ? query_->GetDataset() : nullptr;
    if (!dataset) return;
    // The component name only labels the dataset. A table such as "_1x" gives "1xData",
    // which is no identifier; such a table must still load, so its dataset goes unnamed
    // rather than keeping the name of a table it no longer shows.
    try {
        dataset->SetName(ToValidIdentifier(tablename_) + "Data");
    } catch (const EDatabaseError&) {
        dataset->SetName("");
    }
}

void TQdTableInfo::SetSQL(const std::string& value) {
    // An unchanged text returns early and leaves the query's SQL untouched.
    if (value == sql_) return;
    sql_ = value;
    // The text reaches the query's SQL list only when a query exists; otherwise only sql_ changes.
    if (TStringList* text = query_ ? query_->SQL() : nullptr) SetStatementText(*text, value);
}

std::vector<std::string> TQdTableInfo::DroppedColumnLines() const {
    std::vector<std::string> lines;
    // A column "Photo" with Reason "unknown type" in table "Emp" gives: Column "Photo" of table
    // "Emp" was left out, it could not be described: unknown type.
    for (const TQdDroppedColumn& column : DroppedColumns)
        lines.push_back("Column \"" + column.FieldName + "\" of table \"" + tablename_ +
                        "\" was left out, it could not be described: " + column.Reason);
    return lines;
}

TQdFieldInfo* TQdTableInfo::FieldInfoByName(const std::string& name) const {
    // Scans AllFields rather than Fields, so key columns are found too; the first match in
    // collection order wins.
    const std::string wanted = LowerAscii(name);
    for (int i = 0; i < allFields_.Count(); ++i)
        if (LowerAscii(allFields_[i].FieldName) == wanted) return &allFields_[i];
    return nullptr;
}

bool TQdTableInfo::HasDetails() const {
    // Trimmed makes a value of only blanks count as missing; all three must be present.
    return !Trimmed(ChildTable).empty() && !Trimmed(ChildTableColumn).empty() && !Trimmed(ChildParentColumn).empty();
}

void TQdTableInfo::SetCustomButtons(std::unique_ptr<TQdTableButtons> value) {
    // Written out rather than through Replace because the fallback needs this item as its owner,
    // which Replace's make_unique<T>() cannot pass.
    customButtons_ = value ? std::move(value) : std::make_unique<TQdTableButtons>(this);
}

void TQdTableInfo::SetChildren(std::unique_ptr<TQdTableInfos> value) {
    // The fallback keeps this table's connection description and no owner, matching the collection
    // made in the constructor.
    children_ = value ? std::move(value) : std::make_unique<TQdTableInfos>(nullptr, dbInfo_);
}

void TQdTableInfo::SetImage(std::unique_ptr<TBitmap> value) { Replace(image_, std::move(value)); }

void TQdTableInfo::SetRelatedProcedures(std::unique_ptr<TStringList> value) {
    Replace(relatedProcedures_, std::move(value));
}

void TQdTableInfo::Assign(const TCollectionItem* source) {
    if (!source) return;
    const auto* table = dynamic_cast<const TQdTableInfo*>(source);
    if (!table) return TCollectionItem::Assign(source);
    // Self-assignment returns early, before any member is copied onto itself.
    if (table == this) return;
    // Collections copy through their own Assign and owned objects by value through their pointers,
    // so this table keeps its own instances apart from the source's.
    allFields_.Assign(table->allFields_);
    indexes_.Assign(table->indexes_);
    primaryKeys_.Assign(table->primaryKeys_);
    fields_.Assign(table->fields_);
    identities_.Assign(table->identities_);
    PrimaryKeysAssumed = table->PrimaryKeysAssumed;
    DroppedColumns = table->DroppedColumns;
    TableAlias = table->TableAlias;
    // Written to tablename_ directly: SetTablename would derive a new alias and rename this
    // table's dataset.
    tablename_ = table->tablename_;
    Name = table->Name;
    Category = table->Category;
    ObjectType = table->ObjectType;
    Schema = table->Schema;
    importedKeys_.Assign(table->importedKeys_);
    triggers_.Assign(table->triggers_);
    TableNameAsControlName = table->TableNameAsControlName;
    ChildTable = table->ChildTable;
    ChildTableColumn = table->ChildTableColumn;
    ChildParentColumn = table->ChildParentColumn;
    // sql_ likewise bypasses SetSQL, so this table's query keeps whatever SQL text it held before.
    sql_ = table->sql_;
    FilterSQL = table->FilterSQL;
    ReportXML = table->ReportXML;
    CubeXML = table->CubeXML;
    BeforeSaveScript = table->BeforeSaveScript;
    BeforeDeleteScript = table->BeforeDeleteScript;
    AfterSaveSaveScript = table->AfterSaveSaveScript;
    AfterDeleteScript = table->AfterDeleteScript;
    AfterScrollScript = table->AfterScrollScript;
    OnLoadFormScript = table->OnLoadFormScript;
    OnFieldChangeScript = table->OnFieldChangeScript;
    FunctionScript = table->FunctionScript;
    CustomForm = table->CustomForm;
    SQLForDisplay = table->SQLForDisplay;
    customButtons_->Assign(*table->customButtons_);
    // Copied into the existing collection, which therefore keeps this table's connection
    // description.
    children_->Assign(*table->children_);
    *relatedProcedures_ = *table->relatedProcedures_;
    *image_ = *table->image_;
    Chart = table->Chart;
    AiScanContext = table->AiScanContext;
    TextFields = table->TextFields;
    DetailFields = table->DetailFields;
    RowColorCondition = table->RowColorCondition;
    RowColor = table->RowColor;
}

// ---- TQdTableInfos

TQdTableInfos::TQdTableInfos(void* owner, TQdDbConnectionInfo* dbInfo) : TOwnedCollection(owner), dbInfo_(dbInfo) {}
