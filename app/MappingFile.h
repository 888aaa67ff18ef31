#pragma once
#include <QString>
#include <QStringList>

// Mapping files: one mapping line per text line, exactly as the mapping list holds it.
// They are written as UTF-8 without a byte-order mark, every line (the last one too)
// ended by CR LF; reading accepts CR LF, LF and CR line ends and a leading byte-order mark.

// The lines of the file at `path`. Raises std::runtime_error with the system's reason
// when the file cannot be read.
QStringList ReadMappingFile(const QString& path);

// Replaces the file at `path` with `lines`. Raises std::runtime_error with the system's
// reason when it cannot be written; an existing file is then left as it was.
void WriteMappingFile(const QString& path, const QStringList& lines);
