#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <sys/types.h>

#include "TestServers.h"

namespace testsupport {

// A server that answers: what the tests need to reach it and what `stop` needs.
struct StartedServer {
    ServerSettings settings;
    pid_t pid = 0;
    std::string program;
    int stopSignal = 0;
};

// Called with the pid as soon as a server process exists, so `stop` can end it even
// when `start` itself is interrupted while waiting for the server to answer.
using RecordPid = std::function<void(pid_t pid, const std::string& program, int stopSignal)>;

// Each starts its server with its data in `folder` (created here) and throws
// std::runtime_error with the reason when the server cannot be brought up.
StartedServer StartPostgreSql(const std::string& folder, const std::string& password, Durability durability,
                              const RecordPid& record);
StartedServer StartMariaDb(const std::string& folder, const std::string& password, Durability durability,
                           const RecordPid& record);
StartedServer StartFirebird(const std::string& folder, const std::string& password, Durability durability,
                            const RecordPid& record);

// The login every server gets.
inline constexpr const char* kTestUser = "tabulon";
inline constexpr const char* kDefaultDatabase = "tabulon";
inline constexpr std::chrono::seconds kAnswerTimeLimit{60};
// A free port may be taken by someone else before the server binds it.
inline constexpr int kPortAttempts = 3;

enum class WaitResult { Answers, Exited, TimedOut };

// Polls `answers` until it returns true, the process exits or the time limit passes.
// `answers` may throw to give up at once with that reason.
WaitResult WaitUntilAnswering(pid_t pid, const std::function<bool()>& answers);

}  // namespace testsupport
