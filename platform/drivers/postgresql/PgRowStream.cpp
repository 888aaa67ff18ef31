/*
 * Hands out one streamed statement's rows as text views. The first row comes from the result that
 * described the columns, and later rows come from Receive, one PGresult at a time. Drain packs the
 * rows still on the connection into strings, which Next returns in order. Errors are kept in
 * failure_ and raised by Next only after every row before them has been returned.
 */
#include "PgRowStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PgError.h"

namespace drivers::postgresql {

// columns_ is declared before description_, so PQnfields reads `first` before it is moved;
// reordering these members would break this.
PgRowStream::PgRowStream(const PgApi& api, PGconn* conn, PgResultPtr first, int64_t* rowsAffected)
    : api_(api),
      conn_(conn),
      rowsAffected_(rowsAffected),
      columns_(api.PQnfields(first.get())),
      description_(std::move(first)),
      current_(OwnResult(api, nullptr)) {}

PgRowStream::Arrival PgRowStream::Receive() {
    current_.reset(api_.PQgetResult(conn_));
    if (!current_) {
        // single-row mode ends the rows with an empty result; none means the link broke
        failure_ = MakePgError(api_, conn_, nullptr);
        receiving_ = false;
        return Arrival::End;
    }
    switch (api_.PQresultStatus(current_.get())) {
        case PGRES_SINGLE_TUPLE: return Arrival::Row;
        // PQcmdTuples gives the row count as text, for example "3" for SELECT 3.
        case PGRES_TUPLES_OK: *rowsAffected_ = std::strtoll(api_.PQcmdTuples(current_.get()), nullptr, 10); break;
        default: failure_ = MakePgError(api_, conn_, current_.get()); break;
    }
    current_.reset();
    FinishStatement();
    return Arrival::End;
}

void PgRowStream::FinishStatement() {
    receiving_ = false;
    // Only a text of one statement streams, so nothing should follow; should the server
    // still send more, its rows must not pass for this statement's.
    bool more = false;
    while (PGresult* raw = api_.PQgetResult(conn_)) {
        more = true;
        api_.PQclear(raw);
    }
    if (more && !failure_)
        failure_ = DriverError("The statement text ran as several statements; its rows cannot be told apart");
}

bool PgRowStream::Next(std::vector<std::optional<std::string_view>>& cells) {
    cells.resize(columns_);
    const PGresult* row = nullptr;
    // The first row sits in the describing result and goes out before any drained row.
    if (firstPending_) {
        firstPending_ = false;
        row = description_.get();
    } else if (!drained_.empty()) {
        // Kept in a member so the views stay valid until the next call.
        unpacked_ = std::move(drained_.front());
        drained_.pop_front();
        Unpack(unpacked_, cells);
        return true;
    } else if (receiving_ && Receive() == Arrival::Row) {
        row = current_.get();
    }
    if (!row) {
        // failure_ is kept, so every later call throws again.
        if (failure_) throw *failure_;
        return false;
    }
    for (int c = 0; c < columns_; ++c) {
        if (api_.PQgetisnull(row, 0, c))
            cells[c].reset();
        else
            cells[c].emplace(api_.PQgetvalue(row, 0, c), static_cast<size_t>(api_.PQgetlength(row, 0, c)));
    }
    return true;
}

// A row kept in memory as one string: each value's length (-1 for NULL), then its bytes.
std::string PgRowStream::Pack(const PgApi& api, const PGresult* row) {
    // Example: "ab" then NULL packs to 4 bytes holding 2, then "ab", then 4 bytes holding -1, for
    // 10 bytes in all; an empty value is its length alone.
    std::string packed;
    for (int c = 0, count = api.PQnfields(row); c < count; ++c) {
        const int32_t length = api.PQgetisnull(row, 0, c) ? -1 : api.PQgetlength(row, 0, c);
        packed.append(reinterpret_cast<const char*>(&length), sizeof length);
        if (length > 0) packed.append(api.PQgetvalue(row, 0, c), static_cast<size_t>(length));
    }
    return packed;
}

void PgRowStream::Unpack(const std::string& packed, std::vector<std::optional<std::string_view>>& cells) const {
    size_t at = 0;
    for (int c = 0; c < columns_; ++c) {
        int32_t length;
        // memcpy is used because the lengths lie at any offset; they are read in the same host
        // byte order that Pack wrote them.
        std::memcpy(&length, packed.data() + at, sizeof length);
        at += sizeof length;
        if (length < 0) {
            cells[c].reset();
            continue;
        }
        cells[c].emplace(packed.data() + at, static_cast<size_t>(length));
        at += static_cast<size_t>(length);
    }
}

// The first row is not packed: it stays in description_ until Next takes it.
void PgRowStream::Drain() {
    while (receiving_ && Receive() == Arrival::Row) drained_.push_back(Pack(api_, current_.get()));
    current_.reset();
}

// Receive stores errors instead of throwing, and every End path clears receiving_, so the loop
// ends.
void PgRowStream::Discard() noexcept {
    while (receiving_) Receive();
    current_.reset();
    drained_.clear();
}

void PgRowStream::Abandon() {
    // Nothing is read from the connection; rows already drained still come out of Next before this
    // failure.
    if (receiving_ && !failure_)
        failure_ = DriverError("The PostgreSQL connection was closed while its rows were read");
    receiving_ = false;
    current_.reset();
}

}  // namespace drivers::postgresql
