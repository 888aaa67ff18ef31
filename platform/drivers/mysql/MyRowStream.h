#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MyHandles.h"
#include "drivers/Driver.h"

namespace drivers::mysql {

class MySession;

// The rows of the one statement the server is sending (mysql_use_result): the client
// holds one row at a time. The connection serves nothing else until the rows have all
// arrived, so a command issued meanwhile first has the rest read into memory (Drain),
// and a reader that gives up has it read off and dropped (Discard).
class MyRowStream {
public:
    // `rowsAffected` receives the row count once the last row has arrived.
    MyRowStream(const MyApi& api, MySession& session, MYSQL* conn, MyResultPtr rows, int64_t* rowsAffected);
    // Rows nobody will read still have to leave the connection before it serves anything else.
    ~MyRowStream() { Discard(); }
    MyRowStream(const MyRowStream&) = delete;
    MyRowStream& operator=(const MyRowStream&) = delete;

    // The columns as the server describes them; only their types are kept once the
    // rows are gone, the names are for Columns().
    const std::vector<MYSQL_FIELD>& Fields() const { return fields_; }
    // The next row's values (nullopt for NULL), valid until the next call. False at the
    // end; raises DriverError with the server's message and code when the statement
    // failed part-way, so a cut-short result is never taken for a whole one.
    bool Next(std::vector<std::optional<std::string_view>>& cells);
    void Drain();
    // The connection is closing: nothing more will arrive.
    void Abandon();

private:
    // The rows and any failure among them go unread.
    void Discard();
    // The next row off the connection, or null at the end of the rows.
    MYSQL_ROW Fetch();
    void Finish();

    const MyApi& api_;
    MySession* session_;
    MYSQL* conn_;
    int64_t* rowsAffected_;
    MyResultPtr rows_;
    std::vector<MYSQL_FIELD> fields_;
    int64_t received_ = 0;
    std::deque<std::string> drained_;  // rows read off for a command issued meanwhile
    std::string unpacked_;
    std::optional<DriverError> failure_;
};

}  // namespace drivers::mysql
