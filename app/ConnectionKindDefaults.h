#pragma once
#include <optional>

#include <QString>

#include "QdDatabaseTypes.h"

// What the connection dialog puts in place when the user picks a server kind: the
// usual port and login of the kind, its access engine, and which fields it needs.
struct TConnectionKindDefaults {
    std::optional<int> port;          // none: the port is left as it is
    std::optional<QString> userName;  // none: left as it is; empty: emptied
    bool clearsPassword;
    TQdDatabaseEngineType engine;
    bool engineFixed;        // the kind works through that engine only
    bool serverFieldsShown;  // server, port and user name
    bool databaseNarrowed;   // the database is a file: the file button is usable
    bool webServiceAddress;  // the address is enabled and the port disabled
};

// The defaults of `kind`; null for a number that names no kind (a damaged recent entry).
const TConnectionKindDefaults* KindDefaults(TQdDatabaseType kind);
