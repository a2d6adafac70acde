#pragma once

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QString>

// Writes a test's input file whole; false (with the reason in the log) when it could not.
// Callers check it with QVERIFY, so a failed set-up stops the test.
[[nodiscard]] inline bool writeTestFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote() << "cannot write" << path << ":" << f.errorString();
        return false;
    }
    return f.write(bytes) == bytes.size() && f.flush();
}
