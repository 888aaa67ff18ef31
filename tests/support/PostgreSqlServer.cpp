/*
 * Brings up a throw-away PostgreSQL server for tests from the binaries under kBin. It writes the
 * password to a private file and runs initdb as the server account, then starts postgres on a
 * freshly picked loopback port. Each start attempt reports its pid through `record` before
 * waiting. When the process exits early, it retries on another port, up to kPortAttempts tries.
 * Once the server answers, it creates the default database over TCP with the test login.
 */
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "ServerClients.h"
#include "ServerLaunchers.h"
#include "ServerProcess.h"

namespace testsupport {
namespace {

const std::string kBin = "/usr/lib/postgresql/15/bin/";

}  // namespace

StartedServer StartPostgreSql(const std::string& folder, const std::string& password, Durability durability,
                              const RecordPid& record) {
    namespace fs = std::filesystem;
    // PostgreSQL refuses to run as root.
    const std::string account = ServerAccount("postgres");
    const std::string data = folder + "/data";
    const std::string passwordFile = folder + "/password";
    const std::string log = folder + "/postgresql.log";
    fs::create_directories(folder);
    {
        std::ofstream out(passwordFile);
        out << password << '\n';
    }
    // The file is made owner-only before the folder is handed to the account, so only that account
    // and root can read the password while initdb uses it.
    fs::permissions(passwordFile, fs::perms::owner_read | fs::perms::owner_write);
    GiveTo(folder, account);

    // scram-sha-256 for every connection, local ones included: the tests need real
    // password checks.
    const int initdb = RunProcess(
        {{kBin + "initdb", "--pgdata=" + data, "--username=" + std::string(kTestUser), "--pwfile=" + passwordFile,
          "--auth=scram-sha-256", "--encoding=UTF8", "--locale=C.UTF-8", "--no-sync", "--no-instructions"},
         {},
         account,
         folder,
         log});
    // Removed whether or not initdb succeeded, so the password never stays on disk after set-up.
    fs::remove(passwordFile);
    if (initdb != 0) {
        throw std::runtime_error("initdb failed (exit " + std::to_string(initdb) + ")\n" + LogTail(log));
    }

    // attempt counts from 1: an early exit on attempts 1 and 2 retries with a new port, and on the
    // third the exit is reported as an error.
    for (int attempt = 1;; ++attempt) {
        const int port = FreeLoopbackPort();
        std::vector<std::string> argv{
            kBin + "postgres", "-D", data, "-p", std::to_string(port), "-c", "listen_addresses=127.0.0.1", "-c",
            "unix_socket_directories=" + folder, "-c", "max_connections=200",
            // the server's own count of the statements a test or
            // benchmark sends, utility statements included
            "-c", "shared_preload_libraries=pg_stat_statements", "-c", "pg_stat_statements.track=all"};
        // Durability is worthless for throw-away test data; skipping it keeps tests fast.
        if (durability == Durability::Fast) {
            argv.insert(argv.end(), {"-c", "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off",
                                     "-c", "shared_buffers=32MB"});
        }
        const pid_t pid = StartProcess({argv, {}, account, folder, log});
        // Recorded before the wait, so an interrupted start can still stop this process.
        record(pid, kBin + "postgres", SIGINT);
        // PQping succeeds as soon as the server accepts connections, before any login is tried.
        const WaitResult result = WaitUntilAnswering(pid, [&] { return PostgreSqlAnswers("127.0.0.1", port); });
        if (result == WaitResult::Exited && attempt < kPortAttempts) continue;
        if (result != WaitResult::Answers) {
            throw std::runtime_error(std::string("postgres ") +
                                     (result == WaitResult::Exited ? "exited" : "did not answer in time") + "\n" +
                                     LogTail(log));
        }
        StartedServer server;
        server.settings = {"127.0.0.1", port, kTestUser, password, kDefaultDatabase};
        server.pid = pid;
        server.program = kBin + "postgres";
        server.stopSignal = SIGINT;  // "fast" shutdown: does not wait for clients to leave
        // Runs in the "postgres" database because the default database does not exist yet; cloning
        // template0 with ENCODING 'UTF8' gives an empty UTF-8 database.
        PostgreSqlExecute(server.settings, "postgres",
                          "CREATE DATABASE " + std::string(kDefaultDatabase) + " TEMPLATE template0 ENCODING 'UTF8'");
        return server;
    }
}

}  // namespace testsupport
