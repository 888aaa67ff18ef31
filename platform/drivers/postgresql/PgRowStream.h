#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PgHandles.h"
#include "drivers/Driver.h"

namespace drivers::postgresql {

// The rows of the one statement the connection is sending, in single-row mode: libpq
// holds one row at a time. The connection serves nothing else until the rows have all
// arrived, so a command issued meanwhile first has the rest read into memory (Drain),
// and a reader that gives up has it read off and dropped (Discard).
class PgRowStream {
public:
    // `first` is the statement's first row, which also describes its columns;
    // `rowsAffected` receives the row count the server reports at the end.
    PgRowStream(const PgApi& api, PGconn* conn, PgResultPtr first, int64_t* rowsAffected);
    // Rows nobody will read still have to leave the connection before it serves anything else.
    ~PgRowStream() { Discard(); }
    PgRowStream(const PgRowStream&) = delete;
    PgRowStream& operator=(const PgRowStream&) = delete;

    const PGresult* Description() const { return description_.get(); }
    // The next row's values as text (nullopt for NULL), valid until the next call. False
    // at the end; raises DriverError with the server's message when the statement failed
    // part-way, so a cut-short result is never taken for a whole one.
    bool Next(std::vector<std::optional<std::string_view>>& cells);
    void Drain();
    // The connection is closing: nothing more will arrive.
    void Abandon();

private:
    // The rows and any failure among them go unread.
    void Discard() noexcept;
    enum class Arrival { Row, End };
    // Takes the next result off the connection; on failure keeps the server's error.
    Arrival Receive();
    void FinishStatement();
    static std::string Pack(const PgApi& api, const PGresult* row);
    void Unpack(const std::string& packed, std::vector<std::optional<std::string_view>>& cells) const;

    const PgApi& api_;
    PGconn* conn_;
    int64_t* rowsAffected_;
    const int columns_;
    PgResultPtr description_;  // the first row's result
    bool firstPending_ = true;
    PgResultPtr current_;
    std::deque<std::string> drained_;  // rows read off for a command issued meanwhile
    std::string unpacked_;
    bool receiving_ = true;
    std::optional<DriverError> failure_;
};

}  // namespace drivers::postgresql
