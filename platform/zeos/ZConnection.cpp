#include "data/Errors.h"
#include "drivers/registry/DriverRegistry.h"
#include "engine/ConnectionProperties.h"
#include "zeos/Zeos.h"

TZConnection::TZConnection() = default;

TZConnection::~TZConnection() { Disconnect(); }

bool TZConnection::Connected() const { return native_ && native_->IsOpen(); }

void TZConnection::Connect() {
    if (Connected()) return;
    if (Protocol.empty()) throw EDatabaseError("No protocol is set for the Zeos connection");
    std::optional<drivers::ServerKind> kind = drivers::KindFromProtocol(Protocol);
    if (!kind) throw EDatabaseError("Unknown Zeos protocol \"" + Protocol + "\"");

    drivers::ConnectParams params;
    params.host = HostName;
    params.port = Port;
    params.database = Database;
    params.user = User;
    params.password = Password;
    params.properties = engine::ParsePropertyLines(Properties);
    params.libraryPath = LibraryLocation;

    if (native_) {
        // the server went away: keep the rows, replace the connection
        lostTransaction_.NoteReplaced(*native_);
        CloseNative(false);
    }
    std::unique_ptr<drivers::Connection> connection = drivers::CreateConnection(*kind);
    connection->Open(params);
    connection->SetAutoCommit(autoCommit_);
    native_ = std::move(connection);
}

void TZConnection::Disconnect() {
    lostTransaction_.Forget();
    CloseNative(true);
}

void TZConnection::CloseNative(bool closeDataSets) {
    // Statements prepared on the native connection must go before it does.
    dataSets_.ReleaseAll(closeDataSets);
    if (!native_) return;
    std::unique_ptr<drivers::Connection> closing = std::move(native_);
    closing->Close();
}

void TZConnection::SetAutoCommit(bool on) {
    if (on == autoCommit_) return;
    if (Connected()) {
        // Work done so far is committed as auto-commit takes over, never left dangling.
        if (on) native_->Commit();
        native_->SetAutoCommit(on);
    }
    autoCommit_ = on;
}

drivers::Connection& TZConnection::Native() {
    if (!Connected()) Connect();
    return *native_;
}

// A transaction whose connection the server ended has lost its work: committing it
// fails, and a rollback gives it up and lets the ended connection go.
void TZConnection::Commit() {
    if (autoCommit_) return;
    lostTransaction_.CheckBeforeCommit(native_.get());
    if (Connected()) native_->Commit();
}

void TZConnection::Rollback() {
    lostTransaction_.Forget();
    if (native_ && !native_->IsOpen()) CloseNative(false);
    if (Connected() && !autoCommit_) native_->Rollback();
}

void TZConnection::ExecuteDirect(const std::string& sql) { Native().Execute(sql); }
