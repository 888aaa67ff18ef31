#include "QdDatabaseCloner.h"

#include <memory>
#include <utility>
#include <vector>

#include "QdCatalog.h"
#include "QdClonerNames.h"
#include "QdClonerTypes.h"
#include "QdDbConnectionInfo.h"
#include "QdServerKind.h"
#include "QdTableInfo.h"
#include "data/Errors.h"
#include "data/StringList.h"
#include "data/TextScan.h"
#include "sqldb/SqlDb.h"
#include "sys/FileSystem.h"
#include "zeos/Zeos.h"

namespace {

const char kLineBreak[] = "\r\n";

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? separator : "") + parts[i];
    return text;
}

// One foreign key: its column pairs in order.
struct ForeignKey {
    std::string constraintName;  // the source's; empty when it gave none
    std::string referencedTable;
    std::vector<const TQdImportedKeyInfo*> pairs;
};

// The table model holds one entry per column pair; pairs of one named constraint form
// one key. An entry without a constraint name is a key of its own.
std::vector<ForeignKey> GroupForeignKeys(const TQdImportedKeyInfos& keys) {
    std::vector<ForeignKey> groups;
    for (int i = 0; i < keys.Count(); ++i) {
        const TQdImportedKeyInfo& pair = keys[i];
        ForeignKey* group = nullptr;
        if (!pair.ConstraintName.empty())
            for (ForeignKey& candidate : groups)
                if (candidate.constraintName == pair.ConstraintName &&
                    candidate.referencedTable == pair.ForeignTableName())
                    group = &candidate;
        if (!group) group = &groups.emplace_back(ForeignKey{pair.ConstraintName, pair.ForeignTableName(), {}});
        group->pairs.push_back(&pair);
    }
    return groups;
}

// "fk_<table>_<referenced table>", with "_2", "_3", ... for further keys of the table to
// the same referenced table, so that every table's key names differ from every other's.
std::vector<std::string> ForeignKeyNames(const std::string& table, const std::vector<ForeignKey>& keys) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        int sameReference = 1;
        for (std::size_t j = 0; j < i; ++j)
            if (keys[j].referencedTable == keys[i].referencedTable) ++sameReference;
        names.push_back("fk_" + table + "_" + keys[i].referencedTable +
                        (sameReference > 1 ? "_" + std::to_string(sameReference) : std::string()));
    }
    return names;
}

using textscan::LowerAscii;

// The source's own type name with the column's size, for a copy that keeps the types.
std::string SourceColumnType(const TQdFieldInfo& field) {
    const std::string type = LowerAscii(field.FieldType);
    if ((type == "varchar" || type == "nvarchar" || type == "varchar2" || type == "nvarchar2" ||
         type == "character varying") &&
        field.Length > 0)
        return field.FieldType + "(" + std::to_string(field.Length) + (type == "varchar2" ? " char" : "") + ")";
    if ((type == "decimal" || type == "numeric" || type == "number") && field.Precision > 0)
        return field.FieldType + "(" + std::to_string(field.Precision) + "," +
               std::to_string(field.Scale > 0 ? field.Scale : 0) + ")";
    return field.FieldType;
}

std::string FieldNameInSql(TQdDatabaseType kind, const TQdFieldInfo& field) {
    return ModelNameInSql(kind, field.GetQuotedFieldName(kind), field.FieldName);
}

// One foreign key as the script writes it: the constraint name (where the kind names
// it), the local columns and "<referenced table>(<its columns>)".
struct ForeignKeyText {
    std::string referencedTable;
    std::string constraint;
    std::string columns;
    std::string reference;
};

std::vector<ForeignKeyText> ForeignKeyTexts(TQdDatabaseType kind, const TQdTableInfo& table) {
    const TQdForeignKeyForm form = ServerKindOf(kind).cloner.foreignKeys;
    const std::vector<ForeignKey> foreignKeys = GroupForeignKeys(table.ImportedKeys());
    const std::vector<std::string> constraintNames = ForeignKeyNames(table.Tablename(), foreignKeys);
    std::vector<ForeignKeyText> texts;
    for (std::size_t k = 0; k < foreignKeys.size(); ++k) {
        const ForeignKey& key = foreignKeys[k];
        std::vector<std::string> columns;
        std::vector<std::string> referenced;
        for (const TQdImportedKeyInfo* pair : key.pairs) {
            switch (form) {
                case TQdForeignKeyForm::AlterTable:
                    columns.push_back(QuoteIdentifier(kind, pair->ColumnName));
                    referenced.push_back(QuoteIdentifier(kind, pair->ForeignColumnName));
                    break;
                case TQdForeignKeyForm::Constraint:
                    columns.push_back(ModelNameInSql(kind, pair->GetQuotedColumnName(kind), pair->ColumnName));
                    referenced.push_back(
                        ModelNameInSql(kind, pair->GetQuotedForeignColumnName(kind), pair->ForeignColumnName));
                    break;
                case TQdForeignKeyForm::Plain:
                    columns.push_back(ModelNameInSql(kind, pair->GetQuotedColumnName(kind), pair->ColumnName));
                    referenced.push_back(NameInSql(kind, pair->ForeignColumnName));
                    break;
            }
        }
        texts.push_back({key.referencedTable, QuoteIdentifier(kind, FitConstraintName(kind, constraintNames[k])),
                         Joined(columns, ","),
                         NameInSql(kind, key.referencedTable) + "(" + Joined(referenced, ",") + ")"});
    }
    return texts;
}

// The statement that adds one key to a table that exists; the kinds whose scripts add
// their keys after the table write it so there too.
std::string AlterTableAddKey(const TQdDatabaseCloner& cloner, const std::string& tableName, const ForeignKeyText& key) {
    const TQdDatabaseType kind = cloner.DbInfo().DbType();
    const TQdServerKind::Cloner& rules = ServerKindOf(kind).cloner;
    if (rules.foreignKeys == TQdForeignKeyForm::AlterTable)
        return " ALTER TABLE " + NameInSql(kind, tableName) + " ADD FOREIGN KEY (" + key.columns + ") " +
               " REFERENCES " + key.reference + ";";
    return "ALTER TABLE " + cloner.WrapIdentifier(tableName) + " ADD CONSTRAINT " + key.constraint + " FOREIGN KEY (" +
           key.columns + ") " + " REFERENCES " + key.reference + std::string(rules.scriptEnd);
}

const char kCreateProperty[] = "CreateNewDatabase";

bool IsCreateLine(const std::string& line) {
    return textscan::EqualsIgnoreCase(line.substr(0, line.find('=')), kCreateProperty);
}

// Switches the Zeos connection's AutoCommit on for the lifetime of the object, so that
// CREATE DATABASE runs outside a transaction, and back to what it was afterwards.
class ZeosAutoCommitOn {
public:
    explicit ZeosAutoCommitOn(const TQdDbConnectionInfo& info)
        : connection_(info.DbEngineType() == deZeos ? info.ZeosConnection() : nullptr) {
        if (!connection_) return;
        previous_ = connection_->AutoCommit();
        connection_->SetAutoCommit(true);
    }
    ~ZeosAutoCommitOn() {
        if (connection_) connection_->SetAutoCommit(previous_);
    }
    ZeosAutoCommitOn(const ZeosAutoCommitOn&) = delete;
    ZeosAutoCommitOn& operator=(const ZeosAutoCommitOn&) = delete;

private:
    std::shared_ptr<TZConnection> connection_;
    bool previous_ = false;
};

}  // namespace

TQdDatabaseCloner::TQdDatabaseCloner(TQdDbConnectionInfo& dbInfo, std::string databaseName)
    : dbInfo_(&dbInfo), databaseName_(std::move(databaseName)) {}

std::string TQdDatabaseCloner::GetFieldTypeName(TFieldType type) const {
    return ClonedTypeName(dbInfo_->DbType(), type);
}

std::string TQdDatabaseCloner::WrapIdentifier(const std::string& name) const {
    const TQdServerKind::Cloner& cloner = ServerKindOf(dbInfo_->DbType()).cloner;
    if (cloner.bareWhereItCan) return NameInSql(dbInfo_->DbType(), name);
    return cloner.tableQuotes ? QuotedName(ServerKindOf(dbInfo_->DbType()), *cloner.tableQuotes, name) : std::string();
}

std::string TQdDatabaseCloner::GenerateScript(const TQdTableInfo& table, bool createConstraints, bool translateTypes,
                                              const TQdCreatedLater& createdLater) const {
    const TQdDatabaseType kind = dbInfo_->DbType();
    const TQdServerKind::Cloner& rules = ServerKindOf(kind).cloner;
    const std::string& tableName = table.Tablename();
    RefuseTableWithoutColumns(table);
    std::string s = "CREATE TABLE " + WrapIdentifier(tableName) + " (";

    const TQdFieldInfos& fields = table.AllFields();
    const std::vector<std::string> types =
        translateTypes ? ClonedColumnTypes(kind, fields) : std::vector<std::string>();
    for (int i = 0; i < fields.Count(); ++i) {
        const TQdFieldInfo& field = fields[i];
        if (translateTypes)
            s += FieldNameInSql(kind, field) + " " + types[i];
        else
            s += WrapIdentifier(field.FieldName) + " " + SourceColumnType(field);
        if (!field.AllowNull) s += " NOT NULL";
        s += i + 1 < fields.Count() ? "," : " ";
    }

    // A key that is only assumed would make every column NOT NULL and refuse rows that
    // differ in none of them.
    const TQdFieldInfos& keys = table.PrimaryKeys();
    const bool createsKey = table.HasPrimaryKeys() && !table.PrimaryKeysAssumed;
    if (createsKey) {
        if (rules.commaBeforeConstraints) s += ",";
        if (rules.namesPrimaryKey)
            s += " CONSTRAINT " + NameInSql(kind, FitConstraintName(kind, tableName + "_PK")) + " ";
        if (!rules.primaryKeyAfterTable) {
            s += " PRIMARY KEY (";
            for (int i = 0; i < keys.Count(); ++i)
                s += FieldNameInSql(kind, keys[i]) + (i + 1 < keys.Count() ? "," : " ");
            s += " )";
        }
    }

    if (rules.primaryKeyAfterTable) {
        s += std::string(" )") + ";" + kLineBreak;
        if (createsKey) {
            std::vector<std::string> keyNames;
            for (int i = 0; i < keys.Count(); ++i) keyNames.push_back(NameInSql(kind, keys[i].FieldName));
            const std::string constraint = FitConstraintName(kind, tableName + "_" + keys[0].FieldName);
            s += " ALTER TABLE ONLY " + NameInSql(kind, tableName) + " ADD CONSTRAINT " + NameInSql(kind, constraint) +
                 " PRIMARY KEY (" + Joined(keyNames, ",") + ");" + kLineBreak;
        }
    }

    if (createConstraints)
        for (const ForeignKeyText& key : ForeignKeyTexts(kind, table))
            if (!AddedLater(key.referencedTable, createdLater)) {
                if (rules.commaBeforeConstraints) s += ",";
                if (rules.foreignKeys == TQdForeignKeyForm::Constraint)
                    s += " CONSTRAINT " + key.constraint + " FOREIGN KEY (" + key.columns + ") " + " REFERENCES " +
                         key.reference + " ";
                else if (rules.foreignKeys == TQdForeignKeyForm::Plain)
                    s += " FOREIGN KEY(" + key.columns + ") REFERENCES " + key.reference;
                else
                    s += kLineBreak + AlterTableAddKey(*this, tableName, key);
            }

    if (!rules.primaryKeyAfterTable) s += ")";
    return s + std::string(rules.scriptEnd);
}

// Such a table would be created empty where a kind allows it (PostgreSQL does), or fail
// with a syntax error that does not say why.
void TQdDatabaseCloner::RefuseTableWithoutColumns(const TQdTableInfo& table) {
    if (table.AllFields().Count() > 0) return;
    std::string message =
        "The table \"" + table.Tablename() + "\" cannot be created: it has no column that could be described";
    for (const std::string& line : table.DroppedColumnLines()) message += "\r\n" + line;
    throw EDatabaseError(message);
}

std::vector<std::string> TQdDatabaseCloner::LaterForeignKeys(const TQdTableInfo& table,
                                                             const TQdCreatedLater& createdLater) const {
    const TQdDatabaseType kind = dbInfo_->DbType();
    std::vector<std::string> statements;
    for (const ForeignKeyText& key : ForeignKeyTexts(kind, table))
        if (AddedLater(key.referencedTable, createdLater))
            statements.push_back(AlterTableAddKey(*this, table.Tablename(), key));
    return statements;
}

bool TQdDatabaseCloner::AddedLater(const std::string& referencedTable, const TQdCreatedLater& createdLater) const {
    return createdLater && !ServerKindOf(dbInfo_->DbType()).cloner.keysMayNameLaterTables &&
           createdLater(referencedTable);
}

void TQdDatabaseCloner::CloneTable(const TQdTableInfo& table, bool createConstraints, bool translateTypes,
                                   const TQdCreatedLater& createdLater) {
    const TQdDatabaseType kind = dbInfo_->DbType();
    if (!IsKnownKind(kind))
        throw EDatabaseError("Tables cannot be created on a destination of unknown kind " +
                             std::to_string(static_cast<int>(kind)));
    if (!ServerKindOf(kind).cloner.makesTables)
        throw EDatabaseError("Tables cannot be created on a web-service destination");
    ExecuteSql(GenerateScript(table, createConstraints, translateTypes, createdLater), *dbInfo_);
}

void TQdDatabaseCloner::CreateDatabase() {
    if (DatabaseExists(*dbInfo_, databaseName_)) return;
    const ZeosAutoCommitOn autoCommit(*dbInfo_);
    switch (ServerKindOf(dbInfo_->DbType()).databases.creation) {
        case TQdDatabaseCreation::Statement: CreateDatabaseOnServer(); break;
        case TQdDatabaseCreation::FileOnConnect: CreateDatabaseFile(); break;
        case TQdDatabaseCreation::EmptyFile: CreateEmptyDatabaseFile(); break;
        case TQdDatabaseCreation::None: break;
    }
}

void TQdDatabaseCloner::CreateDatabaseOnServer() {
    TQdDbConnectionInfo& info = *dbInfo_;
    const TQdServerKind::Databases& databases = ServerKindOf(info.DbType()).databases;
    const std::string name = QuoteIdentifier(info.DbType(), databaseName_);
    {
        // A connection of its own, committing each statement: CREATE DATABASE is refused
        // inside a transaction. It reaches the server as the description does.
        TQdDbConnectionInfo creator(true);
        creator.Assign(info);
        creator.SetPort(info.Port());
        creator.SetLibraryLocation(info.LibraryLocation());
        creator.ApplyConnectionParams();
        creator.SqlConnection()->Transaction().Options = {stoUseImplicit};
        creator.ExecuteDirect("CREATE DATABASE " + name + std::string(databases.createOptions));
    }
    if (databases.reconnectsToNew) {
        info.Close();
        info.SetDatabase(databaseName_);
        info.Open();
    } else {
        ExecuteSql("USE " + name, info);
    }
    info.SetDatabase(databaseName_);
}

void TQdDatabaseCloner::CreateDatabaseFile() {
    TQdDbConnectionInfo& info = *dbInfo_;
    TStringList* properties = info.Properties();
    if (!properties)
        throw EDatabaseError("Cannot create the database file: the connection description has no driver objects");

    // The driver creates the file on connecting when its properties hold this line. It
    // carries the password, so it is taken out again once the connection is made (or
    // has failed): a later reconnection must neither create the file again nor keep the
    // password in the properties. The other lines stay: SQLdb keeps the port among them.
    const TStringList kept = *properties;
    const auto literal = [&info](const std::string& value) { return QuoteSqlLiteral(info.DbType(), value); };
    TStringList create;
    for (const std::string& line : kept)
        if (!IsCreateLine(line)) create.Add(line);
    create.Add(std::string(kCreateProperty) + "=CREATE DATABASE " + literal(info.Database()) + " USER " +
               literal(info.Username()) + " PASSWORD " + literal(info.Password()) +
               " PAGE_SIZE 4096 DEFAULT CHARACTER SET UTF8");
    info.SetProperties(create);
    try {
        info.Close();
        info.Open();
    } catch (...) {
        info.SetProperties(kept);
        throw;
    }
    info.SetProperties(kept);
}

// Made here because the driver opens only files that exist, so that a mistyped path
// never turns into a new database unasked.
void TQdDatabaseCloner::CreateEmptyDatabaseFile() {
    try {
        sys::CreateNewFile(dbInfo_->Database());
    } catch (const std::exception& failure) {
        throw EDatabaseError("Cannot create the database: " + std::string(failure.what()));
    }
}

void TQdDatabaseCloner::Rollback() { dbInfo_->Rollback(); }
