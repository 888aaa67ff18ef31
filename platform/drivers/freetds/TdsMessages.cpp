/*
 * Routes DB-Library's process-wide error and message callbacks to the sink of the connection a
 * message belongs to. The sink is looked up by DBPROCESS in a mutex-guarded registry. Failing
 * that, the thread-local sink installed by ScopedThreadSink is used, and with neither the message
 * is dropped. IsErrorMessage decides which collected messages count as failures.
 */
#include "TdsMessages.h"

#include <mutex>
#include <unordered_map>

namespace drivers::freetds {

namespace {

// DB-Library's severity of a purely informational library message.
constexpr int kLibraryInfoSeverity = 1;
// "TDS version downgraded": the server chose an older protocol, the session still works.
constexpr int kVersionDowngraded = 100;

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<DBPROCESS*, TdsMessageSink*>& Registry() {
    static std::unordered_map<DBPROCESS*, TdsMessageSink*> sinks;
    return sinks;
}

thread_local TdsMessageSink* threadSink = nullptr;

TdsMessageSink* SinkFor(DBPROCESS* process) {
    if (process) {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto found = Registry().find(process);
        // The lock covers only the lookup; the sink's Add runs outside it.
        if (found != Registry().end()) return found->second;
    }
    return threadSink;
}

}  // namespace

bool IsErrorMessage(const TdsMessage& message) {
    // Server messages of severity 10 or lower are informational. Library messages count unless
    // they are SYBESMSG, the version downgrade notice or of informational severity.
    if (message.source == TdsMessage::Source::Server) return message.severity > 10;
    return message.number != SYBESMSG && message.number != kVersionDowngraded &&
           message.severity > kLibraryInfoSeverity;
}

bool TdsMessageSink::HasError() const {
    for (const TdsMessage& message : messages_)
        if (IsErrorMessage(message)) return true;
    return false;
}

void RegisterProcess(DBPROCESS* process, TdsMessageSink* sink) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // A registered sink receives every later message of that process until UnregisterProcess, so
    // it has to stay alive until then.
    Registry()[process] = sink;
}

void UnregisterProcess(DBPROCESS* process) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(process);
}

// Saves the previous thread sink and restores it on destruction, so scopes nest.
ScopedThreadSink::ScopedThreadSink(TdsMessageSink* sink) : previous_(threadSink) { threadSink = sink; }

ScopedThreadSink::~ScopedThreadSink() { threadSink = previous_; }

int TdsErrorHandler(DBPROCESS* process, int severity, int dberr, int oserr, char* dberrstr, char* oserrstr) {
    if (TdsMessageSink* sink = SinkFor(process)) {
        TdsMessage message;
        message.source = TdsMessage::Source::Library;
        message.number = dberr;
        message.severity = severity;
        message.text = dberrstr ? dberrstr : "";
        // Operating system text is kept only when an OS error number came with it.
        if (oserr > 0 && oserrstr) message.osText = oserrstr;
        sink->Add(std::move(message));
    }
    // INT_EXIT would end the whole program; cancelling lets the failing call return FAIL.
    return INT_CANCEL;
}

int TdsMessageHandler(DBPROCESS* process, DBINT msgno, int msgstate, int severity, char* msgtext, char* srvname,
                      char* procname, int line) {
    if (TdsMessageSink* sink = SinkFor(process)) {
        TdsMessage message;
        message.source = TdsMessage::Source::Server;
        message.number = msgno;
        message.severity = severity;
        message.state = msgstate;
        message.text = msgtext ? msgtext : "";
        sink->Add(std::move(message));
    }
    return 0;
}

}  // namespace drivers::freetds
