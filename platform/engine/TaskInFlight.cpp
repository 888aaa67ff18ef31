/*
 * Runs one task at a time on a worker thread started with the first task. Start hands the task
 * over under the mutex and sets running_; Run waits for a task or stopping_, runs it unlocked,
 * then stores its failure and clears running_. Wait blocks until running_ is false, and Collect
 * then rethrows.
 */
#include "engine/TaskInFlight.h"

#include <stdexcept>
#include <system_error>
#include <utility>

namespace engine {

TaskInFlight::~TaskInFlight() {
    // Waiting first lets a running task finish while what it uses still exists; stopping_ then
    // wakes Run with no task, so the thread ends and can be joined.
    Wait();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TaskInFlight::Start(std::function<void()> task) {
    if (started_) throw std::logic_error("A task is still in flight: collect it before starting the next");
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // run here and now instead
        }
    }
    started_ = true;
    // Without a thread the task runs here, its failure kept for Collect as the thread would keep
    // it; running_ stays false, so Wait returns at once.
    if (!thread_.joinable()) {
        try {
            task();
        } catch (...) {
            failure_ = std::current_exception();
        }
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        task_ = std::move(task);
        running_ = true;
    }
    changed_.notify_all();
}

void TaskInFlight::Wait() noexcept {
    if (!started_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !running_; });
}

void TaskInFlight::Collect() {
    Wait();
    started_ = false;
    if (std::exception_ptr failure = std::exchange(failure_, nullptr)) std::rethrow_exception(failure);
}

void TaskInFlight::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || task_; });
        if (!task_) return;
        std::function<void()> task = std::move(task_);
        task_ = nullptr;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        // The task's own captures go here, before the owner is told it has ended.
        task = nullptr;
        lock.lock();
        failure_ = std::move(failure);
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace engine
