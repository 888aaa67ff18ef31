/*
 * Reads a streamed result row by row while letting the session cut in. Drain packs the remaining
 * rows into strings to free the connection, and Next serves those before fetching more. When the
 * rows end, Finish records the row count and checks that no further results follow. A server error
 * or extra results become failure_, which Next raises once the buffered rows are used up. Discard
 * and Abandon drop the unread rows when the reader gives up or the connection closes.
 */
#include "MyRowStream.h"

#include <cstring>

#include "MyError.h"
#include "MySession.h"

namespace drivers::mysql {

namespace {

// A row kept in memory as one string: each value's length (-1 for NULL), then its bytes.
std::string Pack(MYSQL_ROW row, const unsigned long* lengths, size_t count) {
    std::string packed;
    for (size_t c = 0; c < count; ++c) {
        // For example, NULL packs as the length -1 alone and "ab" as 2 followed by its two bytes,
        // so an empty value (length 0) stays distinct from NULL.
        const int64_t length = row[c] ? static_cast<int64_t>(lengths[c]) : -1;
        packed.append(reinterpret_cast<const char*>(&length), sizeof length);
        if (length > 0) packed.append(row[c], lengths[c]);
    }
    return packed;
}

void Unpack(const std::string& packed, std::vector<std::optional<std::string_view>>& cells) {
    size_t at = 0;
    for (auto& cell : cells) {
        int64_t length;
        // memcpy rather than a cast, because a length can sit at any offset in the string.
        std::memcpy(&length, packed.data() + at, sizeof length);
        at += sizeof length;
        if (length < 0) {
            cell.reset();
            continue;
        }
        cell.emplace(packed.data() + at, static_cast<size_t>(length));
        at += static_cast<size_t>(length);
    }
}

}  // namespace

MyRowStream::MyRowStream(const MyApi& api, MySession& session, MYSQL* conn, MyResultPtr rows, int64_t* rowsAffected)
    : api_(api), session_(&session), conn_(conn), rowsAffected_(rowsAffected), rows_(std::move(rows)) {
    const MYSQL_FIELD* fields = api_.mysql_fetch_fields(rows_.get());
    fields_.assign(fields, fields + api_.mysql_num_fields(rows_.get()));
}

MYSQL_ROW MyRowStream::Fetch() {
    if (!rows_) return nullptr;
    MYSQL_ROW row = api_.mysql_fetch_row(rows_.get());
    if (row) {
        ++received_;
        return row;
    }
    // A null row means either the end of the rows or a failure; only the error number tells them
    // apart.
    if (api_.mysql_errno(conn_)) failure_ = session_->Failure();
    Finish();
    return nullptr;
}

void MyRowStream::Finish() {
    rows_.reset();
    // After a failure the row count is left unset and no further results are read.
    if (failure_) return;
    *rowsAffected_ = received_;
    // Only a text of one statement streams, so nothing should follow; should the server
    // still send more, its rows must not pass for this statement's.
    bool more = false;
    for (int next; (next = api_.mysql_next_result(conn_)) >= 0;) {
        if (next > 0) {
            failure_ = session_->Failure();
            return;
        }
        more = true;
        // Each extra result is stored and freed at once, only to get it off the connection.
        MyResultPtr(api_.mysql_store_result(conn_), MyResultDeleter{&api_});
    }
    if (more)
        failure_ = DriverError("The statement text ran as several statements; its rows cannot be told apart");
    else
        session_->Succeeded();
}

bool MyRowStream::Next(std::vector<std::optional<std::string_view>>& cells) {
    cells.resize(fields_.size());
    if (!drained_.empty()) {
        // unpacked_ owns the bytes the returned views point into until the next call.
        unpacked_ = std::move(drained_.front());
        drained_.pop_front();
        Unpack(unpacked_, cells);
        return true;
    }
    MYSQL_ROW row = Fetch();
    if (!row) {
        if (failure_) throw *failure_;
        return false;
    }
    const unsigned long* lengths = api_.mysql_fetch_lengths(rows_.get());
    for (size_t c = 0; c < fields_.size(); ++c) {
        if (row[c])
            cells[c].emplace(row[c], lengths[c]);
        else
            cells[c].reset();
    }
    return true;
}

void MyRowStream::Drain() {
    while (MYSQL_ROW row = Fetch())
        drained_.push_back(Pack(row, api_.mysql_fetch_lengths(rows_.get()), fields_.size()));
}

void MyRowStream::Discard() {
    drained_.clear();
    if (!rows_) return;
    // freeing a result read with mysql_use_result reads the rest of its rows off
    rows_.reset();
    Finish();
}

void MyRowStream::Abandon() {
    if (rows_ && !failure_) failure_ = DriverError("The MySQL/MariaDB connection was closed while its rows were read");
    rows_.reset();
}

}  // namespace drivers::mysql
