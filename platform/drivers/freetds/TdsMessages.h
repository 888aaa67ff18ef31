#pragma once
#include <sybdb.h>

#include <string>
#include <vector>

// DB-Library reports failures through two process-wide callbacks, not through return
// values. The callbacks file each message with the connection it concerns, so parallel
// connections never see each other's messages.
namespace drivers::freetds {

struct TdsMessage {
    enum class Source { Server, Library };
    Source source = Source::Server;
    int number = 0;
    int severity = 0;
    int state = 0;
    std::string text;
    std::string osText;  // the operating system's own text (library messages only)
};

// True for a message that means the operation failed: server messages above severity 10
// and library messages other than notes and the pointer to the server's messages.
bool IsErrorMessage(const TdsMessage& message);

// The messages of one connection since the last Clear.
class TdsMessageSink {
public:
    void Add(TdsMessage message) { messages_.push_back(std::move(message)); }
    void Clear() { messages_.clear(); }
    const std::vector<TdsMessage>& Messages() const { return messages_; }
    bool HasError() const;

private:
    std::vector<TdsMessage> messages_;
};

// Routes the messages about `process` to `sink` until Unregister.
void RegisterProcess(DBPROCESS* process, TdsMessageSink* sink);
void UnregisterProcess(DBPROCESS* process);

// While alive, messages about a process that is not registered (the one dbopen is still
// making, or none at all) go to `sink`, on the calling thread only.
class ScopedThreadSink {
public:
    explicit ScopedThreadSink(TdsMessageSink* sink);
    ~ScopedThreadSink();
    ScopedThreadSink(const ScopedThreadSink&) = delete;
    ScopedThreadSink& operator=(const ScopedThreadSink&) = delete;

private:
    TdsMessageSink* previous_;
};

// The callbacks given to dberrhandle and dbmsghandle.
int TdsErrorHandler(DBPROCESS* process, int severity, int dberr, int oserr, char* dberrstr, char* oserrstr);
int TdsMessageHandler(DBPROCESS* process, DBINT msgno, int msgstate, int severity, char* msgtext, char* srvname,
                      char* procname, int line);

}  // namespace drivers::freetds
