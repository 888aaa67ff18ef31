// tabulon_test_servers start <statedir> [<owner pid>] | stop <statedir>
//
// `start` brings up PostgreSQL, MariaDB and Firebird, each with its data in one
// temporary folder, and writes <statedir>/servers.conf: for each server either its
// settings or the reason it could not start, so tests of the other servers still run.
// It also leaves a watchdog (`watch`) that stops everything when the owner (ctest, by
// default the parent) goes away without running `stop`, e.g. when the run is
// interrupted. `stop` ends the servers (gracefully, then by force) and removes their data.
// With TABULON_TEST_SERVERS_DURABLE=1 in its environment, `start` leaves the servers'
// durability defaults (see TestServers.h).

#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>

#include <unistd.h>

#include "ServerLaunchers.h"
#include "ServerProcess.h"
#include "SettingsFile.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

struct ServerKind {
    const char* key;
    StartedServer (*start)(const std::string&, const std::string&, Durability, const RecordPid&);
};
constexpr ServerKind kServers[] = {
    {"postgresql", StartPostgreSql}, {"mariadb", StartMariaDb}, {"firebird", StartFirebird}};

// Only folders this program made are ever removed.
constexpr const char* kTempPrefix = "tabulon-servers-";

std::string EmbeddedFolder(const std::string& stateDir) { return (fs::path(stateDir) / "firebird-embedded").string(); }

std::string SelfProgram() { return fs::read_symlink("/proc/self/exe").string(); }

Durability RequestedDurability() {
    const char* durable = std::getenv("TABULON_TEST_SERVERS_DURABLE");
    return durable != nullptr && std::string(durable) == "1" ? Durability::Durable : Durability::Fast;
}

// Made up per run so no password is built into the suite. Letters and digits only,
// so it can stand inside SQL string literals as it is.
std::string NewPassword() {
    static constexpr char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    std::string password;
    for (int i = 0; i < 24; ++i) password += kAlphabet[pick(random)];
    return password;
}

// servers.conf is rewritten after every change, so an interrupted start still leaves
// the pids `stop` needs.
class Recorder {
public:
    explicit Recorder(std::string path) : path_(std::move(path)) {}
    void Set(const std::string& key, const std::string& value) {
        std::lock_guard lock(mutex_);
        file_.Set(key, value);
        file_.Write(path_);
    }

private:
    std::mutex mutex_;
    std::string path_;
    SettingsFile file_;
};

void StopServers(const std::string& stateDir) {
    const std::string path = SettingsFile::PathIn(stateDir);
    if (!fs::exists(path)) return;
    const SettingsFile settings = SettingsFile::Read(path);
    auto pidOf = [&](const std::string& key) {
        const auto value = settings.Get(key);
        return value ? static_cast<pid_t>(std::stol(*value)) : pid_t{0};
    };
    const pid_t watchdog = pidOf("watchdog.pid");
    if (watchdog != getpid() && ProcessRuns(watchdog, SelfProgram())) {
        StopProcess(watchdog, SIGTERM, std::chrono::seconds(5));
    }
    std::vector<std::thread> stopping;
    for (const ServerKind& kind : kServers) {
        const std::string key = kind.key;
        const pid_t pid = pidOf(key + ".pid");
        const auto program = settings.Get(key + ".program");
        const auto signal = settings.Get(key + ".stop_signal");
        if (program && signal && ProcessRuns(pid, *program)) {
            stopping.emplace_back([key, pid, signal = std::stoi(*signal)] {
                const auto begin = std::chrono::steady_clock::now();
                StopProcess(pid, signal, std::chrono::seconds(20));
                const auto took =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
                std::cout << key + ": stopped (" + std::to_string(took.count()) + " ms)\n";
            });
        }
    }
    for (auto& thread : stopping) thread.join();
    if (const auto temp = settings.Get("temp_root");
        temp && fs::path(*temp).filename().string().starts_with(kTempPrefix)) {
        std::error_code ignored;
        fs::remove_all(*temp, ignored);
    }
    std::error_code ignored;
    fs::remove_all(EmbeddedFolder(stateDir), ignored);
    fs::remove(path);
}

int Start(const std::string& stateDir, pid_t owner) {
    // Servers left over from an interrupted run go first.
    StopServers(stateDir);
    fs::create_directories(stateDir);
    std::string tempTemplate = (fs::temp_directory_path() / (std::string(kTempPrefix) + "XXXXXX")).string();
    if (mkdtemp(tempTemplate.data()) == nullptr) {
        std::cerr << "cannot create a temporary folder in " << fs::temp_directory_path() << "\n";
        return 1;
    }
    const std::string temp = tempTemplate;
    // The server accounts must reach their own folders inside.
    fs::permissions(temp, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);

    Recorder recorder(SettingsFile::PathIn(stateDir));
    recorder.Set("temp_root", temp);
    const pid_t watchdog =
        StartProcess({{SelfProgram(), "watch", stateDir, std::to_string(owner)}, {}, "", "/", temp + "/watchdog.log"});
    recorder.Set("watchdog.pid", std::to_string(watchdog));

    // Embedded Firebird needs no server, only a folder and a lock directory of its own.
    // It sits at a fixed place in the state folder, as the tests get FIREBIRD_LOCK from
    // their CTest properties.
    const std::string embedded = EmbeddedFolder(stateDir);
    fs::remove_all(embedded);  // left by a run that ended without settings
    fs::create_directories(embedded + "/lock");
    fs::create_directories(embedded + "/tmp");
    recorder.Set("firebird.embedded_dir", embedded);

    const Durability durability = RequestedDurability();
    recorder.Set("durability", durability == Durability::Durable ? "durable" : "fast");
    std::cout << (durability == Durability::Durable
                      ? "durability: server defaults (PostgreSQL fsync and synchronous_commit on, "
                        "InnoDB log flushed at each commit, Firebird forced writes on), "
                        "MariaDB local_infile on\n"
                      : "durability: off for speed (PostgreSQL fsync off, InnoDB flush 0, "
                        "Firebird forced writes off)\n");
    const std::string password = NewPassword();
    std::vector<std::future<void>> starting;
    for (const ServerKind& kind : kServers) {
        starting.push_back(std::async(std::launch::async, [&, kind] {
            const std::string key = kind.key;
            const RecordPid record = [&](pid_t pid, const std::string& program, int signal) {
                recorder.Set(key + ".program", program);
                recorder.Set(key + ".stop_signal", std::to_string(signal));
                recorder.Set(key + ".pid", std::to_string(pid));
            };
            const auto begin = std::chrono::steady_clock::now();
            try {
                const StartedServer server = kind.start(temp + "/" + key, password, durability, record);
                recorder.Set(key + ".host", server.settings.host);
                recorder.Set(key + ".port", std::to_string(server.settings.port));
                recorder.Set(key + ".user", server.settings.user);
                recorder.Set(key + ".password", server.settings.password);
                recorder.Set(key + ".database", server.settings.database);
                const auto took =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
                std::cout << key + ": answers on 127.0.0.1:" + std::to_string(server.settings.port) + " (" +
                                 std::to_string(took.count()) + " ms)\n";
            } catch (const std::exception& error) {
                recorder.Set(key + ".error", error.what());
                std::cout << key + ": NOT AVAILABLE: " + error.what() + "\n";
            }
        }));
    }
    for (auto& future : starting) future.get();
    recorder.Set("ready", "1");
    return 0;
}

int Watch(const std::string& stateDir, pid_t owner) {
    const std::string path = SettingsFile::PathIn(stateDir);
    const pid_t starter = getppid();
    while (fs::exists(path)) {
        if (!ProcessAlive(owner)) {
            // A `start` still at work would launch servers after we stopped the others.
            while (getppid() == starter) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::cout << "owner " << owner << " has gone; stopping the servers" << std::endl;
            StopServers(stateDir);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return 0;
}

}  // namespace
}  // namespace testsupport

int main(int argc, char** argv) {
    using namespace testsupport;
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "start" && (argc == 3 || argc == 4)) {
            return Start(argv[2], argc == 4 ? static_cast<pid_t>(std::stol(argv[3])) : getppid());
        }
        if (command == "stop" && argc == 3) {
            StopServers(argv[2]);
            return 0;
        }
        if (command == "watch" && argc == 4) {
            return Watch(argv[2], static_cast<pid_t>(std::stol(argv[3])));
        }
    } catch (const std::exception& error) {
        std::cerr << command << ": " << error.what() << "\n";
        return 1;
    }
    std::cerr << "usage: tabulon_test_servers start <statedir> [<owner pid>] | stop <statedir>\n";
    return 2;
}
