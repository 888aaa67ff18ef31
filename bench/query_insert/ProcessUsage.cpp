/*
 * Reports the process's memory and CPU use from /proc/self/statm and getrusage on Linux, and
 * returns 0 for every measure elsewhere. ReturnFreedMemory trims the malloc heap so that a
 * following resident reading counts only memory still in use.
 */
#include "ProcessUsage.h"

#if defined(__linux__)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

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
    // The second statm field is resident pages. An unreadable file gives 0.
    if (!(statm >> sizePages >> residentPages)) return 0;
    return residentPages * sysconf(_SC_PAGESIZE);
}

// On Linux ru_maxrss is in kilobytes, hence the factor of 1024.
int64_t PeakResidentBytes() { return static_cast<int64_t>(Usage().ru_maxrss) * 1024; }

double CpuSeconds() {
    const rusage usage = Usage();
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

void ReturnFreedMemory() { malloc_trim(0); }
#else
int64_t ResidentBytes() { return 0; }
int64_t PeakResidentBytes() { return 0; }
double CpuSeconds() { return 0; }
void ReturnFreedMemory() {}
#endif
