#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "platform/base/LargeBuffer.h"

#include <memory>

// One entry inflated into memory by a thread of its own while its reader follows behind: the
// reader's work and the inflating share the two halves of the time. The bytes stay in place
// until the end, so views into them stay valid.
class InflatingEntry
{
public:
    virtual ~InflatingEntry() = default;
    const char *data() const { return m_data.get(); }
    // Waits until more than `have` bytes are in or the entry has ended; the count in now (equal
    // to `have` at the end). After a failure the count stays where it was and failed() says so.
    virtual qint64 waitBeyond(qint64 have) = 0;
    virtual bool failed() = 0;
    virtual QString errorString() = 0;

protected:
    LargeBuffer m_data;
};

// A zip archive read through minizip, the file reached through QFile (so any file name the
// system takes works). One entry is open at a time; entries are read as streams and an entry
// that claims more than maxEntryBytes unpacked is refused before a byte of it is inflated.
class ZipPackage
{
public:
    static constexpr qint64 maxEntryBytes = 512LL << 20;

    // False when the file is no zip archive (or cannot be opened): errorString() says why.
    bool open(const QString &fileName);
    ZipPackage();
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    bool contains(const QString &entry) const;
    // The entry as a sequential device, valid until the next openEntry or the package's end;
    // nullptr with errorString() when it is missing, too big or cannot be inflated. A read past
    // the claimed size or a checksum that does not match fails the device's read.
    QIODevice *openEntry(const QString &entry);
    // The entry inflated by a thread while the caller reads it; the package is not to be used
    // again until the result is gone. nullptr with errorString() as openEntry, or when the
    // entry does not fit in memory.
    std::unique_ptr<InflatingEntry> inflateEntry(const QString &entry);
    // A small entry whole (at most maxBytes); empty with errorString() on failure.
    QByteArray readEntry(const QString &entry, qint64 maxBytes = 16 << 20);

    // What all entries claim unpacked together; -1 when the directory cannot be read.
    qint64 unpackedSize();

    QString errorString() const { return m_error; }
    QString fileName() const { return m_fileName; }

private:
    class EntryDevice;
    class BackgroundInflater;
    void *m_zip = nullptr;
    std::unique_ptr<EntryDevice> m_entry;
    QString m_fileName;
    QString m_error;
};
