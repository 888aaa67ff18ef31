#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// One piece of work at a time run on a thread of its own while the thread that started it
// goes on: a copy's destination sends one batch of rows while the next batch is read. The
// thread is started with the first task and ends with the object, which waits for the
// task still running. Where no thread can be started, Start runs the task itself.
//
// Start, Wait and Collect belong to one thread, the owner; the task's thread touches only
// what the task touches, and the owner must leave that alone until Wait or Collect.
class TaskInFlight {
public:
    TaskInFlight() = default;
    ~TaskInFlight();
    TaskInFlight(const TaskInFlight&) = delete;
    TaskInFlight& operator=(const TaskInFlight&) = delete;

    // Raises std::logic_error while a task started earlier is not yet collected.
    void Start(std::function<void()> task);
    // Until the task started last has ended; what it raised is kept for Collect.
    void Wait() noexcept;
    // Wait, then raises what the task raised; afterwards no task is left to collect.
    void Collect();

private:
    void Run();

    bool started_ = false;  // the owner's own: a task was started and is not yet collected
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> task_;  // set until the thread has run it
    bool running_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace engine
