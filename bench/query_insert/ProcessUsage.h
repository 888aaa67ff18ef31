#pragma once
#include <cstdint>

// What this process uses as the operating system counts it (Linux; 0 elsewhere).
int64_t ResidentBytes();
int64_t PeakResidentBytes();
// User plus system time of the process so far.
double CpuSeconds();
// Gives freed heap back to the system, so that a following ResidentBytes counts only
// what is still in use.
void ReturnFreedMemory();
