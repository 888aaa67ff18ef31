/*
 * Reads this process's own counters on Linux: resident size from /proc/self/statm, and peak size
 * and CPU time from getrusage. RunChild starts a child with posix_spawn and collects its exit
 * status and peak through wait4. Builds for other systems get stubs that report 0 or empty, and
 * RunChild there always raises.
 */
#include "ProcessUsage.h"

#include <stdexcept>

#if defined(__linux__)
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace {
rusage Usage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }
}  // namespace

int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t sizePages = 0, residentPages = 0;
    // statm gives sizes in pages, total then resident; an unreadable file gives 0.
    if (!(statm >> sizePages >> residentPages)) return 0;
    return residentPages * sysconf(_SC_PAGESIZE);
}

// ru_maxrss counts kilobytes on Linux.
int64_t PeakResidentBytes() { return static_cast<int64_t>(Usage().ru_maxrss) * 1024; }

double CpuSeconds() {
    const rusage usage = Usage();
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

void ReturnFreedMemory() { malloc_trim(0); }

void FlushFileSystems() { sync(); }

std::string SelfProgram() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

ChildUsage RunChild(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // posix_spawn takes char* but leaves the strings alone; args[0] must be a path, since
    // posix_spawn does not search PATH.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
    // posix_spawn returns its error number instead of setting errno.
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    // wait4 gives this one child's peak, where RUSAGE_CHILDREN would give the largest of all.
    int status = 0;
    rusage usage{};
    // A signal interrupting the wait retries it; any other failure raises.
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) throw std::runtime_error(std::string("waiting for a child: ") + std::strerror(errno));
    ChildUsage child;
    // A child killed by SIGKILL (9) reports 137.
    child.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    child.peakResidentBytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;
    return child;
}
#else
int64_t ResidentBytes() { return 0; }
int64_t PeakResidentBytes() { return 0; }
double CpuSeconds() { return 0; }
void ReturnFreedMemory() {}
void FlushFileSystems() {}
std::string SelfProgram() { return {}; }
ChildUsage RunChild(const std::vector<std::string>& argv) {
    throw std::runtime_error("running " + argv.at(0) + " as a measured child needs Linux");
}
#endif
