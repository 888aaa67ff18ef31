/*
 * Gives test programs the shared PostgreSQL, MariaDB and Firebird test servers and fresh databases
 * on them. Settings() loads the settings file once per process from the state folder named by
 * TABULON_TEST_SERVERS. When that variable is unset or empty, it first starts private servers
 * through the helper program and registers an exit hook that stops them. Load turns one server's
 * key-prefixed entries into a ServerSettings, and the per-server accessors cache it in function
 * statics. The New...Database helpers pair a UniqueName with a client call, and Settings() must
 * run before fbclient's first use because it may set FIREBIRD_LOCK and FIREBIRD_TMP.
 */
#include "TestServers.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "ServerClients.h"
#include "SettingsFile.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Builds one POSIX shell word: the text goes in single quotes and each embedded quote becomes '\''
// (close, escaped quote, reopen), so it's becomes 'it'\''s'. Every argument handed to std::system
// goes through here.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Servers this process started itself because it runs outside ctest.
std::string g_ownStateDir;

// Runs at exit through atexit. It asks the helper to stop the servers, then deletes the state
// folder. The command's status and removal errors are ignored, since nothing is left to report
// them to.
void StopOwnServers() {
    std::system((Quoted(TABULON_TEST_SERVERS_PROGRAM) + " stop " + Quoted(g_ownStateDir)).c_str());
    std::error_code ignored;
    fs::remove_all(g_ownStateDir, ignored);
}

std::string StartOwnServers() {
    // mkdtemp rewrites the trailing XXXXXX in place through data(), so this must be a writable
    // string whose length does not change.
    std::string dir = (fs::temp_directory_path() / "tabulon-test-state-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        throw std::runtime_error("cannot create a state folder for the test servers");
    }
    g_ownStateDir = dir;
    // Registered before the start command, so servers that a failing start already recorded in the
    // settings are still stopped when the process exits normally.
    std::atexit(StopOwnServers);
    // This process is the owner: should it die, the watchdog stops the servers.
    const std::string command =
        Quoted(TABULON_TEST_SERVERS_PROGRAM) + " start " + Quoted(dir) + " " + std::to_string(getpid());
    // A nonzero status from the shell or the helper ends here, before the settings file is looked
    // at.
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("starting the test servers failed: " + command);
    }
    return dir;
}

const SettingsFile& Settings() {
    // The lambda runs once per process. If it throws, the static stays uninitialised and the next
    // call runs the lambda again.
    static const SettingsFile settings = [] {
        const char* stateDir = std::getenv("TABULON_TEST_SERVERS");
        // An empty variable counts as unset and leads to private servers.
        const std::string dir = stateDir != nullptr && *stateDir != '\0' ? stateDir : StartOwnServers();
        const std::string path = SettingsFile::PathIn(dir);
        if (!fs::exists(path)) {
            throw std::runtime_error(
                "the test servers are not running: " + path +
                " is missing. Run the test through ctest (fixture \"servers\", test servers_start), "
                "or unset TABULON_TEST_SERVERS to let the test start its own servers.");
        }
        SettingsFile file = SettingsFile::Read(path);
        // The start command writes "ready" last, after every server has either started or recorded
        // its error. Without it, the start is still running or was interrupted.
        if (!file.Get("ready")) {
            throw std::runtime_error("the test servers did not finish starting (" + path + ")");
        }
        // Outside ctest nobody has set these yet; fbclient reads them on its first use,
        // which comes after the test asked for its servers.
        if (const auto embedded = file.Get("firebird.embedded_dir")) {
            // The 0 keeps values already present, such as those set by the ctest properties; the
            // variables are filled in only when they are missing.
            setenv("FIREBIRD_LOCK", (*embedded + "/lock").c_str(), 0);
            setenv("FIREBIRD_TMP", (*embedded + "/tmp").c_str(), 0);
        }
        return file;
    }();
    return settings;
}

ServerSettings Load(const std::string& key, const std::string& title) {
    const SettingsFile& file = Settings();
    if (const auto error = file.Get(key + ".error")) {
        throw std::runtime_error(title + " test server is not available: " + *error);
    }
    const auto port = file.Get(key + ".port");
    if (!port) {
        throw std::runtime_error(title + " test server is not available: no settings for it");
    }
    return {file.Get(key + ".host").value_or("127.0.0.1"), std::stoi(*port), file.Get(key + ".user").value_or(""),
            file.Get(key + ".password").value_or(""), file.Get(key + ".database").value_or("")};
}

// Lower-case letters, digits and '_' only: valid unquoted in every dialect and in a
// file name. The process id and a counter keep parallel tests apart.
std::string UniqueName(const std::string& prefix) {
    // Atomic, so threads of one process never draw the same number.
    static std::atomic<int> counter{0};
    std::string name;
    // At most 30 characters of the prefix are kept; anything else becomes '_'. Example:
    // "Copy-Test" gives "copy_test", and "2x" gives "t2x" through the check below. The result then
    // gets "_<pid>_<n>", e.g. "copy_test_4711_1".
    for (char c : prefix.substr(0, 30)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    }
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "t" + name;
    return name + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

}  // namespace

// Anything other than "durable", including a missing entry, means Fast.
Durability ServersDurability() {
    return Settings().Get("durability").value_or("") == "durable" ? Durability::Durable : Durability::Fast;
}

const ServerSettings& PostgreSql() {
    // Load runs on the first call only. A throw leaves the static unset, so later calls load again
    // and throw again.
    static const ServerSettings settings = Load("postgresql", "PostgreSQL");
    return settings;
}

const ServerSettings& MariaDb() {
    static const ServerSettings settings = Load("mariadb", "MariaDB");
    return settings;
}

const ServerSettings& Firebird() {
    static const ServerSettings settings = Load("firebird", "Firebird");
    return settings;
}

std::string NewPostgreSqlDatabase(const std::string& prefix) {
    const std::string name = UniqueName(prefix);
    // The statement is issued over a connection to the fixture's ready database. template0 gives
    // an empty database that may take an encoding different from the template's.
    PostgreSqlExecute(PostgreSql(), PostgreSql().database,
                      "CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'");
    return name;
}

std::string NewMariaDbDatabase(const std::string& prefix) {
    const std::string name = UniqueName(prefix);
    // The name goes into the SQL unquoted; UniqueName limits it to lower-case letters, digits and
    // '_'.
    MariaDbExecute(MariaDb(), "CREATE DATABASE " + name + " CHARACTER SET utf8mb4");
    return name;
}

std::string FirebirdConnectionString(const std::string& databasePath) {
    return Firebird().host + "/" + std::to_string(Firebird().port) + ":" + databasePath;
}

std::string NewFirebirdDatabase(const std::string& prefix) {
    // The file goes beside the ready database, in a folder the server's own account can write. For
    // example, /t/firebird/db.fdb yields /t/firebird/copy_4711_2.fdb.
    const std::string path = (fs::path(Firebird().database).parent_path() / (UniqueName(prefix) + ".fdb")).string();
    FirebirdCreateDatabase(FirebirdConnectionString(path), Firebird().user, Firebird().password, ServersDurability());
    return path;
}

std::string NewFirebirdEmbeddedDatabase(const std::string& prefix, const std::string& folder) {
    // Asked for even with a folder given: it sets the lock folder the engine needs.
    const auto ownFolder = Settings().Get("firebird.embedded_dir");
    if (!ownFolder) {
        throw std::runtime_error("the test servers gave no folder for embedded Firebird databases");
    }
    const std::string path = (fs::path(folder.empty() ? *ownFolder : folder) / (UniqueName(prefix) + ".fdb")).string();
    // Embedded attachment takes the plain path, the user SYSDBA and an empty password, with no
    // host or port.
    FirebirdCreateDatabase(path, "SYSDBA", "", ServersDurability());
    return path;
}

}  // namespace testsupport
