#pragma once

// The library's chief header: server kinds and dialect rules, the connection
// description and its recent-connections list, the engine-neutral query and the
// catalogue functions.
#include "QdCatalog.h"
#include "QdDatabaseTypes.h"
#include "QdDbConnectionInfo.h"
#include "QdDbConnectionInfos.h"
#include "QdQuery.h"
#include "QdRegExUtils.h"
#include "QdStringUtils.h"
