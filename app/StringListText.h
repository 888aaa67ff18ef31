#pragma once
#include <QString>
#include <QStringList>
#include <string>

#include "data/StringList.h"

// The library speaks UTF-8 in std::string; the forms speak QString.
inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }

inline QStringList ToQStringList(const TStringList& list) {
    QStringList entries;
    entries.reserve(list.Count());
    for (const std::string& item : list) entries << ToQString(item);
    return entries;
}
