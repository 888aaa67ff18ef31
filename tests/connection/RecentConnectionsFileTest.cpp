/*
 * Tests how TQdDbConnectionInfos keeps recent connections in a file: each entry becomes one line
 * of key=value pairs ended by ";", scrambled by TQdCryptorEngine with the list's CryptorSettings
 * and followed by CR LF. The fixture gives each test a private temporary folder, plus helpers to
 * read and write raw bytes, to scramble a plain line as the program does and to build an entry.
 * The tests cover round trips, which lines a load skips, line endings, key case, the aEncoded form
 * used for values holding ";", reading lines without that marker, scrambler settings, Exists, file
 * permissions and replacement, failed saves, list ownership and the file-name helpers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "QdDbType.h"
#include "QdFileNames.h"
#include "data/Errors.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace fs = std::filesystem;

namespace {

class RecentConnectionsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A random number plus the test name keeps parallel or leftover runs from sharing a
        // folder; remove_all clears any earlier folder of the same name.
        dir_ = fs::temp_directory_path() / ("tabulon-recent-" + std::to_string(std::random_device{}()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Files are saved into a folder of the user's own only, whatever the umask.
        fs::permissions(dir_, fs::perms::owner_all);
        // Only the name is set here; each test writes the file itself.
        file_ = (dir_ / "recent.dtc").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Read(const std::string& path) {
        // Binary mode keeps CR LF as two bytes, so line endings compare exactly.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    static void Write(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    // Scrambles a plain saved line, with the default key or another one, to forge file content
    // that a load must accept or reject.
    static std::string Line(const std::string& savedLine, uint16_t key = TQdCryptorSettings::kDefaultKey) {
        TQdCryptorSettings settings;
        settings.key = key;
        return TQdCryptorEngine::Encrypt(savedLine, settings);
    }

    static TQdDbConnectionInfo* Entry(TQdDatabaseType kind, const std::string& server, const std::string& database,
                                      const std::string& user, const std::string& password, int port) {
        // With false the entry has no driver objects, so the setters only store values.
        auto* info = new TQdDbConnectionInfo(false);
        info->SetDbType(kind);
        info->SetServer(server);
        info->SetDatabase(database);
        info->SetUsername(user);
        info->SetPassword(password);
        info->SetPort(port);
        // Callers hand the pointer to a list through Add or wrap it in a unique_ptr.
        return info;
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(RecentConnectionsFile, SavesScrambledCrLfLinesAndLoadsThemBack) {
    TQdDbConnectionInfos list;
    list.Add(Entry(dtPostgreSql, "db.example", "sales", "ann", "s3cret", 5433));
    TQdDbConnectionInfo* sqlite = Entry(dtSQLite, "", "C:\\data\\shop.db", "", "", 0);
    sqlite->SetDbEngineType(deZeos);
    sqlite->SetSchema("main");
    list.Add(sqlite);
    list.SaveToFile(file_);

    const std::string content = Read(file_);
    // dtPostgreSql is saved as kind 5 and dtSQLite as 3; the keys keep this order and every pair
    // ends with ";".
    const std::string first =
        Line("aDbType=5;aServer=db.example;aDatabase=sales;aUsername=ann;aPassword=s3cret;aPort=5433;");
    // The engine and schema set above are not part of the saved line.
    const std::string second = Line("aDbType=3;aServer=;aDatabase=C:\\data\\shop.db;aUsername=;aPassword=;aPort=0;");
    EXPECT_EQ(content, first + "\r\n" + second + "\r\n");
    // The scrambled text holds only upper-case hexadecimal digits, with CR LF between lines.
    EXPECT_EQ(content.find_first_not_of("0123456789ABCDEF\r\n"), std::string::npos);

    TQdDbConnectionInfos loaded;
    loaded.LoadFromFile(file_, false);
    ASSERT_EQ(loaded.Count(), 2);
    const TQdDbConnectionInfo& pg = loaded.Items(0);
    EXPECT_EQ(pg.DbType(), dtPostgreSql);
    EXPECT_EQ(pg.Server(), "db.example");
    EXPECT_EQ(pg.Database(), "sales");
    EXPECT_EQ(pg.Username(), "ann");
    EXPECT_EQ(pg.Password(), "s3cret");
    EXPECT_EQ(pg.Port(), 5433);
    // Loaded with false, the entry has no driver objects.
    EXPECT_EQ(pg.SqlConnection(), nullptr);
    // Only the saved-line fields travel; the rest keeps a new description's defaults.
    const TQdDbConnectionInfo& lite = loaded.Items(1);
    EXPECT_EQ(lite.Database(), "C:\\data\\shop.db");
    // deSqlDB is what a new description holds, since the deZeos set before saving was not written.
    EXPECT_EQ(lite.DbEngineType(), deSqlDB);
    EXPECT_EQ(lite.Schema(), "");
}

TEST_F(RecentConnectionsFile, EntriesAreMadeWithTheGivenCreateConnectionsFlag) {
    // A one-line file forged with the default key.
    Write(file_, Line("aDbType=5;aServer=h;aDatabase=d;aUsername=u;aPassword=p;aPort=7;") + "\r\n");
    TQdDbConnectionInfos loaded;
    loaded.LoadFromFile(file_, true);
    ASSERT_EQ(loaded.Count(), 1);
    // Loaded with true, each entry gets driver objects and its setters pass every value on to
    // them.
    ASSERT_TRUE(loaded.Items(0).HasConnections());
    // The setters ran, so the values reached the driver objects.
    EXPECT_EQ(loaded.Items(0).SqlConnection()->HostName, "h");
    EXPECT_EQ(loaded.Items(0).ZeosConnection()->Port, 7);
}

TEST_F(RecentConnectionsFile, UnreadableLinesAreSkippedAndTheOthersLoad) {
    const std::string good1 = Line("aDbType=2;aServer=one;aDatabase=d;aUsername=u;aPassword=p;aPort=3306;");
    const std::string good2 = Line("aDbType=0;aServer=two;aDatabase=d;aUsername=u;aPassword=p;aPort=1433;");
    // Each of these must be skipped: a wrong key, an empty line, no aPort, a kind that is not a
    // number, an empty kind, a port past the int range (99999999999 is more than 2147483647), and
    // text that is not hexadecimal.
    const std::string lines[] = {
        Line("aDbType=2;aServer=other-key;aDatabase=d;aUsername=u;aPassword=p;aPort=1;", 0x1234),
        "",
        Line("aDbType=2;aServer=no-port;aDatabase=d;aUsername=u;aPassword=p;"),
        Line("aDbType=x2;aServer=bad-kind;aDatabase=d;aUsername=u;aPassword=p;aPort=1;"),
        Line("aDbType=;aServer=empty-kind;aDatabase=d;aUsername=u;aPassword=p;aPort=1;"),
        Line("aDbType=2;aServer=bad-port;aDatabase=d;aUsername=u;aPassword=p;aPort=99999999999;"),
        "ZZ-not-hex-at-all",
    };
    std::string content = good1 + "\r\n";
    for (const std::string& line : lines) content += line + "\r\n";
    content += good2 + "\r\n";
    Write(file_, content);

    TQdDbConnectionInfos loaded;
    loaded.LoadFromFile(file_, false);
    // Only the two good lines survive, in file order.
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Items(0).Server(), "one");
    EXPECT_EQ(loaded.Items(1).Server(), "two");
}

TEST_F(RecentConnectionsFile, ReadsLinesEndedByCrLfLfOrCr) {
    const std::string a = Line("aDbType=5;aServer=a;aDatabase=;aUsername=;aPassword=;aPort=1;");
    const std::string b = Line("aDbType=5;aServer=b;aDatabase=;aUsername=;aPassword=;aPort=2;");
    // The last line has no ending at all, so a final line without a break must load too.
    for (const std::string ending : {"\r\n", "\n", "\r"}) {
        Write(file_, a + ending + b);
        TQdDbConnectionInfos loaded;
        loaded.LoadFromFile(file_, false);
        ASSERT_EQ(loaded.Count(), 2);
        EXPECT_EQ(loaded.Items(1).Port(), 2);
    }
}

TEST_F(RecentConnectionsFile, KindKeysAreFoundRegardlessOfCaseAndKindIsKeptAsRead) {
    // Keys match without regard to case; kind 42 is kept as the number read, a negative port is
    // accepted, and the missing aDatabase leaves an empty string.
    Write(file_, Line("ADBTYPE=42;aserver=s;aPort=-5;aPassword=x=y;") + "\r\n");
    TQdDbConnectionInfos loaded;
    loaded.LoadFromFile(file_, false);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(static_cast<int>(loaded.Items(0).DbType()), 42);
    EXPECT_EQ(loaded.Items(0).Server(), "s");
    EXPECT_EQ(loaded.Items(0).Port(), -5);
    EXPECT_EQ(loaded.Items(0).Password(), "x=y");  // the text after the FIRST "="
    EXPECT_EQ(loaded.Items(0).Database(), "");
}

TEST_F(RecentConnectionsFile, LongLineReadsBackWhole) {
    TQdDbConnectionInfos list;
    list.Add(Entry(dtMySql, "srv", "", "usr", "pwd", 3306));
    // Pads the database so the whole line is exactly 200 characters, whatever length the other
    // fields take.
    list.Items(0).SetDatabase(std::string(200 - list.Items(0).GetConnectionString().size(), 'd'));
    ASSERT_EQ(list.Items(0).GetConnectionString().size(), 200u);
    list.SaveToFile(file_);
    // Each plain character becomes two hexadecimal digits, so 200 become 400, plus 2 for CR LF.
    EXPECT_EQ(Read(file_).size(), 400u + 2u);

    TQdDbConnectionInfos loaded;
    loaded.LoadFromFile(file_, false);
    ASSERT_EQ(loaded.Count(), 1);
    // The long line reads back unchanged.
    EXPECT_EQ(loaded.Items(0).GetConnectionString(), list.Items(0).GetConnectionString());
}

// A value holding ";" once cut its item short, and what followed could pass for another
// key (a database "x;aPort=1" set the port). Such a line is now marked and encoded;
// every other line is written as before, so earlier versions read it as they did.
TEST_F(RecentConnectionsFile, EveryValueSurvivesASaveAndALoad) {
    struct Case {
        const char* value;
        bool encoded;
    };
    // encoded is true exactly where the value holds ";"; values with "%", "=" or a line break are
    // written as they are, and a line break is harmless since the scrambled line is all
    // hexadecimal.
    const Case cases[] = {
        {"ab;cd", true},     {";", true},           {"x;aPort=1", true},      {"a;b=c%3B", true},
        {"trailing;", true}, {"aEncoded=1", false}, {"x=y", false},           {"=", false},
        {"100%", false},     {"%3B", false},        {"line\r\nbreak", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TQdDbConnectionInfos list;
        list.Add(Entry(dtPostgreSql, c.value, c.value, c.value, c.value, 5432));
        list.SaveToFile(file_);
        const std::string content = Read(file_);
        // Drops the closing CR LF and unscrambles with default settings to get the plain line.
        const std::string line = TQdCryptorEngine::Decrypt(content.substr(0, content.size() - 2), TQdCryptorSettings{});
        const std::string v = c.value;
        const std::string asBefore =
            "aDbType=5;aServer=" + v + ";aDatabase=" + v + ";aUsername=" + v + ";aPassword=" + v + ";aPort=5432;";
        // Only the prefix is checked, since the values after it are written in encoded form.
        if (c.encoded)
            EXPECT_EQ(line.rfind("aEncoded=1;aDbType=5;aServer=", 0), 0u) << line;
        else
            EXPECT_EQ(line, asBefore);

        TQdDbConnectionInfos loaded;
        loaded.LoadFromFile(file_, false);
        ASSERT_EQ(loaded.Count(), 1);
        const TQdDbConnectionInfo& entry = loaded.Items(0);
        EXPECT_EQ(entry.Server(), v);
        EXPECT_EQ(entry.Database(), v);
        EXPECT_EQ(entry.Username(), v);
        EXPECT_EQ(entry.Password(), v);
        EXPECT_EQ(entry.Port(), 5432);
    }
}

TEST_F(RecentConnectionsFile, LinesOfEarlierVersionsReadAsTheyDid) {
    struct Case {
        const char* what;
        const char* line;
        const char* database;
        const char* password;
        int port;
    };
    // Without aEncoded a value ends at the first ";", a piece with no "=" is ignored, the first of
    // two equal keys wins (port 1 over 7), and "%" sequences stay as written.
    const Case cases[] = {
        {"a password cut at its \";\"", "aDbType=5;aServer=h;aDatabase=d;aUsername=u;aPassword=ab;cd;aPort=7;", "d",
         "ab", 7},
        {"a database that set the port", "aDbType=5;aServer=h;aDatabase=x;aPort=1;aUsername=u;aPassword=p;aPort=7;",
         "x", "p", 1},
        {"percent signs are not decoded", "aDbType=5;aServer=h;aDatabase=a%3Bb;aUsername=u;aPassword=100%;aPort=7;",
         "a%3Bb", "100%", 7},
        {"\"=\" in a value", "aDbType=5;aServer=h;aDatabase=d;aUsername=u;aPassword=x=y=;aPort=7;", "d", "x=y=", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(file_, Line(c.line) + "\r\n");
        TQdDbConnectionInfos loaded;
        loaded.LoadFromFile(file_, false);
        ASSERT_EQ(loaded.Count(), 1);
        EXPECT_EQ(loaded.Items(0).Database(), c.database);
        EXPECT_EQ(loaded.Items(0).Password(), c.password);
        EXPECT_EQ(loaded.Items(0).Port(), c.port);
    }
}

TEST_F(RecentConnectionsFile, AnEncodedLineThatIsDamagedIsSkipped) {
    const std::string good = "aEncoded=1;aDbType=5;aServer=h;aDatabase=d%3bx;aUsername=u;aPassword=p;aPort=7;";
    // %G1 has a digit that is not hexadecimal and p%3 ends before its second digit, so both lines
    // are skipped and only the good one loads.
    Write(file_, Line("aEncoded=1;aDbType=5;aServer=%G1;aDatabase=d;aUsername=u;aPassword=p;aPort=7;") + "\r\n" +
                     Line("aEncoded=1;aDbType=5;aServer=h;aDatabase=d;aUsername=u;aPassword=p%3;aPort=7;") + "\r\n" +
                     Line(good) + "\r\n");
    TQdDbConnectionInfos loaded;
    loaded.LoadFromFile(file_, false);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Items(0).Database(), "d;x");  // either case of hexadecimal digit
}

TEST_F(RecentConnectionsFile, MissingFileKeepsTheEntriesAndAnEmptyListWritesAnEmptyFile) {
    TQdDbConnectionInfos list;
    list.Add(Entry(dtOracle, "h", "orcl", "scott", "tiger", 1521));
    // A missing file leaves the list as it was instead of clearing it.
    list.LoadFromFile((dir_ / "absent.dtc").string(), false);
    EXPECT_EQ(list.Count(), 1);

    Write(file_, Line("aDbType=5;aServer=h;aDatabase=;aUsername=;aPassword=;aPort=1;") + "\r\n");
    TQdDbConnectionInfos empty;
    // Saving an empty list writes a zero-byte file over the one just written.
    empty.SaveToFile(file_);
    EXPECT_EQ(Read(file_), "");
    // Loading a file that exists replaces the list's entries, so reading the empty file leaves
    // none.
    list.LoadFromFile(file_, false);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(RecentConnectionsFile, OtherScramblerSettingsReadOnlyTheirOwnFiles) {
    TQdDbConnectionInfos list;
    // Both the key and the multiplier must match for a reader to decode the lines.
    list.CryptorSettings.key = 0x0101;
    list.CryptorSettings.multiplier = 7;
    list.Add(Entry(dtMySql, "h", "d", "u", "p", 1));
    list.SaveToFile(file_);

    TQdDbConnectionInfos withDefaults;
    withDefaults.LoadFromFile(file_, false);
    // Every line fails to decode with the defaults and is skipped, leaving zero entries.
    EXPECT_EQ(withDefaults.Count(), 0);
    // With its own settings the list reads its file back, its one entry replaced by the one read.
    list.LoadFromFile(file_, false);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).Server(), "h");
}

TEST_F(RecentConnectionsFile, ExistsComparesSavedFieldsIgnoringLetterCase) {
    TQdDbConnectionInfos list;
    list.Add(Entry(dtPostgreSql, "Host", "Sales", "Ann", "PassWord", 5432));

    struct Case {
        const char* what;
        TQdDatabaseType kind;
        const char* server;
        const char* password;
        int port;
        bool exists;
    };
    const Case cases[] = {
        {"same", dtPostgreSql, "Host", "PassWord", 5432, true},
        {"letter case differs", dtPostgreSql, "HOST", "password", 5432, true},
        {"other password", dtPostgreSql, "Host", "PassWord2", 5432, false},
        {"other port", dtPostgreSql, "Host", "PassWord", 5433, false},
        {"other kind", dtMySql, "Host", "PassWord", 5432, false},
        // Only A to Z fold; other bytes compare as they are.
        {"non-ASCII letter case", dtPostgreSql, "H\xC3\x96st", "PassWord", 5432, false},
    };
    for (const Case& c : cases) {
        // Database ("sALES" against "Sales") and user ("ann" against "Ann") also differ in case in
        // every probe, so those fold too.
        std::unique_ptr<TQdDbConnectionInfo> probe(Entry(c.kind, c.server, "sALES", "ann", c.password, c.port));
        // Engine, schema and web-service fields are not compared.
        probe->SetDbEngineType(deZeos);
        probe->SetSchema("other");
        probe->SetWebServiceURL("http://x");
        EXPECT_EQ(list.Exists(*probe), c.exists) << c.what;
    }
}

TEST_F(RecentConnectionsFile, FileIsOwnerOnlyAndReplacesAPlantedLinkInsteadOfFollowingIt) {
    const std::string victim = (dir_ / "victim.txt").string();
    Write(victim, "precious");
    std::error_code refused;
    // The error_code overload lets a refused link fail quietly instead of throwing.
    fs::create_symlink(victim, file_, refused);
    if (refused)  // Windows lets few users make symbolic links; a hard link shows the same fault
        fs::create_hard_link(victim, file_);

    TQdDbConnectionInfos list;
    list.Add(Entry(dtPostgreSql, "h", "d", "u", "secret", 5432));
    // The save must put a new file in place of the link instead of writing through it, which the
    // untouched text of the linked file shows.
    list.SaveToFile(file_);

    EXPECT_FALSE(fs::is_symlink(file_));
    EXPECT_EQ(Read(victim), "precious");
#ifndef _WIN32  // no mode bits there: the file takes the access list of the user's private folder
    const fs::perms perms = fs::status(file_).permissions();
    // Only owner read and write may remain once every other bit is masked in.
    EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
    TQdDbConnectionInfos loaded;
    loaded.LoadFromFile(file_, false);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Items(0).Password(), "secret");
}

TEST_F(RecentConnectionsFile, FailedSaveRaisesAndLeavesTheOldFileAndNoSibling) {
    // A directory at the path: the new file cannot be renamed over it.
    fs::create_directories(file_);
    Write((fs::path(file_) / "inside").string(), "old");
    TQdDbConnectionInfos list;
    list.Add(Entry(dtPostgreSql, "h", "d", "u", "p", 1));
    // The directory blocks the final step, and the save must raise std::runtime_error.
    EXPECT_THROW(list.SaveToFile(file_), std::runtime_error);
    EXPECT_EQ(Read((fs::path(file_) / "inside").string()), "old");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
    // The only entry is the directory at file_, so no temporary file was left beside it.
    EXPECT_EQ(entries, 1);
}

TEST_F(RecentConnectionsFile, ListOwnershipFollowsItsFlag) {
    TQdDbConnectionInfo kept(false);
    {
        // With false the list borrows its items, so neither Delete nor its destructor frees them.
        TQdDbConnectionInfos borrowing(false);
        borrowing.Add(&kept);
        EXPECT_EQ(&borrowing.Items(0), &kept);
        // Items checks its index and raises EListError past the end.
        EXPECT_THROW(borrowing.Items(1), EListError);
        borrowing.Delete(0);
        // The same object may be added again after Delete.
        borrowing.Add(&kept);
    }  // must not free `kept`
    kept.SetServer("still alive");
    EXPECT_EQ(kept.Server(), "still alive");
}

TEST(RecentConnectionsFileName, IsTheExecutablesNameWithTheExtensionDtc) {
    struct Case {
        const char* path;
        const char* name;
        const char* withDtc;
    };
    // ChangeFileExt replaces only the last extension, so app.tar.gz becomes app.tar.dtc, while the
    // dot in the folder v1.2 is not taken for one; both separators are handled.
    const Case cases[] = {
        {"C:\\Program Files\\Tabulon\\Tabulon.exe", "Tabulon.exe", "C:\\Program Files\\Tabulon\\Tabulon.dtc"},
        {"/usr/bin/tabulon", "tabulon", "/usr/bin/tabulon.dtc"},
        {"/opt/v1.2/tabulon", "tabulon", "/opt/v1.2/tabulon.dtc"},
        {"D:app.tar.gz", "app.tar.gz", "D:app.tar.dtc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ChangeFileExt(c.path, ".dtc"), c.withDtc) << c.path;
    }
}

}  // namespace
