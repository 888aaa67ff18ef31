#include <filesystem>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "ServerClients.h"
#include "ServerLaunchers.h"
#include "ServerProcess.h"

namespace testsupport {
namespace {

const std::string kServer = "/usr/sbin/mariadbd";

// Durability is worthless for throw-away test data; skipping it keeps set-up and tests
// fast. mariadb-install-db hands these on to the server it bootstraps with.
const std::vector<std::string> kFastStorage{"--innodb-flush-log-at-trx-commit=0", "--innodb-doublewrite=0",
                                            "--innodb-flush-method=nosync", "--innodb-buffer-pool-size=64M"};
// The server's own storage defaults, as users run it. LOAD DATA LOCAL INFILE is the
// bulk path a benchmark compares copies with; the tests never use it.
const std::vector<std::string> kDurableStorage{"--local-infile=1"};

// Our login for TCP (127.0.0.1, names are not resolved) and the socket (localhost);
// root gets the same password instead of none.
std::string CreateLogins(const std::string& password) {
    std::string sql;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const std::string user = "'" + std::string(kTestUser) + "'@'" + host + "'";
        sql += "CREATE USER " + user + " IDENTIFIED BY '" + password + "';";
        sql += "GRANT ALL PRIVILEGES ON *.* TO " + user + " WITH GRANT OPTION;";
    }
    sql += "CREATE DATABASE " + std::string(kDefaultDatabase) + " CHARACTER SET utf8mb4;";
    sql += "ALTER USER 'root'@'localhost' IDENTIFIED BY '" + password + "';";
    return sql;
}

}  // namespace

StartedServer StartMariaDb(const std::string& folder, const std::string& password, Durability durability,
                           const RecordPid& record) {
    namespace fs = std::filesystem;
    const std::string account = ServerAccount("mysql");
    // As root the server must be told whom to run as; otherwise it runs as us.
    std::vector<std::string> user;
    if (!account.empty()) user.push_back("--user=" + account);
    const std::string data = folder + "/data";
    const std::string socket = folder + "/mariadb.sock";
    const std::string log = folder + "/mariadb.log";
    // Its own file: one we opened as root would be closed to the server's error log.
    const std::string installLog = folder + "/mariadb-install.log";
    fs::create_directories(folder);
    GiveTo(folder, account);

    std::vector<std::string> install{"/usr/bin/mariadb-install-db",
                                     "--no-defaults",
                                     "--datadir=" + data,
                                     "--auth-root-authentication-method=normal",
                                     "--skip-test-db",
                                     "--skip-name-resolve"};
    install.insert(install.end(), user.begin(), user.end());
    install.insert(install.end(), kFastStorage.begin(), kFastStorage.end());
    const int installed = RunProcess({install, {}, "", folder, installLog});
    if (installed != 0) {
        // The script ends with a page of general advice; the server's own reason is above it.
        throw std::runtime_error("mariadb-install-db failed (exit " + std::to_string(installed) + ")\n" +
                                 LogTail(installLog, 80));
    }

    for (int attempt = 1;; ++attempt) {
        const int port = FreeLoopbackPort();
        std::vector<std::string> argv{kServer,
                                      "--no-defaults",
                                      "--datadir=" + data,
                                      "--port=" + std::to_string(port),
                                      "--bind-address=127.0.0.1",
                                      "--socket=" + socket,
                                      "--pid-file=" + folder + "/mariadb.pid",
                                      "--log-error=" + log,
                                      "--skip-name-resolve",
                                      "--character-set-server=utf8mb4",
                                      "--collation-server=utf8mb4_unicode_ci",
                                      "--max-connections=300"};
        argv.insert(argv.end(), user.begin(), user.end());
        const std::vector<std::string>& storage = durability == Durability::Fast ? kFastStorage : kDurableStorage;
        argv.insert(argv.end(), storage.begin(), storage.end());
        // What the server says before its error log is open (a refused option, a file it
        // cannot write) goes to its own output.
        const pid_t pid = StartProcess({argv, {}, "", folder, folder + "/mariadbd.out"});
        record(pid, kServer, SIGTERM);
        const ServerSettings root{"localhost", 0, "root", "", ""};
        const WaitResult result = WaitUntilAnswering(pid, [&] {
            try {
                MariaDbExecute(root, "SELECT 1", socket);
                return true;
            } catch (const std::runtime_error&) {
                return false;
            }
        });
        if (result == WaitResult::Exited && attempt < kPortAttempts) continue;
        if (result != WaitResult::Answers) {
            throw std::runtime_error(std::string("mariadbd ") +
                                     (result == WaitResult::Exited ? "exited" : "did not answer in time") + "\n" +
                                     LogTail(log) + LogTail(folder + "/mariadbd.out"));
        }
        MariaDbExecute(root, CreateLogins(password), socket);
        StartedServer server;
        server.settings = {"127.0.0.1", port, kTestUser, password, kDefaultDatabase};
        server.pid = pid;
        server.program = kServer;
        server.stopSignal = SIGTERM;
        MariaDbExecute(server.settings, "SELECT 1");  // the login works over TCP
        return server;
    }
}

}  // namespace testsupport
