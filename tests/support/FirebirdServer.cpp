/*
 * Starts a private Firebird server for the tests in a given folder. StartFirebird builds an
 * installation root there (its own configuration, links to the system's plugins, and a security
 * database holding the SYSDBA password) as the current user, hands the folder to the server's
 * account, starts the server on a free loopback port and waits until it can create the default
 * database. An exit before answering leads to a fresh attempt with a new port, up to
 * kPortAttempts; any other failure throws with the tail of the log.
 */
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ServerClients.h"
#include "ServerLaunchers.h"
#include "ServerProcess.h"

namespace testsupport {
namespace {

const std::string kServer = "/usr/sbin/firebird";
const std::string kSystemRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    // The stream's failure state carries over from opening, so the flush check reports a file that
    // could not be opened as well as one that could not be written.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// A private installation root: our own configuration, the system's plugins, character
// sets and messages. The server and the tools find it through FIREBIRD.
void MakeRoot(const std::string& folder, int port) {
    namespace fs = std::filesystem;
    // lock and tmp are where FIREBIRD_LOCK and FIREBIRD_TMP point, and data holds the default
    // database.
    for (const char* dir : {"lock", "tmp", "data"}) fs::create_directories(folder + "/" + dir);
    for (const char* shared : {"plugins", "intl", "firebird.msg"}) {
        // create_symlink and copy_file throw when the target exists, so the folder must be empty,
        // as StartFirebird makes it before each attempt.
        fs::create_symlink(kSystemRoot + "/" + shared, folder + "/" + shared);
    }
    fs::copy_file(kSystemRoot + "/plugins.conf", folder + "/plugins.conf");
    // The server listens on loopback only, on the chosen port, and keeps users in the folder's own
    // security database through Srp.
    WriteFile(folder + "/firebird.conf", "RemoteServicePort = " + std::to_string(port) +
                                             "\n"
                                             "RemoteBindAddress = 127.0.0.1\n"
                                             "ServerMode = Super\n"
                                             "SecurityDatabase = " +
                                             folder +
                                             "/security3.fdb\n"
                                             "AuthServer = Srp\n"
                                             "UserManager = Srp\n"
                                             "UdfAccess = None\n");
    // The alias points at the same security database, and the block forbids attaching it remotely.
    WriteFile(folder + "/databases.conf", "security.db = " + folder +
                                              "/security3.fdb\n"
                                              "{\n  RemoteAccess = false\n}\n");
}

std::vector<std::pair<std::string, std::string>> RootEnvironment(const std::string& folder) {
    // Both the server and isql read these three variables, so both use the private root rather
    // than the system installation.
    return {{"FIREBIRD", folder}, {"FIREBIRD_LOCK", folder + "/lock"}, {"FIREBIRD_TMP", folder + "/tmp"}};
}

// Our own security database, made embedded before the server runs: an empty database
// is enough, the Srp plugin adds its user table when the first user is created. So no
// copy of the system's one (readable by its service account only) is needed.
void CreateSecurityDatabase(const std::string& folder, const std::string& password, const std::string& log) {
    // The script holds the password, so it is made readable by its owner only and removed right
    // after the run, also when the run fails.
    const std::string script = folder + "/security.sql";
    WriteFile(script, "CREATE DATABASE '" + folder +
                          "/security3.fdb' USER 'SYSDBA';\n"
                          "CREATE USER SYSDBA PASSWORD '" +
                          password +
                          "' USING PLUGIN Srp;\n"
                          "COMMIT;\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // With -b, isql stops at the first error and exits nonzero, which the check below turns into
    // an exception carrying the log tail.
    const int status =
        RunProcess({{"/usr/bin/isql-fb", "-q", "-b", "-i", script}, RootEnvironment(folder), "", folder, log});
    std::filesystem::remove(script);
    if (status != 0) {
        throw std::runtime_error("creating the security database failed (exit " + std::to_string(status) + ")\n" +
                                 LogTail(log));
    }
}

}  // namespace

StartedServer StartFirebird(const std::string& folder, const std::string& password, Durability durability,
                            const RecordPid& record) {
    namespace fs = std::filesystem;
    const std::string account = ServerAccount("firebird");
    const std::string log = folder + "/firebird.log";
    for (int attempt = 1;; ++attempt) {
        // The port lives in firebird.conf, so each attempt builds a fresh root.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const int port = FreeLoopbackPort();
        MakeRoot(folder, port);
        // The security database is made as the current user before GiveTo hands the whole folder
        // to the server's account.
        CreateSecurityDatabase(folder, password, log);
        GiveTo(folder, account);
        const pid_t pid = StartProcess({{kServer}, RootEnvironment(folder), account, folder, log});
        // The pid is recorded before waiting, so it is known even when the wait throws.
        record(pid, kServer, SIGTERM);

        StartedServer server;
        server.settings = {"127.0.0.1", port, "SYSDBA", password, folder + "/data/tabulon.fdb"};
        server.pid = pid;
        server.program = kServer;
        server.stopSignal = SIGTERM;
        // Creating the default database is the first request the server must answer.
        const std::string target = "127.0.0.1/" + std::to_string(port) + ":" + server.settings.database;
        const WaitResult result = WaitUntilAnswering(pid, [&] {
            try {
                FirebirdCreateDatabase(target, server.settings.user, password, durability);
                return true;
            } catch (const FirebirdError& error) {
                // An unreachable server is not listening yet, so waiting goes on; any other error
                // is rethrown from the check.
                if (error.Unreachable()) return false;
                throw;
            }
        });
        // An exit on the last attempt falls through and throws, like a server that never answers.
        if (result == WaitResult::Exited && attempt < kPortAttempts) continue;
        if (result != WaitResult::Answers) {
            throw std::runtime_error(std::string("firebird ") +
                                     (result == WaitResult::Exited ? "exited" : "did not answer in time") + "\n" +
                                     LogTail(log));
        }
        return server;
    }
}

}  // namespace testsupport
