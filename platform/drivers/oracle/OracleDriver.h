#pragma once
#include <memory>

#include "drivers/Driver.h"
#include "drivers/StatementScan.h"

// Oracle through the Oracle Call Interface.
namespace drivers::oracle {

std::unique_ptr<drivers::Connection> CreateConnection();

// How Oracle reads a statement: q'[...]' literals beside the usual ones, names in
// double quotes, "$" and "#" in bare words.
const SqlDialect& Dialect();

}  // namespace drivers::oracle
