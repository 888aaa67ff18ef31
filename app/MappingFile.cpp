/*
 * Reads a mapping file into its lines and writes lines back out, raising std::runtime_error
 * through Fail with the path and the system's reason whenever opening, reading or writing fails.
 */
#include "MappingFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& what, const QString& path, const QString& reason) {
    throw std::runtime_error((what + " \"" + path + "\": " + reason).toStdString());
}

}  // namespace

QStringList ReadMappingFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail("Cannot open file", path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) Fail("Cannot read file", path, file.errorString());

    // A byte-order mark names the encoding (and is skipped); without one the file is UTF-8.
    const auto marked = QStringConverter::encodingForData(bytes);
    // encodingForData gives no value when there is no byte-order mark, so UTF-8 is used.
    QStringDecoder decode(marked.value_or(QStringConverter::Utf8));
    const QString text = decode(bytes);

    QStringList lines;
    qsizetype start = 0;
    // Each CR, LF or CR LF pair ends one line, and a blank line yields an empty string. For
    // example, "a\r\nb\n" gives "a" and "b", with no empty line after the last end.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines << text.mid(start, i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last line end still counts as a line. An empty file gives an empty list.
    if (start < text.size()) lines << text.mid(start);
    return lines;
}

void WriteMappingFile(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any step leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        Fail("Cannot write file", path, file.errorString());
}
