#pragma once
#include <string>

#include "MyHandles.h"
#include "drivers/Driver.h"

namespace drivers::mysql {

// One open connection, shared by the connection object and the statements prepared on
// it. Closing it makes those statements fail cleanly instead of touching a freed handle.
class MySession {
public:
    // Connects; raises DriverError with the server's message when it refuses.
    MySession(const MyApi& api, const ConnectParams& params, bool autoCommit);

    const MyApi& Api() const { return api_; }
    bool IsOpen() const { return conn_ != nullptr; }
    void Close() { conn_.reset(); }
    // The live handle; raises DriverError when the session was closed.
    MYSQL* Handle() const;

    void SetAutoCommit(bool on);
    void Commit();
    void Rollback();
    // Runs a statement of the driver's own that returns no rows.
    void Exec(const std::string& sql);

private:
    const MyApi& api_;
    MyConnPtr conn_;
};

}  // namespace drivers::mysql
