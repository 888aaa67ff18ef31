#pragma once
#include <string>
#include <string_view>

#include "FirebirdApi.h"

// Blob contents moved whole, segment by segment, whatever their size.
namespace drivers::firebird {

std::string ReadBlob(const Api& api, isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id);

// Creates a blob holding `data` in transaction `tr`; returns its id for a parameter.
ISC_QUAD WriteBlob(const Api& api, isc_db_handle* db, isc_tr_handle* tr, std::string_view data);

}  // namespace drivers::firebird
