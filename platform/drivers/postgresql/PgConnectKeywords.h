#pragma once
#include <string>
#include <utility>
#include <vector>

#include "PgApi.h"
#include "drivers/Driver.h"

namespace drivers::postgresql {

using PgKeywords = std::vector<std::pair<std::string, std::string>>;

// The PQconnectdbParams keywords for `params`: host, port, database, user and password
// from their fields, properties that are libpq keywords passed through, and the session
// settings the driver reads values by (UTF-8, ISO dates, UTC) forced.
PgKeywords BuildConnectKeywords(const PgApi& api, const ConnectParams& params);

}  // namespace drivers::postgresql
