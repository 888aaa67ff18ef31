/*
 * Builds the shop schema on an SQLite file or a PostgreSQL or MariaDB test database, and reads it
 * back for comparison. Each table is kept as text: its columns, a definition with {Name}
 * placeholders, and rows as values joined by "|". Filled swaps each placeholder for the name in
 * the database's quotes, and Literal turns a value into an SQL literal. CreateShop creates the
 * tables parents first, adds the People-to-Teams key afterwards on servers, then inserts the rows.
 * Rows reads a table back in the same "|" form, so its result compares directly with ShopRows.
 */
#include "ShopSchema.h"

#include <map>

#include "QdCatalog.h"
#include "QdQuery.h"
#include "ServerDescriptions.h"
#include "TestServers.h"
#include "data/Field.h"

namespace apptest {

namespace {

// Any kind other than dtPostgreSql or dtMySql maps to the Firebird settings; Describe and Run
// handle dtSQLite before calling this, so SQLite never reaches it.
const testsupport::ServerSettings& ServerOf(TQdDatabaseType kind) {
    return kind == dtPostgreSql ? testsupport::PostgreSql()
           : kind == dtMySql    ? testsupport::MariaDb()
                                : testsupport::Firebird();
}

// One schema table as text; rows hold values joined by "|", with the bare word NULL for a null.
struct TableText {
    std::vector<std::string> columns;
    std::string definition;  // with {Name} standing for a quoted name
    std::vector<std::string> rows;
};

// Rows in the order Rows reads them back; the cycle's references stay empty so that either
// table can be copied first.
const std::map<std::string, TableText>& Tables() {
    // A function-local static, built on the first call and shared by every later lookup.
    static const std::map<std::string, TableText> tables = {
        {"Customers",
         {{"Id", "Name", "City"},
          "{Id} INTEGER NOT NULL PRIMARY KEY, {Name} VARCHAR(40), {City} VARCHAR(40)",
          {"1|Ada|Oslo", "2|Bert|NULL", "3|O'Hara|Cork"}}},
        {"Orders",
         {{"Id", "CustomerId", "Total"},
          "{Id} INTEGER NOT NULL PRIMARY KEY, {CustomerId} INTEGER REFERENCES {Customers}({Id}), "
          "{Total} INTEGER",
          {"10|1|1250", "11|3|99"}}},
        {"OrderLines",
         {{"OrderId", "LineNo", "Product"},
          "{OrderId} INTEGER NOT NULL REFERENCES {Orders}({Id}), {LineNo} INTEGER NOT NULL, {Product} VARCHAR(40), "
          "PRIMARY KEY ({OrderId}, {LineNo})",
          {"10|1|Tea", "10|2|Cake", "11|1|Jam"}}},
        {"Staff",
         {{"Id", "ManagerId", "Name"},
          "{Id} INTEGER NOT NULL PRIMARY KEY, {ManagerId} INTEGER REFERENCES {Staff}({Id}), {Name} VARCHAR(40)",
          {"1|NULL|Boss", "2|1|Clerk"}}},
        {"People",
         {{"Id", "TeamId", "Name"},
          "{Id} INTEGER NOT NULL PRIMARY KEY, {TeamId} INTEGER, {Name} VARCHAR(40)",
          {"1|NULL|Kim"}}},
        {"Teams",
         {{"Id", "LeaderId", "Title"},
          "{Id} INTEGER NOT NULL PRIMARY KEY, {LeaderId} INTEGER REFERENCES {People}({Id}), {Title} VARCHAR(40)",
          {"1|1|Blue"}}},
    };
    return tables;
}

// The cycle's second key, added once both tables exist.
const char kPeopleToTeams[] = "ALTER TABLE {People} ADD CONSTRAINT {fk_people_team} FOREIGN KEY ({TeamId}) "
                              "REFERENCES {Teams}({Id})";

// Replaces every {Name} with db.Q(Name) and copies other characters unchanged, so "{Id} INTEGER"
// becomes the quoted Id followed by " INTEGER"; each '{' must have a closing '}' after it.
std::string Filled(const std::string& text, const ShopDatabase& db) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            out += text[i];
            continue;
        }
        const size_t end = text.find('}', i);
        out += db.Q(text.substr(i + 1, end - i - 1));
        i = end;
    }
    return out;
}

// NULL stays bare so that a null is inserted, and any other value is single-quoted with its quotes
// doubled, so O'Hara becomes 'O''Hara'; the text "NULL" itself cannot be stored this way.
std::string Literal(const std::string& value) {
    if (value == "NULL") return value;
    std::string text = "'";
    for (char c : value) text += c == '\'' ? std::string("''") : std::string(1, c);
    return text + "'";
}

}  // namespace

// Alphabetical, unlike the creation order, so OrderLines sorts before its parent Orders and People
// before Teams.
const std::vector<std::string>& ShopTables() {
    static const std::vector<std::string> names = {"Customers", "OrderLines", "Orders", "People", "Staff", "Teams"};
    return names;
}

// Tables().at throws std::out_of_range for a name outside the schema.
const std::vector<std::string>& ShopColumns(const std::string& table) { return Tables().at(table).columns; }

std::vector<std::string> ShopRows(const std::string& table) { return Tables().at(table).rows; }

// For SQLite, file_ owns the database file and database_ holds its path; for a server, database_
// names a new database made from prefix.
ShopDatabase::ShopDatabase(TQdDatabaseType kind, const std::string& prefix) : kind_(kind) {
    if (kind == dtSQLite) {
        file_.emplace(prefix + ".db");
        database_ = file_->Path();
    } else if (kind == dtPostgreSql) {
        database_ = testsupport::NewPostgreSqlDatabase(prefix);
    } else {
        database_ = testsupport::NewMariaDbDatabase(prefix);
    }
}

std::unique_ptr<TQdDbConnectionInfo> ShopDatabase::Describe() const {
    if (kind_ == dtSQLite) return file_->Describe();
    return testsupport::DescribeServer(kind_, ServerOf(kind_), database_);
}

void ShopDatabase::Run(const std::vector<std::string>& statements) const {
    if (kind_ == dtSQLite)
        file_->Run(statements);
    else
        testsupport::RunOnServer(kind_, ServerOf(kind_), database_, statements);
}

std::string ShopDatabase::Q(const std::string& name) const { return QuoteIdentifier(kind_, name); }

void ShopDatabase::CreateShop(bool withRows) const {
    // Parents before children, so every key finds its table.
    const char* const creationOrder[] = {"Customers", "Orders", "OrderLines", "Staff", "People", "Teams"};
    std::vector<std::string> statements;
    for (const char* name : creationOrder) {
        std::string definition = Tables().at(name).definition;
        // SQLite cannot add a key to a table that exists, but lets a key name a table to come.
        if (kind_ == dtSQLite && std::string(name) == "People")
            definition.replace(definition.find("{TeamId} INTEGER"), 16, "{TeamId} INTEGER REFERENCES {Teams}({Id})");
        statements.push_back("CREATE TABLE " + Q(name) + " (" + Filled(definition, *this) + ")");
    }
    // On servers the cycle's second key is added only now, after both People and Teams exist.
    if (kind_ != dtSQLite) statements.push_back(Filled(kPeopleToTeams, *this));
    // Rows go in creation order so that each reference finds its parent row; the People row's
    // TeamId is NULL, so Teams' row can reference People 1.
    if (withRows)
        for (const char* name : creationOrder) {
            const TableText& table = Tables().at(name);
            std::string columns;
            for (const std::string& column : table.columns) columns += (columns.empty() ? "" : ",") + Q(column);
            for (const std::string& row : table.rows) {
                std::string values;
                size_t start = 0;
                // Splits a row at each "|": for "2|Bert|NULL" it takes "2" and "Bert", then substr
                // from the last start to npos gives "NULL", and start becomes npos, which ends the
                // loop; the values become '2','Bert',NULL.
                for (size_t bar = row.find('|'); start != std::string::npos; bar = row.find('|', start)) {
                    values += (values.empty() ? "" : ",") + Literal(row.substr(start, bar - start));
                    start = bar == std::string::npos ? bar : bar + 1;
                }
                statements.push_back("INSERT INTO " + Q(name) + " (" + columns + ") VALUES (" + values + ")");
            }
        }
    Run(statements);
}

std::vector<std::string> ShopDatabase::Rows(const std::string& table, const std::vector<std::string>& columns) const {
    const auto info = Describe();
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ",") + Q(column);
    TQdQuery query(*info);
    // Ordering by the first two columns gives OrderLines, whose key is (OrderId, LineNo), a fixed
    // order; columns must not be empty.
    query.Open("SELECT " + list + " FROM " + Q(table) + " ORDER BY " + Q(columns[0]) +
               (columns.size() > 1 ? "," + Q(columns[1]) : std::string()));
    std::vector<std::string> rows;
    for (; !query.Eof(); query.Next()) {
        std::string row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row += (i > 0 ? "|" : "") + (query.Fields(i).IsNull() ? std::string("NULL") : query.Fields(i).AsString());
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> ShopDatabase::ReferencedTables(const std::string& table) const {
    const auto info = Describe();
    // The description comes back unconnected, so it is opened before the catalogue is asked for
    // its keys.
    info->Open();
    std::vector<std::string> names;
    const std::unique_ptr<TQdForeignKeys> keys = GetForeignKeys(*info, table);
    // One name for each foreign key, so Staff lists itself.
    for (const TQdForeignKey& key : *keys) names.push_back(key.ForeignTableName);
    return names;
}

}  // namespace apptest
