#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestServers.h"
#include "drivers/Driver.h"

// What the tests of a server driver share: connecting to the fixture's server, reading
// rows, and a suite with a database of its own.

// Values in failure messages, cut short: some cases hold a megabyte.
inline void PrintTo(const TVariant& value, std::ostream* out) {
    std::string text = value.IsNull() ? "NULL" : value.ToString();
    if (text.size() > 120) text = text.substr(0, 120) + "... (" + std::to_string(text.size()) + " bytes)";
    *out << "[type " << static_cast<int>(value.Type()) << "] " << text;
}

namespace drivertest {

inline drivers::ConnectParams ParamsFor(const testsupport::ServerSettings& server, const std::string& database) {
    drivers::ConnectParams params;
    params.host = server.host;
    params.port = server.port;
    params.database = database;
    params.user = server.user;
    params.password = server.password;
    return params;
}

inline std::vector<std::vector<TVariant>> Rows(drivers::Connection& connection, const std::string& sql) {
    auto result = connection.Execute(sql);
    std::vector<std::vector<TVariant>> rows;
    std::vector<TVariant> row;
    while (result->Next(row)) rows.push_back(row);
    return rows;
}

inline TVariant Scalar(drivers::Connection& connection, const std::string& sql) {
    auto rows = Rows(connection, sql);
    if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("not one value: " + sql);
    return rows[0][0];
}

// A test suite with its own database on `Server` and an open connection to it. `Server`
// gives Settings(), NewDatabase() and CreateConnection().
template <typename Server>
class DriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { database_ = new std::string(Server::NewDatabase()); }
    static void TearDownTestSuite() {
        delete database_;
        database_ = nullptr;
    }
    void SetUp() override {
        db = Server::CreateConnection();
        db->Open(ParamsFor(Server::Settings(), *database_));
    }

    static const std::string& Database() { return *database_; }
    std::unique_ptr<drivers::Connection> db;

private:
    static inline std::string* database_ = nullptr;
};

}  // namespace drivertest
