#pragma once
#include <vector>

#include "FirebirdSession.h"
#include "FirebirdSqlda.h"
#include "drivers/Driver.h"

namespace drivers::firebird {

// Marks identity columns (ftAutoInc for integers) and computed ones (read-only) among
// result columns taken straight from tables, from the catalogue read in `tr`.
void ApplyStoredColumnFlags(const std::shared_ptr<Session>& session, isc_tr_handle* tr, const Sqlda& described,
                            std::vector<ColumnInfo>& columns);

}  // namespace drivers::firebird
