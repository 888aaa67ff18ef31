/*
 * Attaches to a Firebird database, optionally creating it first. The connection string is the host
 * prefix plus the path. A parameter buffer carries the user, password, UTF8 character set and
 * dialect. Attach first runs CreateDatabase for each property named CreateNewDatabase (compared
 * ignoring case) that has a non-empty value, then attaches and returns the handle. Errors go
 * through ThrowError with the connection password, and any PASSWORD literal of the statement,
 * masked.
 */
#include "FirebirdAttach.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "FirebirdCreateDatabase.h"
#include "FirebirdError.h"
#include "data/TextScan.h"

namespace drivers::firebird {

namespace {

constexpr char kCreateProperty[] = "CreateNewDatabase";

// An empty host gives no prefix, and a port of 0 or less is left out: host "db" with port 3050
// gives "db/3050:", and with port 0 gives "db:".
std::string ServerPrefix(const ConnectParams& params) {
    if (params.host.empty()) return {};
    return params.host + (params.port > 0 ? "/" + std::to_string(params.port) : std::string()) + ":";
}

// The buffer starts with a version byte, followed by items of a tag byte, a one-byte length and
// the value; that one-byte length is why text items are capped at 255 bytes.
class DatabaseParameters {
public:
    DatabaseParameters() { bytes_.push_back(isc_dpb_version1); }

    void AddText(char item, const std::string& value, const char* what) {
        if (value.size() > 255) throw DriverError(std::string("The Firebird ") + what + " is longer than 255 bytes");
        bytes_.push_back(item);
        bytes_.push_back(static_cast<char>(value.size()));
        bytes_.insert(bytes_.end(), value.begin(), value.end());
    }
    // The number goes in four bytes, least significant first, so the dialect 3 is written as 03 00
    // 00 00.
    void AddNumber(char item, uint32_t value) {
        bytes_.push_back(item);
        bytes_.push_back(4);
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
    }
    const char* Data() const { return bytes_.data(); }
    short Length() const { return static_cast<short>(bytes_.size()); }

private:
    std::vector<char> bytes_;
};

// The CREATE DATABASE statement attaches with the connection character set NONE, so
// the new database is detached again and attached the usual way.
void CreateDatabase(const Api& api, const std::string& createStatement, const ConnectParams& params) {
    const CreateDatabaseText text = PrepareCreateDatabase(createStatement, ServerPrefix(params));
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    Status status;
    // Both handles start at zero so the statement itself creates and attaches the new database; on
    // success db holds that attachment, which is then detached.
    api.dsql_execute_immediate(status.vector, &db, &tr, 0, text.statement.c_str(), SQL_DIALECT_V6, nullptr);
    if (status.Failed()) {
        // Both the statement's own PASSWORD text and the connection password are masked, since the
        // server's message may quote either.
        std::vector<std::string> secrets = text.secrets;
        secrets.push_back(params.password);
        ThrowError(api, status, secrets);
    }
    api.detach_database(status.vector, &db);
    Check(api, status);
}

}  // namespace

std::string ConnectionString(const ConnectParams& params) { return ServerPrefix(params) + params.database; }

isc_db_handle Attach(const Api& api, const ConnectParams& params) {
    // Each matching property with a value runs its statement, in the order the properties are
    // iterated, before any attachment is made.
    for (const auto& [name, value] : params.properties)
        if (textscan::EqualsIgnoreCase(name, kCreateProperty) && !value.empty()) CreateDatabase(api, value, params);

    DatabaseParameters dpb;
    if (!params.user.empty()) dpb.AddText(isc_dpb_user_name, params.user, "user name");
    if (!params.password.empty()) dpb.AddText(isc_dpb_password, params.password, "password");
    dpb.AddText(isc_dpb_lc_ctype, "UTF8", "character set");
    dpb.AddNumber(isc_dpb_sql_dialect, SQL_DIALECT_V6);

    const std::string path = ConnectionString(params);
    isc_db_handle db = 0;
    Status status;
    api.attach_database(status.vector, 0, path.c_str(), &db, dpb.Length(), dpb.Data());
    // Only the connection password can appear here, so it alone is masked.
    if (status.Failed()) ThrowError(api, status, {params.password});
    return db;
}

}  // namespace drivers::firebird
