#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringView>

#include <functional>

// Work files the spreadsheet application writes for us in the scratch folder.
namespace ScratchFiles {

// A new file name in folder (created when missing): <stem>-<pid>-<n><extension>.
QString newName(const QString &folder, const QString &stem, const QString &extension);
// The whole file; TamblinError naming the file when it cannot be read.
QByteArray read(const QString &name);
// The file decoded as text (UTF-8 or UTF-16LE) and handed over a piece at a time, each piece but
// the last ending at a line break; a byte order mark in front is dropped. TamblinError naming
// the file when it cannot be read. blockSize: how many bytes are read at once.
void readLines(const QString &name, QStringConverter::Encoding encoding,
               const std::function<void(QStringView)> &piece, qint64 blockSize = 1 << 20);

}
