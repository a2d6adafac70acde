#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "platform/base/LargeBuffer.h"

#include <memory>

// One entry inflated by a thread of its own while its reader follows behind: the reader's work
// and the inflating share the two halves of the time. The bytes pass through a ring of a few
// megabytes, reused as the reader lets go of them: a large part never lies in memory whole, and
// no fresh memory is touched (on a first write a page costs as much as inflating it).
//
// Byte i of the entry lies at ring()[i & mask()] while it is there. The first span() bytes of
// the ring repeat after its end, so any span(), starting anywhere, lies in one piece; bytes
// stay until release() lets go of them.
class InflatingEntry
{
public:
    virtual ~InflatingEntry() = default;
    const char *ring() const { return m_ring.get(); }
    quint64 mask() const { return m_mask; }
    qint64 span() const { return m_span; }
    // Waits until more than `have` bytes are in or the entry has ended; the count in now (equal
    // to `have` at the end). After a failure the count stays where it was and failed() says so.
    virtual qint64 waitBeyond(qint64 have) = 0;
    // The bytes before `upTo` are no longer needed.
    virtual void release(qint64 upTo) = 0;
    virtual bool failed() = 0;
    virtual QString errorString() = 0;

protected:
    LargeBuffer m_ring;
    quint64 m_mask = 0;
    qint64 m_span = 0;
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
    // again until the result is gone. nullptr with errorString() as openEntry, or when there is
    // no memory for it.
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
