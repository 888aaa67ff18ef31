#include "PgSession.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PgConnectKeywords.h"
#include "PgError.h"
#include "PgResult.h"
#include "PgStatementText.h"

namespace drivers::postgresql {

namespace {

void IgnoreNotice(void*, const char*) {}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

PgConnPtr Connect(const PgApi& api, const PgKeywords& keywords) {
    std::vector<const char*> names, values;
    for (const auto& [name, value] : keywords) {
        names.push_back(name.c_str());
        values.push_back(value.c_str());
    }
    names.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname 0: a database name is never read as a connection string
    PgConnPtr conn(api.PQconnectdbParams(names.data(), values.data(), 0), PgConnDeleter{&api});
    if (conn) api.PQsetNoticeProcessor(conn.get(), IgnoreNotice, nullptr);
    return conn;
}

}  // namespace

PgSession::PgSession(const PgApi& api, const ConnectParams& params, bool autoCommit)
    : api_(api), conn_(Connect(api, BuildConnectKeywords(api, params))), autoCommit_(autoCommit) {
    if (!conn_) throw DriverError("PostgreSQL: out of memory while connecting");
    if (api.PQstatus(conn_.get()) != CONNECTION_OK) throw MakePgError(api, conn_.get(), nullptr);
}

PgSession::~PgSession() { Close(); }

bool PgSession::IsOpen() const { return conn_ && api_.PQstatus(conn_.get()) == CONNECTION_OK; }

void PgSession::Close() {
    if (auto stream = stream_.lock()) stream->Abandon();
    stream_.reset();
    deferred_.clear();
    liveSavepoint_.clear();
    conn_.reset();
}

PGconn* PgSession::Live() const {
    if (!conn_) throw DriverError("The PostgreSQL connection is closed");
    if (auto stream = stream_.lock()) stream->Drain();
    stream_.reset();
    return conn_.get();
}

PGconn* PgSession::Handle() {
    PGconn* conn = Live();
    SendDeferred();
    return conn;
}

void PgSession::SendDeferred() {
    std::vector<std::string> commands;
    commands.swap(deferred_);
    for (const std::string& sql : commands) Check(api_.PQexec(Live(), sql.c_str()));
}

void PgSession::SetAutoCommit(bool on) {
    // Turning auto-commit on ends the open transaction by committing it, as the
    // statements of a manual transaction would otherwise be left hanging.
    if (on && !autoCommit_ && conn_) Commit();
    autoCommit_ = on;
}

void PgSession::Commit() {
    PGconn* conn = Live();
    // Savepoints still to be set or released change nothing that COMMIT keeps, and a
    // deferred BEGIN means nothing has run yet; a rollback to a savepoint does: it ends
    // the failure that COMMIT would otherwise end by rolling back everything.
    const bool rollsBack = std::any_of(deferred_.begin(), deferred_.end(),
                                       [](const std::string& sql) { return StartsWith(sql.c_str(), "ROLLBACK"); });
    if (rollsBack)
        SendDeferred();
    else
        deferred_.clear();
    liveSavepoint_.clear();
    if (api_.PQtransactionStatus(conn) == PQTRANS_IDLE) return;
    EndedTransaction(Check(api_.PQexec(conn, "COMMIT")).get());
}

void PgSession::EndedTransaction(const PGresult* commit) {
    FlushDeallocations();
    // COMMIT of a transaction aborted by an earlier error rolls it back without an error
    if (commit && StartsWith(api_.PQcmdStatus(const_cast<PGresult*>(commit)), "ROLLBACK")) {
        catalog_.Clear();
        throw DriverError("The transaction was aborted by an earlier error and has been rolled back", "25P02");
    }
}

void PgSession::Rollback() {
    PGconn* conn = Live();
    deferred_.clear();
    liveSavepoint_.clear();
    catalog_.Clear();
    if (api_.PQtransactionStatus(conn) == PQTRANS_IDLE) return;
    Check(api_.PQexec(conn, "ROLLBACK"));
    FlushDeallocations();
}

void PgSession::BeginIfNeeded() {
    if (Manual() && deferred_.empty() && api_.PQtransactionStatus(Live()) == PQTRANS_IDLE) Defer("BEGIN");
}

void PgSession::Savepoint(const std::string& name) {
    if (!Manual()) return Exec("SAVEPOINT " + QuotedIdentifier(name));
    BeginIfNeeded();
    Defer("SAVEPOINT " + QuotedIdentifier(name));
    liveSavepoint_ = name;
}

void PgSession::RollbackToSavepoint(const std::string& name) {
    // nothing has run since that savepoint was asked for
    if (!deferred_.empty() && deferred_.back() == "SAVEPOINT " + QuotedIdentifier(name)) return;
    // A savepoint known to be there is rolled back to with the next statement: a refused
    // row costs no round trip of its own. Any other goes at once, so that the server's
    // refusal of a savepoint that is gone is the caller's.
    if (Manual() && liveSavepoint_ == name) return Defer("ROLLBACK TO SAVEPOINT " + QuotedIdentifier(name));
    Exec("ROLLBACK TO SAVEPOINT " + QuotedIdentifier(name));
    FlushDeallocations();
}

void PgSession::ReleaseSavepoint(const std::string& name) {
    if (!Manual()) return Exec("RELEASE SAVEPOINT " + QuotedIdentifier(name));
    if (liveSavepoint_ == name) liveSavepoint_.clear();
    if (!deferred_.empty() && deferred_.back() == "SAVEPOINT " + QuotedIdentifier(name))
        deferred_.pop_back();
    else
        Defer("RELEASE SAVEPOINT " + QuotedIdentifier(name));
}

bool PgSession::RunsAlone(PGconn* conn, bool commit) const {
    return !Manual() || (commit && deferred_.empty() && api_.PQtransactionStatus(conn) == PQTRANS_IDLE);
}

PgResultPtr PgSession::RunPrepared(const PgPreparedCall& call, bool commit) {
    PGconn* conn = Live();
    if (RunsAlone(conn, commit))
        return Check(api_.PQexecPrepared(conn, call.name, call.count, call.values, call.lengths, call.formats, 0));
    BeginIfNeeded();
    if (api_.HasPipelines()) return RunPipelined(call, commit);

    SendDeferred();
    PgResultPtr result =
        Check(api_.PQexecPrepared(conn, call.name, call.count, call.values, call.lengths, call.formats, 0));
    if (commit) Commit();
    return result;
}

bool PgSession::SendPreparedAlone(const PgPreparedCall& call) {
    PGconn* conn = Live();
    if (!api_.PQsendQueryPrepared || !RunsAlone(conn, true)) return false;
    if (!api_.PQsendQueryPrepared(conn, call.name, call.count, call.values, call.lengths, call.formats, 0))
        throw MakePgError(api_, conn, nullptr);
    return true;
}

// As PQexecPrepared ends: every result read, the first failure raised.
PgResultPtr PgSession::FinishPreparedAlone() {
    PGconn* conn = Live();
    return CollectResults(conn, OwnResult(api_, api_.PQgetResult(conn)));
}

PgResultPtr PgSession::RunPipelined(const PgPreparedCall& call, bool commit) {
    PGconn* conn = Live();
    std::vector<std::string> deferred;
    deferred.swap(deferred_);
    PgPipeline pipeline(api_, conn);
    for (const std::string& sql : deferred) pipeline.Send(sql);
    pipeline.Send(call);
    if (commit) pipeline.Send(std::string("COMMIT"));

    std::vector<PgResultPtr> results = pipeline.Run();
    for (PgResultPtr& result : results) result = Check(result.release());
    if (commit) EndedTransaction(results.back().get());
    return std::move(results[deferred.size()]);
}

void PgSession::Exec(const std::string& sql) {
    PgResultPtr result = Check(api_.PQexec(Handle(), sql.c_str()));
    NoteCommand(result.get());
}

PgResultPtr PgSession::Check(PGresult* raw) const {
    PgResultPtr result = OwnResult(api_, raw);
    ExecStatusType status = result ? api_.PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        throw MakePgError(api_, conn_.get(), raw);
    return result;
}

std::unique_ptr<Result> PgSession::Execute(const std::string& sql) {
    BeginIfNeeded();
    if (!api_.PQsetSingleRowMode || !HoldsOneStatement(sql)) return WholeResult(RunScript(sql));

    PGconn* conn = Handle();
    if (ReadsTableRows(sql)) ReadCatalogueFor(conn, sql);
    if (!api_.PQsendQuery(conn, sql.c_str())) throw MakePgError(api_, conn, nullptr);
    api_.PQsetSingleRowMode(conn);
    PgResultPtr first = OwnResult(api_, api_.PQgetResult(conn));
    if (first && api_.PQresultStatus(first.get()) == PGRES_SINGLE_TUPLE) return StreamedResult(conn, std::move(first));
    // no rows, or none before a failure: the statement has ended already
    return WholeResult(CollectResults(conn, std::move(first)));
}

std::unique_ptr<Result> PgSession::Execute(const std::string& sql, const std::vector<TVariant>& params) {
    BeginIfNeeded();
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    std::vector<int> lengths(params.size(), 0);
    std::vector<int> formats(params.size(), 0);
    for (size_t i = 0; i < params.size(); ++i) {
        const TVariant& value = params[i];
        if (value.IsNull()) continue;
        const bool bytes = value.Type() == TVarType::Bytes;
        texts[i] = bytes ? value.GetBytes().data : value.ToString();
        // a text parameter ends at its first NUL: refuse rather than cut it short
        if (!bytes && texts[i].find('\0') != std::string::npos)
            throw DriverError("Parameter " + std::to_string(i + 1) +
                              " holds a NUL byte, which PostgreSQL accepts only for bytea values");
        values[i] = texts[i].c_str();
        lengths[i] = static_cast<int>(texts[i].size());
        formats[i] = bytes ? 1 : 0;
    }
    const int count = static_cast<int>(params.size());
    return WholeResult(Check(
        api_.PQexecParams(Handle(), sql.c_str(), count, nullptr, values.data(), lengths.data(), formats.data(), 0)));
}

std::unique_ptr<Result> PgSession::WholeResult(PgResultPtr result) {
    rowsAffected_ = std::strtoll(api_.PQcmdTuples(result.get()), nullptr, 10);
    std::vector<ColumnInfo> columns;
    if (api_.PQresultStatus(result.get()) == PGRES_TUPLES_OK) columns = DescribeColumns(result.get());
    return std::make_unique<PgResult>(api_, std::move(result), std::move(columns));
}

// The columns' NOT NULL and identity come from the catalogue, which cannot be asked on
// this connection while rows arrive: they would all be held in memory first. So the
// statement is described before it runs, unexecuted, and the tables it reads that the
// catalogue has not seen are read then. A statement the server cannot parse fails here
// with the error running it would give.
void PgSession::ReadCatalogueFor(PGconn* conn, const std::string& sql) {
    Check(api_.PQprepare(conn, "", sql.c_str(), 0, nullptr));
    PgResultPtr description = Check(api_.PQdescribePrepared(conn, ""));
    std::vector<Oid> unread = UnreadTables(description.get());
    if (!unread.empty()) catalog_.Load(api_, conn, unread);
}

std::unique_ptr<Result> PgSession::StreamedResult(PGconn* conn, PgResultPtr firstRow) {
    rowsAffected_ = 0;
    auto stream = std::make_shared<PgRowStream>(api_, conn, std::move(firstRow), &rowsAffected_);
    stream_ = stream;
    std::vector<ColumnInfo> columns = DescribeColumns(stream->Description());
    return std::make_unique<PgResult>(api_, std::move(stream), std::move(columns));
}

PgResultPtr PgSession::RunScript(const std::string& sql) {
    PGconn* conn = Handle();
    if (!api_.PQsendQuery(conn, sql.c_str())) throw MakePgError(api_, conn, nullptr);
    return CollectResults(conn, OwnResult(api_, api_.PQgetResult(conn)));
}

PgResultPtr PgSession::CollectResults(PGconn* conn, PgResultPtr first) {
    PgResultPtr last = OwnResult(api_, nullptr), failure = OwnResult(api_, nullptr);
    bool copyRefused = false;
    for (PgResultPtr result = std::move(first); result; result.reset(api_.PQgetResult(conn))) {
        PGresult* raw = result.get();
        switch (api_.PQresultStatus(raw)) {
            case PGRES_COPY_IN:
                // no data source here: end the COPY with an error the server reports back
                api_.PQputCopyEnd(conn, "COPY FROM STDIN is not supported by this connection");
                break;
            case PGRES_COPY_OUT:
            case PGRES_COPY_BOTH: {
                char* buffer = nullptr;
                while (api_.PQgetCopyData(conn, &buffer, 0) > 0) api_.PQfreemem(buffer);
                copyRefused = true;
                break;
            }
            case PGRES_BAD_RESPONSE:
            case PGRES_FATAL_ERROR:
                if (!failure) failure = std::move(result);
                break;
            default:
                NoteCommand(raw);
                last = std::move(result);
                break;
        }
    }
    if (failure) throw MakePgError(api_, conn, failure.get());
    if (copyRefused) throw DriverError("COPY TO STDOUT is not supported by this connection");
    if (!last) throw MakePgError(api_, conn, nullptr);
    return last;
}

void PgSession::NoteCommand(const PGresult* result) {
    // a changed table may keep its OID while its columns change
    const char* status = api_.PQcmdStatus(const_cast<PGresult*>(result));
    if (StartsWith(status, "ALTER") || StartsWith(status, "DROP") || StartsWith(status, "ROLLBACK")) catalog_.Clear();
}

std::vector<Oid> PgSession::UnreadTables(const PGresult* result) const {
    std::vector<Oid> tables;
    for (int i = 0, count = api_.PQnfields(result); i < count; ++i) {
        Oid table = api_.PQftable(result, i);
        if (table != InvalidOid && !catalog_.Has(table) &&
            std::find(tables.begin(), tables.end(), table) == tables.end())
            tables.push_back(table);
    }
    return tables;
}

std::vector<ColumnInfo> PgSession::DescribeColumns(const PGresult* result) {
    const int count = api_.PQnfields(result);
    std::vector<Oid> unread = UnreadTables(result);
    if (!unread.empty()) catalog_.Load(api_, Handle(), unread);

    std::vector<ColumnInfo> columns;
    columns.reserve(count);
    for (int i = 0; i < count; ++i) {
        const PgColumnTraits* traits = catalog_.Find(api_.PQftable(result, i), api_.PQftablecol(result, i));
        columns.push_back(
            DescribePgColumn(api_.PQfname(result, i), api_.PQftype(result, i), api_.PQfmod(result, i), traits));
    }
    return columns;
}

namespace {

// The row a COPY's refusal names, from its context "COPY <table>, line <n>...", counted
// from 0; SIZE_MAX when it names none. Only a guide to where the refusal lies.
size_t RefusedCopyLine(const PgApi& api, const PGresult* failure) {
    const char* context = api.PQresultErrorField(failure, PG_DIAG_CONTEXT);
    const char* copy = context ? std::strstr(context, "COPY ") : nullptr;
    const char* line = copy ? std::strstr(copy, ", line ") : nullptr;
    if (!line) return SIZE_MAX;
    size_t number = 0;
    const char* digits = line + std::strlen(", line ");
    const std::from_chars_result read = std::from_chars(digits, digits + std::strlen(digits), number);
    return read.ec == std::errc() && number > 0 ? number - 1 : SIZE_MAX;
}

}  // namespace

// The deferred transaction control goes in the COPY's own round trip: one text of several
// statements, which the server runs up to the first that fails.
void PgSession::SendCopyStart(PGconn* conn, const std::string& copy) {
    std::string text;
    for (const std::string& sql : deferred_) text.append(sql).append("; ");
    deferred_.clear();
    text += copy;
    if (!api_.PQsendQuery(conn, text.c_str())) throw MakePgError(api_, conn, nullptr);
}

void PgSession::AwaitCopyIn(PGconn* conn) {
    PgResultPtr failure = OwnResult(api_, nullptr);
    for (PgResultPtr result = OwnResult(api_, api_.PQgetResult(conn)); result; result.reset(api_.PQgetResult(conn))) {
        const ExecStatusType status = api_.PQresultStatus(result.get());
        if (status == PGRES_COPY_IN) return;
        if (status != PGRES_COMMAND_OK && !failure) failure = std::move(result);
    }
    throw MakePgError(api_, conn, failure.get());
}

void PgSession::CopyIn(const std::string& copy, size_t count,
                       const std::function<void(size_t, std::string&)>& putLine) {
    // Lines go to libpq in pieces of this size: few calls, little memory, and the server
    // busy with the first piece while the next is written.
    constexpr size_t kPiece = 1 << 16;
    PGconn* conn = Live();

    std::exception_ptr unsent;
    size_t row = 0;
    // Kept from one COPY to the next: a buffer of this size taken fresh each time costs
    // the allocator a trip to the system and its pages being cleared again.
    std::string& data = copyLines_;
    data.clear();
    auto send = [&] {
        if (!data.empty() && api_.PQputCopyData(conn, data.data(), static_cast<int>(data.size())) != 1)
            throw MakePgError(api_, conn, nullptr);
        data.clear();
    };
    // Up to a piece's worth of lines; a line that cannot be written stops them all.
    auto putLines = [&] {
        try {
            for (; row < count && data.size() < kPiece; ++row) putLine(row, data);
        } catch (const std::exception&) {
            unsent = std::current_exception();
        }
    };
    // The first piece is written while the server starts the COPY.
    SendCopyStart(conn, copy);
    putLines();
    AwaitCopyIn(conn);
    try {
        while (!unsent) {
            send();
            if (row == count) break;
            putLines();
        }
    } catch (const std::exception&) {
        unsent = std::current_exception();
    }
    // An error text makes the server refuse the whole COPY.
    if (api_.PQputCopyEnd(conn, unsent ? "a row could not be sent" : nullptr) != 1)
        throw MakePgError(api_, conn, nullptr);
    PgResultPtr failure = OwnResult(api_, nullptr);
    for (PgResultPtr result = OwnResult(api_, api_.PQgetResult(conn)); result; result.reset(api_.PQgetResult(conn))) {
        if (api_.PQresultStatus(result.get()) != PGRES_COMMAND_OK && !failure) failure = std::move(result);
    }
    const size_t refused = failure ? RefusedCopyLine(api_, failure.get()) : SIZE_MAX;
    if (unsent && refused >= row) {
        // refused before it was sent; the server took the lines before it
        try {
            std::rethrow_exception(unsent);
        } catch (const DriverError& error) {
            throw RowRefusal(error, row);
        }
    }
    if (!failure) return;
    const DriverError error = MakePgError(api_, conn, failure.get());
    if (refused < count) throw RowRefusal(error, refused);
    throw error;
}

std::string PgSession::NextStatementName() { return "tabulon_stmt_" + std::to_string(++statementCounter_); }

void PgSession::Deallocate(const std::string& name) {
    if (!IsOpen()) return;
    Live();  // rows still arriving go first
    if (api_.PQtransactionStatus(conn_.get()) == PQTRANS_INERROR) {
        pendingDeallocations_.push_back(name);
        return;
    }
    OwnResult(api_, api_.PQexec(conn_.get(), ("DEALLOCATE " + QuotedIdentifier(name)).c_str()));
}

void PgSession::FlushDeallocations() {
    std::vector<std::string> names;
    names.swap(pendingDeallocations_);
    for (const std::string& name : names) Deallocate(name);
}

}  // namespace drivers::postgresql
