#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// How to run one server program or set-up tool.
struct Launch {
    std::vector<std::string> argv;                                 // argv[0] is the full path
    std::vector<std::pair<std::string, std::string>> environment;  // added to ours
    std::string user;     // run as this account when we are root; empty: as ourselves
    std::string workDir;  // must be reachable by `user`
    std::string logFile;  // stdout and stderr go here, never to the caller's pipes
};

// Starts a long-running program in its own session, so a Ctrl-C meant for ctest does
// not kill it half-way and it never holds ctest's output pipes open.
pid_t StartProcess(const Launch& launch);

// Runs a set-up tool to its end; returns its exit status (or 128 + signal).
int RunProcess(const Launch& launch);

bool ProcessAlive(pid_t pid);

// True when `pid` runs `program`: a pid read back from an old settings file may by now
// belong to some other process, which must never be signalled.
bool ProcessRuns(pid_t pid, const std::string& program);

// Sends `graceful`, waits up to `grace` for the exit, then kills. Returns at once when
// the process is already gone.
void StopProcess(pid_t pid, int graceful, std::chrono::seconds grace);

// A TCP port on 127.0.0.1 that was free a moment ago (bind to port 0, then release).
int FreeLoopbackPort();

// The account to run servers as: `preferred` when we are root (servers refuse or should
// not run as root), otherwise empty (ourselves).
std::string ServerAccount(const std::string& preferred);

// Hands `path` (recursively) to `user`; nothing to do when `user` is empty.
void GiveTo(const std::string& path, const std::string& user);

// Last lines of a log file, to put into an error message.
std::string LogTail(const std::string& logFile, size_t lines = 15);

}  // namespace testsupport
