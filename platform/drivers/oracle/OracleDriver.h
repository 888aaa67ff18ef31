#pragma once
#include <memory>

#include "drivers/Driver.h"

// Oracle through the Oracle Call Interface.
namespace drivers::oracle {

std::unique_ptr<drivers::Connection> CreateConnection();

}  // namespace drivers::oracle
