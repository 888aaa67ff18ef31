#pragma once
#include <string>

#include "drivers/Driver.h"

// The SQL and connect text the Oracle driver writes itself, kept apart from the calls.
namespace drivers::oracle {

// What OCIServerAttach is given: a full connect descriptor "(DESCRIPTION = ...)" as it
// stands; a service name with a host as EZConnect "//host:port/service" (port 1521 when
// none is given); without a host, the name as it stands (a TNS alias, an EZConnect text).
std::string ConnectString(const ConnectParams& params);

// The session settings every connection makes, so that numbers, dates and timestamps
// arrive as texts of one known form with every digit.
const char* SessionSetupSql();

// `sql` without the ";" that ends a plain SQL statement (OCI refuses it with ORA-00911);
// PL/SQL blocks and stored-unit definitions keep theirs, they need it.
std::string WithoutStatementTerminator(const std::string& sql);

// The highest n of the ":n" markers outside literals, quoted names and comments.
int ParameterCount(const std::string& sql);

// Savepoint statements; raise DriverError unless `name` is a plain identifier.
std::string SavepointSql(const std::string& name);
std::string RollbackToSavepointSql(const std::string& name);

}  // namespace drivers::oracle
