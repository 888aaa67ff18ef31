#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QdDatabaseTypes.h"
#include "data/Collection.h"
#include "data/FieldType.h"
#include "data/StringList.h"

class TQdDbConnectionInfo;
class TQdQuery;

// The table model: tables as the program learned them from a server, a tree of owning
// collections. TQdTableInfos::AddTable fills it; it reads catalogues, so it is built
// with the catalogue readers above this model (transfer/QdTableInfoBuilder.cpp). The SQL
// generator, the importer, the cloner and the main window read it.
//
// Plain stored properties are public members. Properties whose setting has effects, and
// the owned objects, are reached through accessors. Names of tables, columns and keys
// are compared as each operation says: FieldInfoByName and HasReference ignore ASCII
// letter case, IndexOfColumn and the derived names compare exactly.

enum TQdObjectType { otDataEntry, otReport, otFunction, otCustomForm, otDashboard };
enum TQdOrderType { ortAscending, ortDescending };
// ctUnknown: never classified; ctCheckBox is never produced by the builder.
enum TQdControlType { ctUnknown, ctTextBox, ctComboBox, ctDateTimePicker, ctCheckBox, ctNumeric, ctBlobEdit };

// A carried image: the bytes of its picture. The library stores and copies it only.
struct TBitmap {
    std::string Data;
};

// One column.
class TQdFieldInfo : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;

    bool AllowNull = false;
    TQdControlType ControlType = ctUnknown;
    std::string CSharpName;  // the column name as an identifier, distinct from the table name
    std::string CSharpType;
    TFieldType DataType = ftUnknown;
    TQdDatabaseType FieldDbType = dtMsSql;  // the kind the column was read from
    std::string FieldName;
    std::string FieldType;  // the server's type name, lower-cased
    bool IsIdentity = false;
    bool IsPrimaryKey = false;
    bool IsReference = false;  // the local column of a foreign key to another table
    int32_t Length = 0;        // in characters, as the builder derived it
    int32_t Precision = 0;
    int32_t Scale = 0;  // digits after the decimal point of an exact number
    std::string Reserved;
    bool Visible = false;
    int32_t DisplayWidth = 0;

    // Copies every property but CSharpType and DisplayWidth; a null source changes
    // nothing, another class raises EAssignError.
    void Assign(const TCollectionItem* source) override;
    std::string DisplayName() const override { return FieldName; }

    std::string GetQuotedFieldName(TQdDatabaseType kind) const;
};

class TQdFieldInfos : public TOwnedCollection<TQdFieldInfo> {
public:
    using TOwnedCollection::TOwnedCollection;
};

// One column of an index.
class TQdIndexInfo : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;

    std::string INDEX_Name;
    std::string Column_Name;
    std::string ASC_OR_DESC;  // the sort direction as the reader gave it

    void Assign(const TCollectionItem* source) override;
    std::string DisplayName() const override { return INDEX_Name; }
};

class TQdIndexInfos : public TOwnedCollection<TQdIndexInfo> {
public:
    using TOwnedCollection::TOwnedCollection;
};

class TQdTriggerInfo : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;

    std::string Owner;
    std::string Name;
    std::string Event;
    std::string Body;
    std::string Status;

    void Assign(const TCollectionItem* source) override;
};

class TQdTriggerInfos : public TOwnedCollection<TQdTriggerInfo> {
public:
    using TOwnedCollection::TOwnedCollection;
};

// One column pair of a foreign key, with the display column of the referenced table.
class TQdImportedKeyInfo : public TCollectionItem {
public:
    explicit TQdImportedKeyInfo(TCollection* collection);

    std::string ConstraintName;
    std::string ColumnName;
    std::string ForeignSchema;
    std::string ForeignColumnName;
    std::string ForeignFirstTextField;  // the chosen display column of the referenced table
    std::string TableAlias;
    std::string ForeignTableAlias;
    std::string RefObjectName;

    // The table that holds the key. Setting a different name also sets TableAlias.
    const std::string& Tablename() const { return tablename_; }
    void SetTablename(const std::string& value);
    // The referenced table. Setting a different name also sets ForeignTableAlias.
    const std::string& ForeignTableName() const { return foreignTableName_; }
    void SetForeignTableName(const std::string& value);

    // The display column(s) of the referenced table. Never null: a null replacement
    // leaves an empty list.
    TStringList& SelectFields() { return *selectFields_; }
    const TStringList& SelectFields() const { return *selectFields_; }
    void SetSelectFields(std::unique_ptr<TStringList> value);

    // Copies every property but RefObjectName, the table names without deriving aliases
    // again; a null source changes nothing, another class raises EAssignError.
    void Assign(const TCollectionItem* source) override;
    std::string DisplayName() const override { return ColumnName; }

    std::string GetQuotedColumnName(TQdDatabaseType kind) const;
    std::string GetQuotedForeignColumnName(TQdDatabaseType kind) const;
    // ForeignTableName followed directly by SelectFields[index]; EListError outside it.
    std::string SelectFieldsComboName(int index) const;

private:
    std::string tablename_;
    std::string foreignTableName_;
    std::unique_ptr<TStringList> selectFields_;
};

class TQdImportedKeyInfos : public TOwnedCollection<TQdImportedKeyInfo> {
public:
    using TOwnedCollection::TOwnedCollection;

    // Whether some key leaves `columnName` for another table; names compared without
    // regard to ASCII letter case.
    bool HasReference(const std::string& columnName) const;
    // The first key of `columnName` (its identifier quotes stripped) that leaves for
    // another table, compared exactly; -1 when there is none.
    int IndexOfColumn(const std::string& columnName) const;
};

// A carried custom button; no table is given buttons by this system.
class TQdTableButton : public TCollectionItem {
public:
    explicit TQdTableButton(TCollection* collection);

    std::string FunctionScript;
    std::string Caption;

    // Never null: a null replacement leaves an empty image.
    TBitmap& Image() { return *image_; }
    const TBitmap& Image() const { return *image_; }
    void SetImage(std::unique_ptr<TBitmap> value);

    // Copies from another TQdTableButton; any other source, null included, is ignored.
    void Assign(const TCollectionItem* source) override;

private:
    std::unique_ptr<TBitmap> image_;
};

class TQdTableButtons : public TOwnedCollection<TQdTableButton> {
public:
    using TOwnedCollection::TOwnedCollection;
};

class TQdTableInfos;

// A column of a table that could not be described, and why.
struct TQdDroppedColumn {
    std::string FieldName;
    std::string Reason;
};

// One table. Made only by TQdTableInfos::Add (so by AddTable), which binds it to the
// collection's connection description: it owns a query on that description. Made in a
// collection bound to none, it has no query.
class TQdTableInfo : public TCollectionItem {
public:
    explicit TQdTableInfo(TCollection* collection);
    ~TQdTableInfo() override;

    // Stores the name and derives TableAlias, then names the query's active dataset
    // after it ("<identifier>Data"). That name is cosmetic: a table name that cannot
    // give a valid component name leaves the dataset unnamed instead of failing.
    const std::string& Tablename() const { return tablename_; }
    void SetTablename(const std::string& value);
    // Stores a changed text and puts it into the query's SQL text.
    const std::string& SQL() const { return sql_; }
    void SetSQL(const std::string& value);

    std::string TableNameAsControlName;
    std::string Schema;
    std::string TableAlias;
    std::string FilterSQL;
    std::string Name;           // the table name as an identifier
    std::string SQLForDisplay;  // the display SELECT, posted by the web-service client

    TQdFieldInfos& AllFields() { return allFields_; }
    const TQdFieldInfos& AllFields() const { return allFields_; }
    TQdFieldInfos& Fields() { return fields_; }  // copies of the non-key columns
    const TQdFieldInfos& Fields() const { return fields_; }
    TQdFieldInfos& Identities() { return identities_; }
    const TQdFieldInfos& Identities() const { return identities_; }
    TQdFieldInfos& PrimaryKeys() { return primaryKeys_; }
    const TQdFieldInfos& PrimaryKeys() const { return primaryKeys_; }
    TQdIndexInfos& Indexes() { return indexes_; }
    const TQdIndexInfos& Indexes() const { return indexes_; }
    TQdImportedKeyInfos& ImportedKeys() { return importedKeys_; }
    const TQdImportedKeyInfos& ImportedKeys() const { return importedKeys_; }
    TQdTriggerInfos& Triggers() { return triggers_; }
    const TQdTriggerInfos& Triggers() const { return triggers_; }

    bool HasPrimaryKeys() const { return primaryKeys_.Count() > 0; }
    // The source reports no keys, so every column was taken as the key (the generated
    // key-based statements rely on one); no destination is given such a key.
    bool PrimaryKeysAssumed = false;

    // The columns left out of the description because they could not be described: a
    // copy or clone of the table lacks them, so its run must say so.
    std::vector<TQdDroppedColumn> DroppedColumns;
    // One line per dropped column, naming it, its table and why it was left out.
    std::vector<std::string> DroppedColumnLines() const;
    // The first column whose name equals `name` apart from ASCII letter case; null if none.
    TQdFieldInfo* FieldInfoByName(const std::string& name) const;
    // Whether ChildTable, ChildTableColumn and ChildParentColumn are all non-blank.
    bool HasDetails() const;
    // The words of FilterSQL after its word "where", each preceded by a space; empty
    // when it has no such word. FilterWithAlias puts "<TableAlias>." before every word
    // but "and" and "or".
    std::string Filter() const;
    std::string FilterWithAlias() const;

    // Carried presentation and scripting properties: stored and copied only.
    TQdObjectType ObjectType = otDataEntry;
    std::string ChildTable;
    std::string ChildTableColumn;
    std::string ChildParentColumn;
    std::string ReportXML;
    std::string CubeXML;
    std::string Chart;
    std::string OnLoadFormScript;
    std::string BeforeSaveScript;
    std::string AfterSaveSaveScript;
    std::string BeforeDeleteScript;
    std::string AfterDeleteScript;
    std::string AfterScrollScript;
    std::string OnFieldChangeScript;
    std::string FunctionScript;
    std::string CustomForm;
    std::string Category;
    std::string OrderByFieldName;
    TQdOrderType OrderType = ortAscending;
    bool RestPublish = false;
    std::string AiScanContext;
    std::string TextFields;
    std::string DetailFields;
    std::string RowColorCondition;
    int32_t RowColor = 0;

    // Carried owned objects. Never null: a null replacement leaves an empty one.
    TQdTableButtons& CustomButtons() { return *customButtons_; }
    const TQdTableButtons& CustomButtons() const { return *customButtons_; }
    void SetCustomButtons(std::unique_ptr<TQdTableButtons> value);
    TQdTableInfos& Children() { return *children_; }  // bound to the same description
    const TQdTableInfos& Children() const { return *children_; }
    void SetChildren(std::unique_ptr<TQdTableInfos> value);
    TBitmap& Image() { return *image_; }
    const TBitmap& Image() const { return *image_; }
    void SetImage(std::unique_ptr<TBitmap> value);
    TStringList& RelatedProcedures() { return *relatedProcedures_; }
    const TStringList& RelatedProcedures() const { return *relatedProcedures_; }
    void SetRelatedProcedures(std::unique_ptr<TStringList> value);

    // The collection that made this description, and its own query on the collection's
    // connection description (null when the collection was bound to none).
    TQdTableInfos* TableInfos() const { return tableInfos_; }
    TQdQuery* Query() const { return query_.get(); }

    // Copies the description but OrderByFieldName, OrderType, RestPublish, its query and
    // its collection. Tablename and SQL are stored directly: the alias is not derived
    // again and the query is left alone. A null source changes nothing, another class
    // raises EAssignError.
    void Assign(const TCollectionItem* source) override;
    std::string DisplayName() const override { return tablename_; }

private:
    void NameQueryDataset();

    TQdTableInfos* tableInfos_;
    TQdDbConnectionInfo* dbInfo_;
    std::string tablename_;
    std::string sql_;
    TQdFieldInfos allFields_;
    TQdFieldInfos fields_;
    TQdFieldInfos identities_;
    TQdFieldInfos primaryKeys_;
    TQdIndexInfos indexes_;
    TQdImportedKeyInfos importedKeys_;
    TQdTriggerInfos triggers_;
    std::unique_ptr<TQdQuery> query_;
    std::unique_ptr<TQdTableButtons> customButtons_;
    std::unique_ptr<TQdTableInfos> children_;
    std::unique_ptr<TBitmap> image_;
    std::unique_ptr<TStringList> relatedProcedures_;
};

// The tables of one connection; it also builds them from the server's catalogue.
class TQdTableInfos : public TOwnedCollection<TQdTableInfo> {
public:
    // `dbInfo` is not owned and must outlive the collection and every table made in it.
    explicit TQdTableInfos(void* owner = nullptr, TQdDbConnectionInfo* dbInfo = nullptr);

    TQdDbConnectionInfo* DbInfo() const { return dbInfo_; }
    void SetDbInfo(TQdDbConnectionInfo* value) { dbInfo_ = value; }

    // Reads one table of DbInfo's server into a new description, which stays in the
    // collection even when a later step fails. A column whose field type cannot be
    // learned is left out silently; every other failure propagates. The catalogue is
    // read in DbInfo's Schema; `schema` names the table in its probes (ignored on SQLite).
    // Raises EDatabaseError, adding nothing, when the collection is bound to no connection.
    TQdTableInfo& AddTable(const std::string& schema, const std::string& tableName, bool loadIndexesAndTriggers);

    // Refill `target` (nothing happens for null) from the catalogue. The schema
    // argument is not used: the catalogue functions read in DbInfo's Schema.
    void LoadImportedKeys(const std::string& schema, const std::string& tableName, TQdImportedKeyInfos* target);
    void LoadIndexes(const std::string& schema, const std::string& tableName, TQdIndexInfos* target);
    void LoadTriggers(const std::string& schema, const std::string& tableName, TQdTriggerInfos* target);

    // The derivations AddTable uses, pure functions of their arguments.
    static TQdControlType FieldTypeToControlType(TFieldType type);
    // The column name reduced to identifier characters, "Field" appended when that
    // equals the table name exactly.
    static std::string GetCSharpName(const std::string& tableName, const std::string& columnName);
    // The ASCII letters, digits and underscores of `name`.
    static std::string GetControlName(const std::string& name);
    // A C# type name for a (lower-cased) server type name, compared exactly.
    static std::string GetCSharpType(const std::string& typeName);
    // The field type of a web-service column, from its type name (any letter case).
    static TFieldType WebServiceFieldType(const std::string& typeName);
    // A column's length in characters from the catalogue's MaxLength on `kind`;
    // `fieldType` is the lower-cased type name.
    static int32_t ColumnLength(TQdDatabaseType kind, const std::string& fieldType, int32_t maxLength);

private:
    TQdDbConnectionInfo& RequireDbInfo() const;

    TQdDbConnectionInfo* dbInfo_;
};
