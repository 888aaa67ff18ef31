#pragma once
#include <chrono>

#include "ProcessUsage.h"

// Wall-clock and client CPU time of one loop. The CPU time is what this process spent
// (the query layer's own cost shows there); the wall-clock time includes the server.
struct LoopTiming {
    double seconds = 0;
    double cpuSeconds = 0;
};

class Stopwatch {
public:
    Stopwatch() : wallStart_(std::chrono::steady_clock::now()), cpuStart_(CpuSeconds()) {}
    LoopTiming Elapsed() const {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count(),
                CpuSeconds() - cpuStart_};
    }

private:
    std::chrono::steady_clock::time_point wallStart_;
    double cpuStart_;
};
