#pragma once
#include <gtest/gtest.h>

#include <string>

#include "FakeWebService.h"
#include "QdDbConnectionInfo.h"
#include "QdHttp.h"
#include "SqliteTestDatabase.h"

// A web-service description logged in to a fake service whose Products table holds two
// rows.
class WebServiceDescription : public ::testing::Test {
protected:
    static constexpr const char* kToken = "tok/+en==";

    void SetUp() override {
        database_.Run({"CREATE TABLE Products (id INT PRIMARY KEY, name NVARCHAR(50), price DECIMAL)",
                       "INSERT INTO Products VALUES (1, 'Tea', 2.5)", "INSERT INTO Products VALUES (2, 'Jam', 4)"});
        info_.SetDbType(dtWebService);
        info_.SetWebServiceURL(service_.Url());
        info_.SetWebServiceToken(kToken);
    }

    // The one request the service received since the log was last cleared.
    webtest::LoggedRequest OnlyRequest() const {
        const auto requests = service_.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? webtest::LoggedRequest{} : requests.front();
    }

    testsupport::SqliteTestDatabase database_;
    webtest::FakeWebService service_{{database_.Path(), "alice", "s3cret", kToken}};
    TQdDbConnectionInfo info_{true};
};
