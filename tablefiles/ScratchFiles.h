#pragma once

#include <QByteArray>
#include <QString>

// Work files the spreadsheet application writes for us in the scratch folder.
namespace ScratchFiles {

// A new file name in folder (created when missing): <stem>-<pid>-<n><extension>.
QString newName(const QString &folder, const QString &stem, const QString &extension);
// The whole file; TamblinError naming the file when it cannot be read.
QByteArray read(const QString &name);

}
