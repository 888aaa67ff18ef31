#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "QdDatabaseTypes.h"
#include "data/TextScan.h"

// What the library knows about one server kind, in one place per kind (QdMssqlKind.cpp,
// QdOracleKind.cpp, ...): how the engines reach it, how its SQL quotes and limits, how
// the table model and the cloner write its names and types, and how it tells and makes
// databases. The dialect functions, the connection description, the catalogue
// functions, the table model, the importer and the cloner all read their per-kind rules
// from here; a new kind is a new description, and mending a kind's rule is one edit.
//
// The catalogue reader of each kind is its own class in library/metadata (the reader
// factory pairs kinds with readers there): readers work through the connection layer,
// which itself reads these descriptions.

// Delimiters of a name, or none where a rule writes the name bare.
using TQdQuotes = std::optional<textscan::QuoteStyle>;
inline constexpr TQdQuotes kQdBare = std::nullopt;

enum class TQdZeosDatabase {
    AsGiven,
    InBrackets,        // SQL Server: the database name as a bracketed identifier
    OracleDescriptor,  // Oracle: a connect descriptor of server, port and service name
};

enum class TQdDefaultSchema { None, Fixed, UserName, DatabaseName, DatabaseFileName };

// How a SELECT is limited to a number of rows.
enum class TQdRowLimit {
    None,
    Top,     // SELECT TOP n ...
    RowNum,  // ... WHERE ROWNUM <= n
    Limit,   // ... LIMIT n
    First,   // SELECT FIRST n ...
};

// What the server does to the letters of a name written without delimiters.
enum class TQdNameFolding { None, ToLower, ToUpper };

// How the cloner declares a foreign key.
enum class TQdForeignKeyForm {
    Constraint,  // , CONSTRAINT name FOREIGN KEY (...) REFERENCES t(...) inside the table
    Plain,       // , FOREIGN KEY(...) REFERENCES t(...) inside the table
    AlterTable,  // ALTER TABLE t ADD FOREIGN KEY ... after the table
};

// How DatabaseExists finds out.
enum class TQdDatabaseTest {
    Unknown,    // there is no way: asking fails
    Statement,  // the server answers the kind's statement
    LocalFile,  // the description's database is a file here
    Attach,     // a connection of its own can attach the database file
    Never,      // the kind has no databases to ask about
};

// How CreateDatabase makes a database.
enum class TQdDatabaseCreation {
    None,
    Statement,      // CREATE DATABASE on a connection of its own
    FileOnConnect,  // the driver creates the file when a create line is among its properties
    EmptyFile,      // an empty file is an empty database
};

// Texts are views of literals; an empty one means the kind has none. Every entry starts
// empty or off, which is what a kind outside the named ones gets.

// A bounded text type of the cloner: its name and the most characters it takes.
struct TQdTextType {
    std::string_view name = {};
    int32_t maxLength = 0;
    bool lengthInBytes = false;  // Oracle's VARCHAR2 counts bytes unless the length says CHAR
};

// The cloner's exact numbers, decimal(p,s) within the kind's bounds.
struct TQdExactNumbers {
    std::string_view name = {};  // "decimal" or "numeric"
    int32_t maxPrecision = 0;
    int32_t maxScale = 0;
    // The type of a number whose precision is unknown (an unconstrained NUMERIC); none:
    // the largest precision, with `unknownScale` places when the scale is unknown too.
    std::string_view unconstrained = {};
    int32_t unknownScale = 0;
    // The type of a number more precise than the kind holds exactly; none: the largest
    // precision with the number's own scale, so too large values fail loudly.
    std::string_view beyondMax = {};
};

struct TQdServerKind {
    TQdDatabaseType kind = static_cast<TQdDatabaseType>(-1);

    struct Engines {
        std::string_view sqlDbConnectorType = {};  // empty where the kind goes through no engine
        std::string_view zeosProtocol = {};
        TQdZeosDatabase zeosDatabase = TQdZeosDatabase::AsGiven;
    } engines = {};

    struct Connection {
        // Work goes to the web-service client: no engine, no driver objects.
        bool throughWebService = false;
        // The database is a file on this machine, named by the description's Database.
        bool databaseIsLocalFile = false;
        TQdDefaultSchema defaultSchema = TQdDefaultSchema::None;
        std::string_view fixedSchema = {};  // for TQdDefaultSchema::Fixed
        // A failed statement aborts the whole transaction: every later statement fails
        // until it is rolled back.
        bool failedStatementAbortsTransaction = false;
    } connection = {};

    struct Dialect {
        TQdQuotes identifiers = {};  // QuoteIdentifier's delimiters; none for no kind at all
        // The delimiters of a name holding "]" where the kind's brackets cannot hold one
        // (SQLite ends a bracketed name at the first "]", doubled or not); none where
        // doubling it inside the brackets is enough.
        TQdQuotes namesHoldingBracket = {};
        bool backslashEscapes = false;  // a backslash escapes inside string literals
        // Written before a string literal's opening quote: SQL Server's N, without which a
        // literal holds only the characters of the database's code page.
        std::string_view textLiteralPrefix = {};
        TQdRowLimit rowLimit = TQdRowLimit::None;
        bool limitedSelectNamesSchema = false;  // the row-limited SELECT writes schema "." table
        // A SELECT can name a table of another schema (or, on MySQL, database).
        bool namesOtherSchemas = false;
    } dialect = {};

    // The table model's quoted-name operations: each has its own rule.
    struct TableModel {
        bool keepsSchema = false;  // the table description keeps the schema it was read from
        // The catalogue reports no keys and gives every column as the key: a key that
        // is only assumed, which the cloner never creates.
        bool everyColumnIsKey = false;
        TQdQuotes fieldNames = {};          // GetQuotedFieldName
        TQdQuotes columnNames = {};         // GetQuotedColumnName
        TQdQuotes foreignColumnNames = {};  // GetQuotedForeignColumnName
    } tableModel = {};

    // What a type name read from this kind's catalogue tells about its values.
    struct SourceTypes {
        bool everyIntegerIs64Bits = false;   // SQLite
        bool intNameCoversUnsigned = false;  // MySQL's catalogue names INT UNSIGNED "int"
    } sourceTypes = {};

    struct Cloner {
        bool makesTables = false;
        // WrapIdentifier: the cloner's own delimiters, or the name bare where it can
        // stand bare (quoted as QuoteIdentifier does where it cannot).
        TQdQuotes tableQuotes = {};
        bool bareWhereItCan = false;
        TQdNameFolding bareNameFolding = TQdNameFolding::None;
        std::size_t maxIdentifierLength = 0;  // 0: no limit the cloner needs to keep to

        // The shape of the CREATE TABLE text.
        bool commaBeforeConstraints = false;
        bool namesPrimaryKey = false;       // CONSTRAINT <table>_PK before PRIMARY KEY
        bool primaryKeyAfterTable = false;  // closes the table, then ALTER TABLE ONLY ... PRIMARY KEY
        TQdForeignKeyForm foreignKeys = TQdForeignKeyForm::AlterTable;
        // CREATE TABLE accepts a foreign key to a table that is not made yet.
        bool keysMayNameLaterTables = false;
        std::string_view scriptEnd = {};  // after the closing parenthesis

        TQdTextType text = {};
        TQdTextType nationalText = {};
        std::string_view unboundedText = {};
        std::string_view unboundedBinary = {};
        std::string_view boundedBinary = {};
        std::string_view integer = {};
        std::string_view largeInteger = {};
        std::string_view boolean = {};
        std::string_view floating = {};
        std::string_view exactNumber = {};  // without precision, as GetFieldTypeName names it
        TQdExactNumbers exactNumbers = {};
        std::string_view date = {};
        std::string_view time = {};
        std::string_view dateTime = {};
        std::string_view identity = {};    // for 64-bit values
        std::string_view identity32 = {};  // where the source says its values fit 32 bits
        std::string_view guid = {};
        int32_t guidTextLength = 0;  // the characters of `guid` where it is a text type
        int32_t maxRowBytes = 0;     // what one row may take at most; 0: no limit
    } cloner = {};

    struct Databases {
        TQdDatabaseTest exists = TQdDatabaseTest::Unknown;
        // The statement asking for a database by name: `existsBefore`, the name as a
        // string literal, `existsAfter`.
        std::string_view existsBefore = {};
        std::string_view existsAfter = {};
        // The driver's error code for a database file that is not there (Attach).
        std::string_view missingFileError = {};
        TQdDatabaseCreation creation = TQdDatabaseCreation::None;
        std::string_view createOptions = {};  // after CREATE DATABASE <name>
        // Reaches the new database by connecting to it anew, not by USE.
        bool reconnectsToNew = false;
    } databases = {};

    // How the SQL editor treats the kind.
    struct Editor {
        // A table name holding a blank is offered by the completion as QuoteIdentifier
        // writes it, so that the statement it lands in reads it whole.
        bool completionQuotesNamesWithBlanks = false;
        // The client refuses the ";" that ends a statement: a statement goes without it,
        // as Oracle takes it (PL/SQL blocks keep theirs).
        bool dropsStatementEnds = false;
        // Every tab works on the one shared description: a database file is best opened once.
        bool tabsShareConnection = false;
    } editor = {};
};

// `name` between `quotes`, its closing mark doubled inside, as `kind` reads it back
// unchanged: the one place where the descriptions' delimiters are applied to a name.
std::string QuotedName(const TQdServerKind& kind, textscan::QuoteStyle quotes, std::string_view name);

// The description of `kind`. A kind outside the named ones (a saved connection line may
// hold one) gets a description in which every rule is empty or off.
const TQdServerKind& ServerKindOf(TQdDatabaseType kind);
bool IsKnownKind(TQdDatabaseType kind);
