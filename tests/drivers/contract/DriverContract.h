#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drivers/Driver.h"

// One suite over the driver interface that every server driver passes. Each driver's
// test program instantiates it with its kind; what really differs between kinds is
// named here as a hook, never tested around inside the suite.
namespace drivercontract {

struct Kind {
    std::string name;  // the instantiation's name in test names
    // A new open connection to an empty database of its own, in auto-commit mode.
    std::function<std::unique_ptr<drivers::Connection>()> open;
    // A statement that puts a session into each further mode the suite must pass in
    // (MariaDB's NO_BACKSLASH_ESCAPES, which changes how its text literals read).
    std::vector<std::string> otherSessionModes = {};
};

class DriverContract : public ::testing::TestWithParam<Kind> {};

inline std::string KindName(const ::testing::TestParamInfo<Kind>& info) { return info.param.name; }

using Rows = std::vector<std::vector<TVariant>>;

// Every row a statement's result still holds, read to its end.
inline Rows AllRows(drivers::Result& result) {
    Rows rows;
    std::vector<TVariant> row;
    while (result.Next(row)) rows.push_back(row);
    return rows;
}

}  // namespace drivercontract
