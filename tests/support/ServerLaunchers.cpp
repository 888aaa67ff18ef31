/*
 * Polls a readiness check for a started server until it answers, its process exits or
 * kAnswerTimeLimit passes.
 */
#include "ServerLaunchers.h"

#include <thread>

#include "ServerProcess.h"

namespace testsupport {

WaitResult WaitUntilAnswering(pid_t pid, const std::function<bool()>& answers) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        // A throw from `answers` leaves the loop at once and reaches the caller.
        if (answers()) return WaitResult::Answers;
        if (!ProcessAlive(pid)) return WaitResult::Exited;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return WaitResult::TimedOut;
}

}  // namespace testsupport
