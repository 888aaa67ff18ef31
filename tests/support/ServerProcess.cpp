/*
 * POSIX process plumbing for test servers: it launches programs as another account with output
 * sent to a log file, waits for or probes them, stops them, picks a free loopback port, hands
 * folders to an account and reads log tails. Spawn is the shared launch path. PreparedLaunch
 * builds every string, pointer array and group list in the parent; the forked child then only
 * redirects descriptors, drops privileges, changes directory and execs. StartProcess leaves the
 * child running in its own session, while RunProcess waits for it; ProcessAlive and StopProcess
 * watch and end the pids.
 */
#include "ServerProcess.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {
namespace {

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
    // True only after a successful lookup; false means the program runs as the current user with
    // no changes.
    bool change = false;
    std::string name;
};

Account LookUp(const std::string& user) {
    Account account;
    if (user.empty()) {
        return account;
    }
    // The servers start on threads of their own, and getpwnam's shared answer could
    // hand one server's folder to another's account.
    passwd entry{};
    passwd* found = nullptr;
    // getpwnam_r writes the entry's strings into this buffer; a buffer that is too small fails
    // with an error code, which is thrown below.
    std::vector<char> buffer(16384);
    const int error = getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "cannot look up the account " + user);
    }
    if (found == nullptr) {
        throw std::runtime_error("there is no account named " + user);
    }
    account.uid = entry.pw_uid;
    account.gid = entry.pw_gid;
    account.change = true;
    account.name = user;
    return account;
}

// Everything the child needs is built before fork(): between fork() and exec() the
// child of a threaded process may only make async-signal-safe calls.
struct PreparedLaunch {
    std::vector<std::string> argvStore, envStore;
    // These point into argvStore and envStore, so those vectors must not be reallocated once these
    // are filled; each array ends with the null the exec call needs.
    std::vector<char*> argv, env;
    Account account;
    std::vector<gid_t> groups;

    explicit PreparedLaunch(const Launch& launch) : argvStore(launch.argv) {
        if (argvStore.empty()) {
            throw std::invalid_argument("no program to run");
        }
        for (char** e = environ; *e != nullptr; ++e) {
            envStore.emplace_back(*e);
        }
        // Added after the inherited variables.
        for (const auto& [name, value] : launch.environment) {
            envStore.push_back(name + "=" + value);
        }
        for (auto& a : argvStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envStore) env.push_back(e.data());
        env.push_back(nullptr);
        account = LookUp(launch.user);
        if (account.change) {
            // getgrouplist takes the array size in count and sets count to the number of groups.
            // When 32 is too few, it returns -1 with count raised, and the second call fills the
            // enlarged array.
            int count = 32;
            groups.resize(count);
            if (getgrouplist(account.name.c_str(), account.gid, groups.data(), &count) < 0) {
                groups.resize(count);
                getgrouplist(account.name.c_str(), account.gid, groups.data(), &count);
            }
            groups.resize(count);
        }
    }
};

pid_t Spawn(const Launch& launch, bool newSession) {
    PreparedLaunch prepared(launch);
    // O_CLOEXEC keeps this descriptor itself out of the program. The dup2 copies below do not
    // inherit the flag, so they survive exec as stdout and stderr.
    const int log = open(launch.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + launch.logFile);
    }
    // The log file belongs to the account the program runs as.
    if (prepared.account.change && fchown(log, prepared.account.uid, prepared.account.gid) != 0) {
        close(log);
        throw std::system_error(errno, std::generic_category(), "cannot hand over " + launch.logFile);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(log);
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    if (pid == 0) {
        // Only StartProcess asks for a new session; set-up tools stay in ours.
        if (newSession) setsid();
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        if (prepared.account.change) {
            // Order matters: groups and gid can only be changed while still root, so setuid comes
            // last.
            if (setgroups(prepared.groups.size(), prepared.groups.data()) != 0 || setgid(prepared.account.gid) != 0 ||
                setuid(prepared.account.uid) != 0) {
                // 126 reports a failed account change or chdir, and 127 a failed exec; RunProcess
                // sees either one as the exit status.
                _exit(126);
            }
        }
        if (!launch.workDir.empty() && chdir(launch.workDir.c_str()) != 0) _exit(126);
        execve(prepared.argv[0], prepared.argv.data(), prepared.env.data());
        _exit(127);
    }
    // The child holds its own copies, so the parent's descriptor is no longer needed.
    close(log);
    return pid;
}

}  // namespace

pid_t StartProcess(const Launch& launch) { return Spawn(launch, true); }

int RunProcess(const Launch& launch) {
    const pid_t pid = Spawn(launch, false);
    int status = 0;
    // Retried only when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    // A tool killed by signal 9 reports 137, so any death by signal shows as non-zero.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ProcessAlive(pid_t pid) {
    if (pid <= 0) return false;
    // Our own children must be reaped, or they would look alive as zombies.
    int status = 0;
    // waitpid reaps our own child once it has exited. For a pid that is not our child it fails,
    // and the checks below decide.
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    // EPERM still means the pid exists, so only ESRCH counts as gone.
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    // An orphan that exited stays a zombie until its new parent reaps it.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state letter follows the closing parenthesis of the command name, and rfind copes with a
    // ')' inside the name: in "42 (a)b) Z 1" it finds the second one and reads 'Z'. An unreadable
    // stat file leaves text empty, which counts as alive.
    const auto close = text.rfind(')');
    return !(close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

bool ProcessRuns(pid_t pid, const std::string& program) {
    if (pid <= 0) return false;
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error) return false;
    // equivalent compares the files themselves, so a program path reached through a symlink still
    // matches; any error reads as false.
    return std::filesystem::equivalent(exe, program, error) && !error;
}

void StopProcess(pid_t pid, int graceful, std::chrono::seconds grace) {
    if (!ProcessAlive(pid)) return;
    kill(pid, graceful);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (ProcessAlive(pid)) {
        // After `grace`, SIGKILL follows, and the wait goes on for at most 50 × 100 ms = 5 s
        // before returning, dead or not.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            for (int i = 0; i < 50 && ProcessAlive(pid); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, and getsockname reads back which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is saved before close can overwrite it.
        const int saved = errno;
        close(fd);
        throw std::system_error(saved, std::generic_category(), "cannot find a free port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

// Checks the effective user id, so a set-uid root process counts as root.
std::string ServerAccount(const std::string& preferred) { return geteuid() == 0 ? preferred : std::string(); }

void GiveTo(const std::string& path, const std::string& user) {
    const Account account = LookUp(user);
    if (!account.change) return;
    auto hand = [&](const std::filesystem::path& p) {
        // lchown changes a symlink itself rather than its target.
        if (lchown(p.c_str(), account.uid, account.gid) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot hand " + p.string() + " to " + user);
        }
    };
    hand(path);
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            hand(entry.path());
        }
    }
}

std::string LogTail(const std::string& logFile, size_t lines) {
    std::ifstream in(logFile);
    std::deque<std::string> tail;
    std::string line;
    while (std::getline(in, line)) {
        tail.push_back(line);
        if (tail.size() > lines) tail.pop_front();
    }
    std::string text;
    for (const auto& l : tail) text += l + "\n";
    // A missing or unreadable file reads as no lines and gives the empty message.
    return text.empty() ? "(" + logFile + " is empty)" : logFile + ":\n" + text;
}

}  // namespace testsupport
