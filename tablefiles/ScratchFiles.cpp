#include "tablefiles/ScratchFiles.h"

#include "platform/base/TamblinError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>

namespace ScratchFiles {

QString newName(const QString &folder, const QString &stem, const QString &extension)
{
    // Both the reading thread and the window's thread name files.
    static std::atomic<int> counter = 0;
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("%1-%2-%3%4")
                                     .arg(stem).arg(QCoreApplication::applicationPid()).arg(++counter).arg(extension));
}

namespace {

void openForReading(QFile &f)
{
    if (!f.open(QIODevice::ReadOnly))
        throw TamblinError(QStringLiteral("%1: %2").arg(f.fileName(), f.errorString()));
}

// A read that stopped short is an error, not the end of the file.
void checkRead(const QFile &f)
{
    if (f.error() != QFileDevice::NoError)
        throw TamblinError(QStringLiteral("%1: %2").arg(f.fileName(), f.errorString()));
}

}

QByteArray read(const QString &name)
{
    QFile f(name);
    openForReading(f);
    const QByteArray bytes = f.readAll();
    checkRead(f);
    return bytes;
}

void readLines(const QString &name, QStringConverter::Encoding encoding,
               const std::function<void(QStringView)> &piece, qint64 blockSize)
{
    QFile f(name);
    openForReading(f);
    const bool utf16 = encoding == QStringConverter::Utf16LE;
    // Pieces are cut after a line break in the bytes and each is decoded on its own: no
    // character is cut in two, and a decoder never carries a broken sequence into the next
    // piece (Qt's then turns the valid character after it into a replacement as well).
    // The end of the last line break at or after `from`, 0 for none; only the newest block is
    // searched, so one endless line costs no more than its length.
    const auto lineEnd = [utf16](const QByteArray &bytes, qsizetype from) -> qsizetype {
        if (!utf16) {
            for (qsizetype i = bytes.size() - 1; i >= from; --i) {
                if (bytes.at(i) == '\n')
                    return i + 1;
            }
            return 0;
        }
        for (qsizetype i = (bytes.size() - 2) & ~qsizetype(1); i >= (from & ~qsizetype(1)); i -= 2) {
            if (bytes.at(i) == '\n' && bytes.at(i + 1) == '\0')
                return i + 2;
        }
        return 0;
    };
    bool first = true;
    const auto hand = [&](QByteArrayView bytes) {
        // Only the file's first piece may start with a byte order mark to drop.
        QStringDecoder decode(encoding, first ? QStringConverter::Flag::Default : QStringConverter::Flag::ConvertInitialBom);
        first = false;
        piece(QString(decode(bytes)));
    };
    QByteArray pending;
    while (!f.atEnd()) {
        const QByteArray block = f.read(qMax<qint64>(1, blockSize));
        checkRead(f);
        if (block.isEmpty())
            break;
        pending += block;
        if (const qsizetype end = lineEnd(pending, pending.size() - block.size()); end > 0) {
            hand(QByteArrayView(pending).first(end));
            pending.remove(0, end);
        }
    }
    hand(pending);
}

}
