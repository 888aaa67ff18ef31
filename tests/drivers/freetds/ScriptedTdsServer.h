#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TDS 7.4 endpoint on 127.0.0.1 that plays SQL Server for the driver's tests: it accepts
// any login, writes down every batch and procedure call it receives, and answers each with
// the tokens the test's responder gives (recorded server answers), so the tests see the
// exact SQL and parameters the driver sends and how it reads what comes back.
namespace tdsscript {

// One request as the server received it: "SQL <text>" for a batch, "RPC <name> <params>"
// for a procedure call, each parameter as " @name=<type hex>:<value>" with the value as
// N'text' for character types, NULL, or hex bytes.
using Request = std::string;

// Token streams of server answers.
std::string Done(uint16_t status = 0, uint64_t rowCount = 0);
std::string DoneInProc(uint16_t status, uint64_t rowCount);
std::string ProcedureEnd();  // RETURNSTATUS 0 and the final DONEPROC of a call
std::string Error(int32_t number, uint8_t severity, const std::string& text);

// A result set: column declarations and rows of pre-encoded values.
struct Column {
    std::string name;
    std::string typeInfo;   // TYPE_INFO bytes
    uint16_t flags = 0x01;  // nullable
};
std::string Columns(const std::vector<Column>& columns);
std::string Row(const std::vector<std::string>& values);

// TYPE_INFO and value encodings of common types.
std::string IntType();
std::string IntValue(int32_t value);
std::string NVarCharType(uint16_t maxBytes);
std::string NVarCharValue(const std::string& utf8);
std::string NullValue16();  // NULL of a type with a 2-byte length
std::string DecimalType(uint8_t precision, uint8_t scale);
std::string DecimalValue(bool negative, const std::string& littleEndianMagnitude16);

class ScriptedTdsServer {
public:
    using Responder = std::function<std::string(const Request& request)>;

    // Starts listening; `respond` gives the tokens that answer each request.
    explicit ScriptedTdsServer(Responder respond);
    ~ScriptedTdsServer();

    int Port() const { return port_; }
    // The requests received so far, in order.
    std::vector<Request> Requests();

private:
    void Serve();
    void Converse(int client);

    Responder respond_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace tdsscript
