/*
 * Owns one DB-Library connection. It logs in, runs batches and procedure calls through Call, reads
 * every result at once into a TdsOutcome, and keeps the transaction state. The transaction is
 * lazy: with autocommit off, the first user statement sends BEGIN TRANSACTION, and Commit or
 * Rollback ends it. Library and server messages collect in sink_, which is cleared at each call.
 * Finish turns a send failure, a read failure or any error message into a DriverError. When a user
 * statement fails inside a transaction, @@TRANCOUNT is checked; if the server dropped the
 * transaction, further work is refused until Rollback.
 */
#include "TdsSession.h"

#include "TdsError.h"
#include "TdsSql.h"
#include "TdsTypes.h"
#include "TdsValues.h"

namespace drivers::freetds {

namespace {

constexpr int kLoginTimeoutSeconds = 15;
constexpr const char* kApplicationName = "Tabulon";

struct LoginDeleter {
    const TdsApi* api;
    // Frees the login record whether the constructor returns or throws.
    void operator()(LOGINREC* login) const { api->dbloginfree(login); }
};

ColumnInfo DescribeColumn(const TdsApi& api, DBPROCESS* process, int column) {
    TdsColumnDescription description;
    const char* name = api.dbcolname(process, column);
    description.name = name ? name : "";
    description.clientType = api.dbcoltype(process, column);
    if (const DBTYPEINFO* info = api.dbcoltypeinfo(process, column)) {
        description.precision = info->precision;
        description.scale = info->scale;
    }
    DBCOL2 col{};
    // SizeOfStruct tells the library how much of DBCOL2 it may fill; the struct goes as the DBCOL*
    // that dbtablecolinfo takes.
    col.SizeOfStruct = sizeof col;
    if (api.dbtablecolinfo(process, column, reinterpret_cast<DBCOL*>(&col)) != FAIL) {
        description.serverType = col.ServerType;
        description.serverMaxLength = col.ServerMaxLength;
        description.declaration = col.ServerTypeDeclaration;
        description.nullable = col.Null != FALSE;
        description.identity = col.Identity != FALSE;
    } else {
        // Without the server's description, the server type is taken from the client type, and
        // length, declaration and flags keep their defaults.
        description.serverType = description.clientType;
    }
    return MapTdsColumn(description);
}

// A value without an exact decoder, as the library writes it as text.
TVariant ConvertToText(const TdsApi& api, DBPROCESS* process, int type, const BYTE* data, DBINT length) {
    // The buffer allows four bytes per input byte plus 128, so a 10-byte value gets 168 bytes.
    std::string text(static_cast<size_t>(length) * 4 + 128, '\0');
    const DBINT written = api.dbconvert(process, type, data, length, SYBCHAR, reinterpret_cast<BYTE*>(text.data()),
                                        static_cast<DBINT>(text.size()));
    if (written < 0) throw DriverError("SQL Server value of type " + std::to_string(type) + " cannot be read");
    text.resize(static_cast<size_t>(written));
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace

TdsSession::TdsSession(const TdsApi& api, const ConnectParams& params) : api_(&api) {
    std::unique_ptr<LOGINREC, LoginDeleter> login(api.dblogin(), LoginDeleter{&api});
    if (!login) throw DriverError("SQL Server client library could not allocate a login record");
    api.dbsetlname(login.get(), params.user.c_str(), DBSETUSER);
    api.dbsetlname(login.get(), params.password.c_str(), DBSETPWD);
    api.dbsetlname(login.get(), kApplicationName, DBSETAPP);
    api.dbsetlname(login.get(), "UTF-8", DBSETCHARSET);
    api.dbsetlversion(login.get(), DBVERSION_74);
    // dbsetlogintime takes no login record; the 15-second limit is set for the library as a whole.
    api.dbsetlogintime(kLoginTimeoutSeconds);

    const std::string server = ServerAddress(params.host, params.port);
    {
        // The process is not registered while dbopen runs, so its messages reach sink_ through the
        // thread route and explain the failure below.
        ScopedThreadSink route(&sink_);
        process_ = api.tdsdbopen(login.get(), server.c_str(), 0);
    }
    if (!process_) throw MakeTdsError(sink_.Messages(), "the connection to SQL Server at " + server + " failed");
    // From here on, messages about process_ go to sink_ on any thread.
    RegisterProcess(process_, &sink_);
    try {
        Batch(Purpose::DriverQuery, SessionSetupSql());
        if (!params.database.empty()) Batch(Purpose::DriverQuery, UseDatabaseSql(params.database));
    } catch (...) {
        Close();
        throw;
    }
}

TdsSession::~TdsSession() { Close(); }

void TdsSession::Close() {
    if (!process_) return;
    {
        // Unregistered before dbclose, while the thread route catches what dbclose reports, so no
        // message is filed under a closed process.
        ScopedThreadSink route(&sink_);
        UnregisterProcess(process_);
        api_->dbclose(process_);
    }
    process_ = nullptr;
    // Closing forgets any transaction the session had open.
    inTransaction_ = false;
    transactionLost_ = false;
}

// dbdead reports a connection that DB-Library has seen die.
bool TdsSession::IsOpen() const { return process_ && !api_->dbdead(process_); }

void TdsSession::RequireOpen() const {
    if (!process_) throw DriverError("the SQL Server connection is not open");
}

void TdsSession::PrepareStatement() {
    RequireOpen();
    // After the server dropped the transaction, every user statement fails until Rollback clears
    // the flag.
    if (transactionLost_)
        throw DriverError("SQL Server rolled back the transaction after an earlier error; roll back before going on");
    // The lazy BEGIN is a DriverQuery, so it neither calls PrepareStatement again nor checks for a
    // dropped transaction. If it fails, inTransaction_ stays false.
    if (!autoCommit_ && !inTransaction_) {
        Batch(Purpose::DriverQuery, "BEGIN TRANSACTION");
        inTransaction_ = true;
    }
}

TdsOutcome TdsSession::Execute(const std::string& sql) { return Batch(Purpose::UserStatement, sql); }

TdsOutcome TdsSession::Batch(Purpose purpose, const std::string& sql) {
    return Call(purpose, [&sql](const TdsApi& api, DBPROCESS* process) {
        return api.dbcmd(process, sql.c_str()) != FAIL && api.dbsqlsend(process) != FAIL;
    });
}

TdsOutcome TdsSession::Finish(bool sent, Purpose purpose) {
    TdsOutcome outcome;
    bool failed = !sent;
    if (sent) ReadResults(outcome, failed);
    // dbcancel discards whatever the server still has to send, so the connection can take the next
    // call.
    if (failed) api_->dbcancel(process_);
    // Server errors do not always make dbsqlok or dbresults fail, so error messages in sink_ fail
    // the call too.
    if (failed || sink_.HasError()) {
        DriverError error = MakeTdsError(sink_.Messages(), "SQL Server reported a failure without a message");
        // Only user statements check for a dropped transaction here; callers of driver queries,
        // such as Describe, do it themselves.
        if (purpose == Purpose::UserStatement) NoteFailureInTransaction();
        throw error;
    }
    return outcome;
}

void TdsSession::ReadResults(TdsOutcome& outcome, bool& failed) {
    bool described = false;
    RETCODE status;
    while ((status = api_->dbresults(process_)) != NO_MORE_RESULTS) {
        if (status == FAIL) {
            failed = true;
            return;
        }
        const int columns = api_->dbnumcols(process_);
        // Only the first result with columns is kept. Rows of later results are read and dropped,
        // because each result must be read to its end.
        if (columns > 0 && !described) {
            described = true;
            for (int column = 1; column <= columns; ++column)
                outcome.columns.push_back(DescribeColumn(*api_, process_, column));
            ReadRows(outcome, failed);
        } else {
            STATUS row;
            while ((row = api_->dbnextrow(process_)) != NO_MORE_ROWS)
                if (row == FAIL) failed = true;
        }
        if (failed) return;
        // After each result, rowsAffected is overwritten, so it ends as the last count the server
        // reported.
        if (api_->dbiscount(process_)) outcome.rowsAffected = api_->dbcount(process_);
    }
    // A procedure call reports the count of its statement only once all results are read.
    if (api_->dbiscount(process_)) outcome.rowsAffected = api_->dbcount(process_);
}

void TdsSession::ReadRows(TdsOutcome& outcome, bool& failed) {
    const int columns = static_cast<int>(outcome.columns.size());
    std::vector<int> types(outcome.columns.size());
    // Column types are read once per result, not once per row.
    for (int column = 1; column <= columns; ++column) types[column - 1] = api_->dbcoltype(process_, column);
    STATUS row;
    while ((row = api_->dbnextrow(process_)) != NO_MORE_ROWS) {
        if (row == FAIL) {
            failed = true;
            return;
        }
        if (row != REG_ROW) continue;  // COMPUTE rows belong to no column of the result
        std::vector<TVariant> values;
        values.reserve(outcome.columns.size());
        for (int column = 1; column <= columns; ++column) {
            const BYTE* data = api_->dbdata(process_, column);
            // dbdata gives null for a SQL NULL, which becomes a default TVariant.
            if (!data) {
                values.emplace_back();
                continue;
            }
            const DBINT length = api_->dbdatlen(process_, column);
            const int type = types[column - 1];
            // A value that DecodeTdsValue cannot decode goes through the library's conversion to
            // text.
            if (auto value = DecodeTdsValue(type, data, length))
                values.push_back(std::move(*value));
            else
                values.push_back(ConvertToText(*api_, process_, type, data, length));
        }
        outcome.rows.push_back(std::move(values));
    }
}

void TdsSession::NoteFailureInTransaction() {
    // Outside a transaction, and on a closed session, there is nothing to lose.
    if (!inTransaction_ || !process_) return;
    // Some errors (deadlocks, XACT_ABORT) make the server roll the whole transaction back;
    // what follows would then commit on its own, so the session refuses it until Rollback.
    try {
        // A count of 0 means the server has no transaction although the session opened one. If
        // even this query fails, the transaction is marked lost as well.
        TdsOutcome count = Batch(Purpose::DriverQuery, "SELECT @@TRANCOUNT");
        if (!count.rows.empty() && !count.rows[0].empty() && count.rows[0][0].Type() == TVarType::Integer &&
            count.rows[0][0].GetInteger() == 0)
            transactionLost_ = true;
    } catch (const DriverError&) {
        transactionLost_ = true;
    }
}

void TdsSession::SetAutoCommit(bool on) {
    // Turning autocommit back on first commits the open transaction; after that no BEGIN is sent.
    if (on && !autoCommit_ && inTransaction_) Commit();
    autoCommit_ = on;
}

void TdsSession::Commit() {
    RequireOpen();
    if (transactionLost_)
        throw DriverError("SQL Server rolled back the transaction after an earlier error; nothing was committed");
    if (!inTransaction_) return;
    // Cleared before COMMIT is sent, so even a failing COMMIT leaves the session outside a
    // transaction, and the next statement begins a new one.
    inTransaction_ = false;
    Batch(Purpose::DriverQuery, "COMMIT TRANSACTION");
}

void TdsSession::Rollback() {
    RequireOpen();
    const bool pending = inTransaction_;
    inTransaction_ = false;
    // Both flags clear even when no batch is sent, which makes Rollback the way out of a lost
    // transaction. The IF guard skips ROLLBACK when the server has already ended the transaction.
    transactionLost_ = false;
    if (pending) Batch(Purpose::DriverQuery, "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
}

void TdsSession::Savepoint(const std::string& name) {
    // The name is checked before autocommit, so a bad name is reported either way. Execute runs as
    // a user statement and so begins the lazy transaction first.
    const std::string sql = SavepointSql(name);
    if (autoCommit_) throw DriverError("a savepoint needs a transaction, but the connection commits every statement");
    Execute(sql);
}

void TdsSession::RollbackToSavepoint(const std::string& name) {
    const std::string sql = RollbackToSavepointSql(name);
    if (autoCommit_) throw DriverError("a savepoint needs a transaction, but the connection commits every statement");
    Execute(sql);
}

}  // namespace drivers::freetds
