#pragma once
#include <memory>

#include "drivers/Driver.h"

// SQL Server through FreeTDS DB-Library.
namespace drivers::freetds {

std::unique_ptr<drivers::Connection> CreateConnection();

}  // namespace drivers::freetds
