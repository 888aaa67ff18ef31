#pragma once

#include <stdexcept>
#include <string>

#include "TestServers.h"

// The few client calls the fixture itself needs. Each throws std::runtime_error
// carrying the server's own message.
namespace testsupport {

// True once the server accepts connections (whether or not a login would succeed).
bool PostgreSqlAnswers(const std::string& host, int port);
void PostgreSqlExecute(const ServerSettings& login, const std::string& database, const std::string& sql);

// `unixSocket` non-empty: connect through that socket instead of TCP.
void MariaDbExecute(const ServerSettings& login, const std::string& sql, const std::string& unixSocket = {});

class FirebirdError : public std::runtime_error {
public:
    FirebirdError(const std::string& message, long code) : std::runtime_error(message), code_(code) {}
    // The server did not answer at all (not listening yet).
    bool Unreachable() const;

private:
    long code_;
};

// `target` is a path (embedded) or "host/port:path" (through a server). The new
// database has a UTF8 default character set, and forced writes off unless `durability`
// is Durable.
void FirebirdCreateDatabase(const std::string& target, const std::string& user, const std::string& password,
                            Durability durability);

}  // namespace testsupport
