#pragma once
#include <exception>
#include <utility>

// The program's one guard around event handlers: a failure inside a handler becomes an
// error message box and ends that handler. No exception may cross Qt's event loop, so
// every handler that can fail is connected through Guarded:
//
//   connect(ui->btnAccept, &QPushButton::clicked, this, Guarded(this, &TForm::btnAcceptClick));
//
// Controls the handler changed before it failed stay changed.

// Shows the failure's message in an error message box.
void ReportFailure(const std::exception_ptr& failure) noexcept;

template <typename Handler>
void RunGuarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ReportFailure(std::current_exception());
    }
}

// A slot that calls `handler` on `receiver` inside the guard, with the signal's arguments.
template <typename Receiver, typename... Args>
auto Guarded(Receiver* receiver, void (Receiver::*handler)(Args...)) {
    return [receiver, handler](Args... args) { RunGuarded([&] { (receiver->*handler)(args...); }); };
}
