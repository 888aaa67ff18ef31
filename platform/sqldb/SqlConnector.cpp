/*
 * Turns the connector's settings into a native driver connection and manages its lifetime. Open
 * picks the driver from ConnectorType, replaces a connection the server ended and sets auto-commit
 * from the transaction's Options. Native and ExecuteDirect open on demand. Close releases what the
 * attached datasets prepared before closing the connection.
 */
#include <charconv>

#include "data/Errors.h"
#include "data/TextScan.h"
#include "drivers/registry/DriverRegistry.h"
#include "engine/ConnectionProperties.h"
#include "sqldb/SqlDb.h"

namespace {

bool IsPortName(const std::string& name) { return textscan::EqualsIgnoreCase(name, "port"); }

// Trims spaces and tabs and reads a decimal port. " 5432 " gives 5432 and blank text gives 0,
// while "5432x", "-1" and "70000" throw.
int ParsePort(const std::string& value) {
    size_t begin = value.find_first_not_of(" \t");
    if (begin == std::string::npos) return 0;
    std::string text = value.substr(begin, value.find_last_not_of(" \t") + 1 - begin);
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
        throw EDatabaseError("Invalid port \"" + text + "\" in the connection parameters");
    return port;
}

}  // namespace

TSQLConnector::TSQLConnector()
    : transaction_(std::make_unique<TSQLTransaction>(*this)), loader_(std::make_unique<TSQLDBLibraryLoader>()) {}

TSQLConnector::~TSQLConnector() { Close(true); }

bool TSQLConnector::Connected() const { return native_ && native_->IsOpen(); }

drivers::ConnectParams TSQLConnector::BuildConnectParams() const {
    drivers::ConnectParams params;
    params.host = HostName;
    params.database = DatabaseName;
    params.user = UserName;
    params.password = Password;
    // A Port line, in any letter case, sets the port. Every other line goes to the driver as a
    // property, in order.
    for (auto& [name, value] : engine::ParsePropertyLines(Params)) {
        if (IsPortName(name))
            params.port = ParsePort(value);
        else
            params.properties.emplace_back(std::move(name), std::move(value));
    }
    // The loader's library is used only when it is enabled and meant for exactly this connector
    // type.
    if (loader_->Enabled && loader_->ConnectionType == ConnectorType) params.libraryPath = loader_->LibraryName;
    return params;
}

void TSQLConnector::Open() {
    if (Connected()) return;
    if (ConnectorType.empty()) throw EDatabaseError("No connector type is set for the SQLDB connection");
    std::optional<drivers::ServerKind> kind = drivers::KindFromConnectorType(ConnectorType);
    if (!kind) throw EDatabaseError("Unknown SQLDB connector type \"" + ConnectorType + "\"");

    // Recorded before Close so that CheckTransactionKept can later see the transaction went with
    // this connection; the unforced Close keeps that record.
    if (native_) {
        // the server went away: keep the rows, replace the connection
        lostTransaction_.NoteReplaced(*native_);
        Close(false);
    }
    std::unique_ptr<drivers::Connection> connection = drivers::CreateConnection(*kind);
    // native_ is set only after Open and SetAutoCommit succeed, so a failure leaves the connector
    // unconnected.
    connection->Open(BuildConnectParams());
    connection->SetAutoCommit(transaction_->Options.contains(stoUseImplicit));
    native_ = std::move(connection);
}

void TSQLConnector::Close(bool force) {
    if (force) lostTransaction_.Forget();
    // Statements prepared on the native connection must go before it does.
    dataSets_.ReleaseAll(force);
    if (!native_) return;
    // Moved out first, so native_ is already empty even if the driver's Close throws.
    std::unique_ptr<drivers::Connection> closing = std::move(native_);
    closing->Close();
}

// A connection the server has ended is let go, so that the next statement starts on a
// new one with nothing lost behind it.
void TSQLConnector::ForgetLostTransaction() {
    lostTransaction_.Forget();
    if (native_ && !native_->IsOpen()) Close(false);
}

drivers::Connection& TSQLConnector::Native() {
    if (!Connected()) Open();
    bool implicit = transaction_->Options.contains(stoUseImplicit);
    // Checked on every use, because Options may change while the connection stays open.
    if (native_->AutoCommit() != implicit) native_->SetAutoCommit(implicit);
    return *native_;
}

void TSQLConnector::ExecuteDirect(const std::string& sql) { Native().Execute(sql); }
