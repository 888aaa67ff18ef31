/*
 * Drives PostgreSQL through libpq directly for the bench. It either runs one prepared INSERT per
 * row, each committing on its own since no transaction is opened, or one COPY FROM STDIN fed in
 * chunks. The client connects when constructed. Each load builds rows from CopyRowSource by index
 * and sends them as text, except the blob, which goes as binary bytea. Every failure throws
 * std::runtime_error with libpq's error message.
 */
#include <libpq-fe.h>

#include <charconv>
#include <stdexcept>

#include "BulkRowText.h"
#include "CopyColumns.h"
#include "CopyRows.h"
#include "DirectClient.h"

namespace {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Sends a COPY buffer once it holds this much.
constexpr size_t kCopyChunk = 256 * 1024;

// Placeholder writer for CopyInsertSql; for example, 3 gives "$3".
std::string DollarMarker(int i) {
    std::string marker(1, '$');
    return marker += std::to_string(i);
}

// Formats a number into its own buffer. The returned pointer stays valid only until the next Of on
// the same object, which is why each numeric parameter has its own Number.
class Number {
public:
    template <typename T>
    const char* Of(T value) {
        *std::to_chars(text_, text_ + sizeof text_ - 1, value).ptr = '\0';
        return text_;
    }

private:
    char text_[32];
};

class PostgreSqlClient final : public DirectClient {
public:
    explicit PostgreSqlClient(const BenchTarget& target) {
        const std::string port = std::to_string(target.port);
        const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char* values[] = {target.host.c_str(),     port.c_str(), target.user.c_str(), target.password.c_str(),
                                target.database.c_str(), nullptr};
        // libpq returns a connection object even on failure, so the reset comes first and
        // PQerrorMessage has something to read.
        conn_.reset(PQconnectdbParams(keys, values, 0));
        if (PQstatus(conn_.get()) != CONNECTION_OK) Fail("connect");
    }

    void InsertEachCommitted(const std::string& table, int64_t rows) override {
        Expect(
            PQprepare(conn_.get(), "copy_insert", CopyInsertSql(dtPostgreSql, table, DollarMarker).c_str(), 0, nullptr),
            PGRES_COMMAND_OK, "prepare");
        constexpr int kParams = 13;
        const char* params[kParams];
        // Lengths matter only for the binary parameter; libpq ignores them for text ones.
        int lengths[kParams] = {};
        const int formats[kParams] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};  // the blob as binary bytea
        Number id, qty, big, ratio;
        auto text = [](const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; };
        CopyRowSource source;
        for (int64_t i = 0; i < rows; ++i) {
            const CopyRow& row = source.Row(i);
            params[0] = id.Of(row.id);
            // A null pointer sends SQL NULL.
            params[1] = row.qty ? qty.Of(*row.qty) : nullptr;
            params[2] = big.Of(row.big);
            params[3] = row.price.c_str();
            params[4] = text(row.fine);
            params[5] = ratio.Of(row.ratio);
            params[6] = text(row.name);
            params[7] = text(row.notes);
            params[8] = row.data ? row.data->data() : nullptr;
            lengths[8] = row.data ? static_cast<int>(row.data->size()) : 0;
            params[9] = row.bornText.c_str();
            params[10] = row.alarmText.c_str();
            params[11] = row.stamp ? row.stampText.c_str() : nullptr;
            // Booleans go as PostgreSQL's text forms t and f.
            params[12] = row.active ? "t" : "f";
            Expect(PQexecPrepared(conn_.get(), "copy_insert", kParams, params, lengths, formats, 0), PGRES_COMMAND_OK,
                   "insert");
        }
    }

    // Sends the lines in buffers of at least kCopyChunk bytes, flushing early on the last row,
    // then ends the copy and reads its result. With rows 0, only the end is sent.
    void BulkLoad(const std::string& table, int64_t rows) override {
        const std::string sql =
            "COPY " + QuoteIdentifier(dtPostgreSql, table) + " (" + CopyColumnList(dtPostgreSql) + ") FROM STDIN";
        Expect(PQexec(conn_.get(), sql.c_str()), PGRES_COPY_IN, "COPY");
        CopyRowSource source;
        std::string buffer;
        // The spare room above the chunk avoids a reallocation for the line that crosses the
        // threshold, as long as that line is shorter than it.
        buffer.reserve(kCopyChunk + 4096);
        for (int64_t i = 0; i < rows; ++i) {
            AppendBulkLine(buffer, source.Row(i), BulkFormat::PostgreSqlCopy);
            if (buffer.size() >= kCopyChunk || i + 1 == rows) {
                if (PQputCopyData(conn_.get(), buffer.data(), static_cast<int>(buffer.size())) != 1) Fail("COPY data");
                buffer.clear();
            }
        }
        // A null error message ends the copy normally rather than aborting it.
        if (PQputCopyEnd(conn_.get(), nullptr) != 1) Fail("COPY end");
        // After this check, every remaining result is drained so the connection is idle for the
        // next command.
        Expect(PQgetResult(conn_.get()), PGRES_COMMAND_OK, "COPY");
        while (PGresult* rest = PQgetResult(conn_.get())) PQclear(rest);
    }

private:
    [[noreturn]] void Fail(const char* what) const {
        throw std::runtime_error(std::string("PostgreSQL ") + what + ": " + PQerrorMessage(conn_.get()));
    }
    // Takes ownership of the result, so it is cleared even when Fail throws.
    void Expect(PGresult* raw, ExecStatusType expected, const char* what) const {
        const ResultPtr result(raw, &PQclear);
        if (PQresultStatus(raw) != expected) Fail(what);
    }

    std::unique_ptr<PGconn, decltype(&PQfinish)> conn_{nullptr, &PQfinish};
};

}  // namespace

// The constructor throws when the connection is not OK, so a returned client is connected.
std::unique_ptr<DirectClient> ConnectDirectPostgreSql(const BenchTarget& target) {
    return std::make_unique<PostgreSqlClient>(target);
}
