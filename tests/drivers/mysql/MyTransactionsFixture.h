#pragma once
#include <memory>
#include <string>

#include "MyTestSupport.h"

namespace mytest {

// A table of the test's own and a second connection, which sees committed rows only.
class MyTransactions : public MyTest {
protected:
    void SetUp() override {
        MyTest::SetUp();
        UseNewTable(::testing::UnitTest::GetInstance()->current_test_info()->name());
        other = Open(Database());
    }
    void UseNewTable(const std::string& name) {
        table = "tx_" + name;
        db->Execute("CREATE TABLE " + table + " (k int PRIMARY KEY) ENGINE=InnoDB");
    }
    int64_t CountSeenByOthers() { return Scalar(*other, "SELECT count(*) FROM " + table).GetInteger(); }
    void Insert(int k) { db->Execute("INSERT INTO " + table + " VALUES (" + std::to_string(k) + ")"); }

    std::string table;
    std::unique_ptr<drivers::Connection> other;
};

}  // namespace mytest
