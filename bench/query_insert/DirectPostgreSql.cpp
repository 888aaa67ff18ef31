/*
 * Times a PostgreSQL insert loop on libpq. It connects from the target's five fields and prepares
 * "bench_insert" with $n markers. For each row it renders the numbers and dates as text and sends
 * the payload as binary bytea. In TransactionPerRow mode each row sits between BEGIN and COMMIT.
 * Check owns every result, so each one is cleared, including when it throws.
 */
#include <libpq-fe.h>

#include <charconv>
#include <memory>
#include <stdexcept>

#include "BenchRows.h"
#include "DirectLoops.h"
#include "Stopwatch.h"

namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Only a command or tuples status counts as success. A null result, as from a lost connection,
// reports a fatal status and throws too.
void Check(PGconn* conn, PGresult* raw, const char* what) {
    ResultPtr result(raw, &PQclear);
    const ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("PostgreSQL ") + what + ": " + PQerrorMessage(conn));
}

// Turns position 3 into "$3".
std::string DollarMarker(int i) { return "$" + std::to_string(i); }

}  // namespace

LoopTiming RunDirectPostgreSql(const BenchTarget& target, const std::string& table, int64_t rows, DirectCommit mode) {
    const std::string port = std::to_string(target.port);
    const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* values[] = {target.host.c_str(),     port.c_str(), target.user.c_str(), target.password.c_str(),
                            target.database.c_str(), nullptr};
    Connection conn(PQconnectdbParams(keys, values, 0), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("PostgreSQL connect: ") + PQerrorMessage(conn.get()));
    PGconn* c = conn.get();

    BenchRowSource source;
    const Stopwatch stopwatch;
    Check(c, PQprepare(c, "bench_insert", DirectInsertSql(table, DollarMarker).c_str(), 0, nullptr), "prepare");

    constexpr int kParams = 10;
    // The last byte of each buffer is kept for the NUL. Sixteen bytes fit any int32 and 24 fit any
    // int64 in decimal.
    char id[16], big[24], ratio[32];
    std::string bornOn, changedAt;
    const char* params[kParams];
    // libpq reads lengths only for binary parameters. The text parameters are NUL-terminated, so
    // only lengths[6] is set.
    int lengths[kParams] = {};
    int formats[kParams] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0};  // payload as binary bytea
    for (int64_t i = 0; i < rows; ++i) {
        const BenchRow& row = source.Row(i);
        *std::to_chars(id, id + sizeof id - 1, row.id).ptr = '\0';
        *std::to_chars(big, big + sizeof big - 1, row.bigValue).ptr = '\0';
        *std::to_chars(ratio, ratio + sizeof ratio - 1, row.ratio).ptr = '\0';
        bornOn = FormatIsoDate(row.bornOn);
        changedAt = FormatIsoDateTime(row.changedAt);
        params[0] = id;
        params[1] = big;
        params[2] = row.amountText.c_str();
        params[3] = ratio;
        params[4] = row.name.c_str();
        params[5] = row.notes.c_str();
        params[6] = row.payload.data();
        lengths[6] = static_cast<int>(row.payload.size());
        params[7] = bornOn.c_str();
        params[8] = changedAt.c_str();
        // The boolean is sent as the text "t" or "f".
        params[9] = row.active ? "t" : "f";

        // Without BEGIN, each PQexecPrepared runs as its own auto-committed statement.
        if (mode == DirectCommit::TransactionPerRow) Check(c, PQexec(c, "BEGIN"), "BEGIN");
        Check(c, PQexecPrepared(c, "bench_insert", kParams, params, lengths, formats, 0), "insert");
        if (mode == DirectCommit::TransactionPerRow) Check(c, PQexec(c, "COMMIT"), "COMMIT");
    }
    return stopwatch.Elapsed();
}
