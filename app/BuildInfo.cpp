#include "BuildInfo.h"

#include <QStringList>

#ifndef TABULON_VERSION
#define TABULON_VERSION ""
#endif

QString BuildVersion() {
    const QString version = QStringLiteral(TABULON_VERSION);
    // A version of fewer parts would read as another one in the caption ("0.1.0" is not
    // build 0 of release 0), so only a whole four-part version counts.
    const QStringList parts = version.split('.');
    if (parts.size() != 4) return {};
    for (const QString& part : parts) {
        bool isNumber = false;
        part.toUInt(&isNumber);
        if (!isNumber) return {};
    }
    return version;
}

QString ApplicationCaption() {
    const QString version = BuildVersion();
    if (version.isEmpty()) return QStringLiteral("No build information available");
    return QStringLiteral("Tabulon v") + version;
}
