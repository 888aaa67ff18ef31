/*
 * Tests the connection description TQdDbConnectionInfo. Built with true, it owns an SQLdb
 * connector and a Zeos connection, and its setters push each field into both. Built with false, it
 * is a plain record with null driver objects, and driver calls on it raise errors. The tests also
 * cover the derived values (the Zeos database name, the identifier, the default schema, the saved
 * connection line) and how Assign copies fields and driver objects between descriptions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QdDbType.h"
#include "data/Errors.h"
#include "data/StringList.h"
#include "sqldb/SqlDb.h"
#include "sys/FileSystem.h"
#include "zeos/Zeos.h"

namespace {

TEST(ConnectionInfo, NewDescriptionHasTheDefaults) {
    const TQdDbConnectionInfo info(true);
    EXPECT_EQ(info.DbType(), dtMsSql);
    EXPECT_EQ(info.DbEngineType(), deSqlDB);
    EXPECT_EQ(info.Port(), 0);
    // The sum is empty only if every one of the text fields is empty.
    EXPECT_EQ(info.Server() + info.Database() + info.Username() + info.Password() + info.Schema() +
                  info.LibraryLocation() + info.WebServiceURL() + info.WebServiceToken() + info.WebServiceDbType(),
              "");
    EXPECT_FALSE(info.Connected());
    // The Zeos connection made by the true constructor starts with autocommit off.
    EXPECT_EQ(info.ZeosConnection()->AutoCommit(), false);
}

TEST(ConnectionInfo, WithoutTheFlagItIsAPlainRecord) {
    TQdDbConnectionInfo info(false);
    EXPECT_EQ(info.SqlConnection(), nullptr);
    EXPECT_EQ(info.ZeosConnection(), nullptr);
    info.SetDbType(dtPostgreSql);
    info.SetServer("db.example");
    info.SetPort(5433);
    // An existing file is used here, but a record without drivers only stores the path.
    info.SetLibraryLocation("/etc/hostname");
    info.SetDatabase("sales");
    EXPECT_EQ(info.Server(), "db.example");
    EXPECT_EQ(info.Port(), 5433);
    EXPECT_EQ(info.LibraryLocation(), "/etc/hostname");
    EXPECT_FALSE(info.Connected());
    // Properties is the chosen engine's own list, so with no engine object there is no list to
    // return.
    EXPECT_EQ(info.Properties(), nullptr);
    // Driver work on such a record is refused with a message instead of touching nothing.
    EXPECT_THROW(info.Open(), EDatabaseError);
    EXPECT_THROW(info.Commit(), EDatabaseError);
    EXPECT_NO_THROW(info.Close());
}

TEST(ConnectionInfo, SettersKeepTheDriverObjectsInStep) {
    TQdDbConnectionInfo info(true);
    info.SetDbType(dtPostgreSql);
    info.SetServer("db.example");
    info.SetUsername("ann");
    info.SetPassword("pw");
    info.SetDatabase("sales");
    info.SetPort(5433);
    // The port becomes a "Port=" line in the SQLdb parameters; setting it again replaces that
    // line, as the check below shows.
    info.SetPort(5434);  // replaces the entry, never adds a second one

    const TSQLConnector& connector = *info.SqlConnection();
    const TZConnection& zeos = *info.ZeosConnection();
    EXPECT_EQ(connector.ConnectorType, "PostgreSQL");
    EXPECT_EQ(zeos.Protocol, "postgresql-9");
    EXPECT_EQ(connector.HostName, "db.example");
    EXPECT_EQ(zeos.HostName, "db.example");
    EXPECT_EQ(connector.UserName, "ann");
    EXPECT_EQ(zeos.User, "ann");
    EXPECT_EQ(connector.Password, "pw");
    EXPECT_EQ(zeos.Password, "pw");
    EXPECT_EQ(connector.DatabaseName, "sales");
    EXPECT_EQ(zeos.Database, "sales");
    EXPECT_EQ(zeos.Port, 5434);
    EXPECT_EQ(connector.Params, (TStringList{"Port=5434"}));

    // The web-service kind has no engine names; the drivers keep what they had.
    info.SetDbType(dtWebService);
    EXPECT_EQ(connector.ConnectorType, "PostgreSQL");
    EXPECT_EQ(zeos.Protocol, "postgresql-9");
}

TEST(ConnectionInfo, ZeosDatabaseIsBracketedForMsSqlAndADescriptorForOracle) {
    TQdDbConnectionInfo info(true);
    info.SetDbType(dtMsSql);
    // For MSSQL, Zeos receives the name in brackets with each "]" doubled, so "Sales]2024" becomes
    // "[Sales]]2024]", while SQLdb receives it unchanged.
    info.SetDatabase("Sales]2024");
    EXPECT_EQ(info.ZeosConnection()->Database, "[Sales]]2024]");
    EXPECT_EQ(info.SqlConnection()->DatabaseName, "Sales]2024");

    info.SetDbType(dtOracle);
    info.SetServer("ora.example");
    info.SetPort(1521);
    info.SetDatabase("ORCL");
    // For Oracle, Zeos receives a descriptor built from server, database and port, while SQLdb
    // keeps the plain name.
    const std::string descriptor = GetOracleDescriptor("ora.example", "ORCL", 1521);
    EXPECT_EQ(info.ZeosConnection()->Database, descriptor);
    EXPECT_EQ(GetOracleDescriptor(info), descriptor);
    EXPECT_EQ(info.SqlConnection()->DatabaseName, "ORCL");

    // Open applies every field again, the computed database included.
    info.SetDbType(dtMsSql);
    info.SetDbEngineType(deNone);
    info.Open();
    // Recomputed for the current kind: "ORCL" is now bracketed as for MSSQL, not turned into a
    // descriptor.
    EXPECT_EQ(info.ZeosConnection()->Database, "[ORCL]");
    EXPECT_EQ(info.ZeosConnection()->Port, 1521);
    EXPECT_EQ(info.SqlConnection()->ConnectorType, "MSSQLServer");
}

TEST(ConnectionInfo, IdentifierNamesTheConnection) {
    struct Case {
        TQdDatabaseType kind;
        const char* server;
        const char* database;
        const char* identifier;
    };
    // The identifier is "ID" plus the letters and digits of the name. For SQLite it uses only the
    // file name, whatever the folder or drive prefix, and ignores the server; for other kinds it
    // joins server and database.
    const Case cases[] = {
        {dtSQLite, "ignored", "/home/ann/data/my-shop.db", "IDmyshopdb3"},
        {dtSQLite, "", "C:\\backup\\my-shop.db", "IDmyshopdb3"},  // same name in another folder
        {dtSQLite, "", "D:shop.db", "IDshopdb3"},
        {dtPostgreSql, "db.example", "sales", "IDdbexamplesales5"},
        {dtMySql, "10.0.0.1", "shop", "IDN0001shop2"},       // a leading digit is replaced by "N"
        {dtFirebirdd, "", "/var/fb/x.fdb", "IDvarfbxfdb4"},  // the whole path outside SQLite
    };
    for (const Case& c : cases) {
        TQdDbConnectionInfo info(false);
        info.SetDbType(c.kind);
        info.SetServer(c.server);
        info.SetDatabase(c.database);
        EXPECT_EQ(info.Identifier(), c.identifier) << c.database;
    }
}

TEST(ConnectionInfo, DefaultSchemaByKindKeepsASchemaAlreadySet) {
    struct Case {
        TQdDatabaseType kind;
        const char* schema;
    };
    // Each kind's default is derived from the username "Scott" and the database "C:\db\shop.fdb"
    // set below. SQLite and Firebird take only the file name of that path, while MySQL takes the
    // whole database value.
    const Case cases[] = {
        {dtMsSql, "dbo"},
        {dtOracle, "Scott"},  // the user name as typed
        {dtMySql, "C:\\db\\shop.fdb"},
        {dtSQLite, "shop.fdb"},
        {dtFirebirdd, "shop.fdb"},
        {dtPostgreSql, "public"},
        {dtWebService, "WebService"},
    };
    for (const Case& c : cases) {
        TQdDbConnectionInfo info(false);
        info.SetDbType(c.kind);
        info.SetUsername("Scott");
        info.SetDatabase("C:\\db\\shop.fdb");
        info.SetDefaultSchema();
        EXPECT_EQ(info.Schema(), c.schema) << c.kind;
        // A second SetDefaultSchema after another username keeps the schema already set, which
        // shows for Oracle.
        info.SetUsername("other");
        info.SetDefaultSchema();
        EXPECT_EQ(info.Schema(), c.schema) << c.kind;
    }
}

// A default schema is derived from the kind and the database, so it goes with them; a
// schema the caller chose stays whatever changes.
TEST(ConnectionInfo, ADefaultSchemaGoesWhenTheKindOrDatabaseChangesAChosenOneStays) {
    TQdDbConnectionInfo info(false);
    info.SetDbType(dtMySql);
    info.SetDatabase("first");
    info.SetDefaultSchema();
    EXPECT_TRUE(info.SchemaIsDefault());
    info.SetDatabase("first");  // the same database: nothing changes
    EXPECT_EQ(info.Schema(), "first");
    info.SetDatabase("second");
    // A different database clears the default schema, and it stays empty until SetDefaultSchema
    // runs again.
    EXPECT_EQ(info.Schema(), "");
    info.SetDefaultSchema();
    EXPECT_EQ(info.Schema(), "second");

    info.SetDbType(dtPostgreSql);
    EXPECT_EQ(info.Schema(), "");
    info.SetDefaultSchema();
    TQdDbConnectionInfo copy(false);
    // The copy also treats the schema as a default, so the kind change clears it there too.
    copy.Assign(info);
    copy.SetDbType(dtMySql);
    EXPECT_EQ(copy.Schema(), "");

    // A chosen schema is no longer a default, so neither a kind change nor a database change
    // clears it.
    info.SetSchema("sales");
    EXPECT_FALSE(info.SchemaIsDefault());
    info.SetDbType(dtMySql);
    info.SetDatabase("third");
    EXPECT_EQ(info.Schema(), "sales");
}

TEST(ConnectionInfo, ConnectedOfTheWebServiceKindNeedsNoConnectionButTheFlag) {
    TQdDbConnectionInfo withDrivers(true);
    withDrivers.SetDbType(dtWebService);
    EXPECT_TRUE(withDrivers.Connected());
    // Driver work is skipped entirely for this kind.
    EXPECT_NO_THROW(withDrivers.Open());
    EXPECT_NO_THROW(withDrivers.Rollback());
    EXPECT_NO_THROW(withDrivers.ExecuteDirect("anything"));
    // The schema comes out as the web-service default, although SetDefaultSchema is never called
    // here.
    EXPECT_EQ(withDrivers.Schema(), "WebService");

    TQdDbConnectionInfo record(false);
    record.SetDbType(dtWebService);
    // Without driver objects, the web-service kind still reports not connected.
    EXPECT_FALSE(record.Connected());
}

TEST(ConnectionInfo, PropertiesAreTheChosenEnginesOwnList) {
    TQdDbConnectionInfo info(true);
    info.SetProperties(TStringList{"a=1", "b=2"});
    ASSERT_EQ(info.Properties(), &info.SqlConnection()->Params);
    EXPECT_EQ(info.SqlConnection()->Params, (TStringList{"a=1", "b=2"}));
    // Given its own lines back, the list keeps them.
    info.SetProperties(*info.Properties());
    EXPECT_EQ(info.SqlConnection()->Params, (TStringList{"a=1", "b=2"}));

    info.SetDbEngineType(deZeos);
    ASSERT_EQ(info.Properties(), &info.ZeosConnection()->Properties);
    info.SetProperties(TStringList{"c=3"});
    EXPECT_EQ(info.ZeosConnection()->Properties, (TStringList{"c=3"}));
    // Each engine keeps its own list, so switching engines leaves the SQLdb lines untouched.
    EXPECT_EQ(info.SqlConnection()->Params, (TStringList{"a=1", "b=2"}));

    info.SetDbEngineType(deBuffer);
    EXPECT_EQ(info.Properties(), nullptr);
    info.SetProperties(TStringList{"d=4"});
    // Under deBuffer there is no list, so SetProperties is ignored and the Zeos list keeps its
    // lines.
    EXPECT_EQ(info.ZeosConnection()->Properties, (TStringList{"c=3"}));
}

TEST(ConnectionInfo, LibraryLocationIsUsedOnlyWhenTheFileExists) {
    // The test program stands for a library file the user picked.
    const std::string picked = sys::ExecutablePath();
    TQdDbConnectionInfo info(true);
    info.SetDbType(dtFirebirdd);
    info.SetLibraryLocation(picked);
    const TSQLDBLibraryLoader& loader = info.SqlConnection()->Loader();
    EXPECT_TRUE(loader.Enabled);
    EXPECT_EQ(loader.LibraryName, picked);
    EXPECT_EQ(loader.ConnectionType, "Firebird");
    EXPECT_EQ(info.ZeosConnection()->LibraryLocation, picked);

    // A missing file, a directory and an empty string are each stored as given, but both drivers
    // are left without a library and the loader stays disabled.
    for (const char* missing : {"/no/such/libfbclient.so", "/etc", ""}) {
        info.SetLibraryLocation(missing);
        EXPECT_EQ(info.LibraryLocation(), missing);
        EXPECT_FALSE(loader.Enabled) << missing;
        EXPECT_EQ(loader.LibraryName, "") << missing;
        EXPECT_EQ(info.ZeosConnection()->LibraryLocation, "") << missing;
    }
}

// A bare or relative name would be searched for again when the library is loaded, and
// could find another file than the one checked: the engines get the checked file.
TEST(ConnectionInfo, ARelativeLibraryLocationIsHandedOnAsTheFileThatWasChecked) {
    const std::filesystem::path picked = std::filesystem::u8path(sys::ExecutablePath());
    const std::filesystem::path before = std::filesystem::current_path();
    TQdDbConnectionInfo info(true);
    info.SetDbType(dtSQLite);
    // The bare file name resolves only from the executable's directory, and the working directory
    // is restored before any check so later tests do not run elsewhere.
    std::filesystem::current_path(picked.parent_path());
    info.SetLibraryLocation(picked.filename().string());
    std::filesystem::current_path(before);

    // The description keeps the name as typed, and only the engines receive the resolved absolute
    // path.
    EXPECT_EQ(info.LibraryLocation(), picked.filename().string());
    const TSQLDBLibraryLoader& loader = info.SqlConnection()->Loader();
    ASSERT_TRUE(loader.Enabled);
    EXPECT_TRUE(std::filesystem::path(loader.LibraryName).is_absolute()) << loader.LibraryName;
    EXPECT_TRUE(std::filesystem::equivalent(loader.LibraryName, picked)) << loader.LibraryName;
    EXPECT_EQ(info.ZeosConnection()->LibraryLocation, loader.LibraryName);
}

TEST(ConnectionInfo, SavedLineTextCarriesTheSavedFieldsEncodedOnlyWhenOneHoldsASemicolon) {
    TQdDbConnectionInfo info(false);
    info.SetDbType(dtPostgreSql);
    info.SetServer("h");
    info.SetDatabase("d");
    info.SetUsername("u");
    info.SetPassword("p;w=d");
    info.SetPort(-1);
    info.SetSchema("ignored");
    info.SetDbEngineType(deZeos);
    info.SetWebServiceURL("ignored");
    // Only kind, server, database, user, password and port are saved; schema, engine and URL are
    // left out, and the kind is written as its number. The ";" in the password triggers the
    // aEncoded=1 prefix, with ";" and "=" percent-encoded.
    EXPECT_EQ(info.GetConnectionString(),
              "aEncoded=1;aDbType=5;aServer=h;aDatabase=d;aUsername=u;aPassword=p%3Bw%3Dd;aPort=-1;");
    info.SetPassword("p=w%d");
    // Without a ";" the line is unencoded, and "=" and "%" are written as they are.
    EXPECT_EQ(info.GetConnectionString(), "aDbType=5;aServer=h;aDatabase=d;aUsername=u;aPassword=p=w%d;aPort=-1;");
}

class Assign : public ::testing::Test {
protected:
    Assign() {
        source.SetDbType(dtMsSql);
        source.SetServer("sql.example");
        source.SetDatabase("Sales");
        source.SetUsername("sa");
        source.SetPassword("pw");
        source.SetPort(1433);
        source.SetSchema("sales");
        source.SetDbEngineType(deZeos);
        source.SetLibraryLocation("/etc/hostname");
        source.SetWebServiceURL("http://ws");
        source.SetWebServiceToken("token");
        source.SetWebServiceDbType("MsSql");
        source.SetProperties(TStringList{"extra=1"});
    }
    // A description with drivers and every field set, used as the Assign source.
    TQdDbConnectionInfo source{true};
};

TEST_F(Assign, CopiesTheConnectionFieldsButNotLibraryLocationOrWebServiceDbType) {
    TQdDbConnectionInfo target(false);
    target.SetLibraryLocation("/own/lib.so");
    target.SetWebServiceDbType("own");
    target.Assign(source);
    // Equal connection lines show that kind, server, database, user, password and port were all
    // copied.
    EXPECT_EQ(target.GetConnectionString(), source.GetConnectionString());
    EXPECT_EQ(target.Schema(), "sales");
    EXPECT_EQ(target.DbEngineType(), deZeos);
    EXPECT_EQ(target.WebServiceURL(), "http://ws");
    EXPECT_EQ(target.WebServiceToken(), "token");
    EXPECT_EQ(target.LibraryLocation(), "/own/lib.so");
    EXPECT_EQ(target.WebServiceDbType(), "own");
}

TEST_F(Assign, GivesNewDriverObjectsConfiguredFromTheSource) {
    TQdDbConnectionInfo target(false);
    target.Assign(source);
    ASSERT_TRUE(target.HasConnections());
    EXPECT_NE(target.SqlConnection(), source.SqlConnection());
    EXPECT_NE(target.ZeosConnection(), source.ZeosConnection());

    TSQLConnector& connector = *target.SqlConnection();
    EXPECT_EQ(connector.HostName, "sql.example");
    EXPECT_EQ(connector.ConnectorType, "MSSQLServer");
    EXPECT_EQ(connector.DatabaseName, "Sales");
    EXPECT_EQ(connector.UserName, "sa");
    EXPECT_EQ(connector.Password, "pw");
    // The new drivers are built from the fields alone, so the source's extra property line is not
    // carried over. The loader stays disabled because the target's library location is empty and
    // is not copied.
    EXPECT_EQ(connector.Params, (TStringList{"Port=1433"}));  // nothing else of the source's list
    EXPECT_FALSE(connector.Loader().Enabled);

    const TZConnection& zeos = *target.ZeosConnection();
    EXPECT_EQ(zeos.HostName, "sql.example");
    EXPECT_EQ(zeos.User, "sa");
    EXPECT_EQ(zeos.Password, "pw");
    EXPECT_EQ(zeos.Protocol, "mssql");
    EXPECT_EQ(zeos.Port, 1433);
    EXPECT_EQ(zeos.Database, "[Sales]");
    EXPECT_EQ(zeos.LibraryLocation, "");
    EXPECT_TRUE(zeos.Properties.IsEmpty());
    EXPECT_TRUE(zeos.AutoCommit());  // unlike the connection CreateConnections makes
}

TEST_F(Assign, AssignedDriversOnARecordGetPortChangesOnlyAtOpen) {
    TQdDbConnectionInfo target(false);
    target.Assign(source);
    target.SetPort(2000);
    // On a record given drivers by Assign, SetPort leaves the drivers as they were until Open.
    EXPECT_EQ(target.ZeosConnection()->Port, 1433);
    EXPECT_EQ(target.SqlConnection()->Params, (TStringList{"Port=1433"}));
    target.SetDbEngineType(deNone);
    target.Open();
    EXPECT_EQ(target.ZeosConnection()->Port, 2000);
    // Open updates the Zeos port, but the SQLdb parameters keep the port line they were built
    // with.
    EXPECT_EQ(target.SqlConnection()->Params, (TStringList{"Port=1433"}));
}

TEST_F(Assign, ReplacesTheTargetsOwnObjectsAndKeepsThemWhereTheSourceHasNone) {
    TQdDbConnectionInfo target(true);
    const std::weak_ptr<TSQLConnector> oldConnector = target.SqlConnection();
    const std::weak_ptr<TZConnection> oldZeos = target.ZeosConnection();
    target.Assign(source);
    // Expired weak pointers show that the target's old driver objects are released, not kept
    // alongside the new ones.
    EXPECT_TRUE(oldConnector.expired());
    EXPECT_TRUE(oldZeos.expired());

    TQdDbConnectionInfo record(false);
    record.SetServer("from-record");
    const std::shared_ptr<TSQLConnector> kept = target.SqlConnection();
    target.Assign(record);
    // A source without drivers leaves the target's own driver objects in place while the fields
    // are still copied.
    EXPECT_EQ(target.SqlConnection(), kept);
    EXPECT_EQ(target.Server(), "from-record");

    // A description assigned to itself keeps working.
    target.Assign(target);
    EXPECT_EQ(target.Server(), "from-record");
    EXPECT_TRUE(target.HasConnections());
}

}  // namespace
