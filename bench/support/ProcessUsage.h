#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What this process, or a child it runs, uses as the operating system counts it, and
// the one request a benchmark makes of the disks (Linux; elsewhere the sizes and times
// are 0, flushing does nothing and no child can be run).
int64_t ResidentBytes();
int64_t PeakResidentBytes();
// User plus system time of the process so far.
double CpuSeconds();
// Gives freed heap back to the system, so that a following ResidentBytes counts only
// what is still in use.
void ReturnFreedMemory();

// Writes every file system's dirty pages out (sync(2)), so that a step that commits row
// by row does not wait behind what an earlier step left in the page cache.
void FlushFileSystems();

// The path of this program, to run it again as a child.
std::string SelfProgram();

struct ChildUsage {
    int exitCode = -1;  // 128 + the signal's number when a signal ended it
    int64_t peakResidentBytes = 0;
};

// Runs `argv` (argv[0] the program's path) to its end with this process's environment
// and standard streams. Raises std::runtime_error when it cannot be started.
ChildUsage RunChild(const std::vector<std::string>& argv);
