#include "tablefiles/ZipPackage.h"

#include <QFile>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstring>

#include <minizip/unzip.h>

namespace {

// minizip's file functions on a QFile; `filename` is the QString the package was opened with.
voidpf zipOpen(voidpf, const void *filename, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto *file = new QFile(*static_cast<const QString *>(filename));
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return nullptr;
    }
    return file;
}

uLong zipRead(voidpf, voidpf stream, void *buf, uLong size)
{
    const qint64 n = static_cast<QFile *>(stream)->read(static_cast<char *>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}

uLong zipWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T zipTell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<QFile *>(stream)->pos());
}

long zipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *file = static_cast<QFile *>(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += file->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += file->size();
    return to >= 0 && file->seek(to) ? 0 : -1;
}

int zipClose(voidpf, voidpf stream)
{
    delete static_cast<QFile *>(stream);
    return 0;
}

int zipError(voidpf, voidpf stream)
{
    return static_cast<QFile *>(stream)->error() == QFileDevice::NoError ? 0 : 1;
}

}

class ZipPackage::EntryDevice : public QIODevice
{
public:
    EntryDevice(void *zip, qint64 size) : m_zip(zip), m_size(size) { QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    ~EntryDevice() override
    {
        if (!m_done)
            unzCloseCurrentFile(m_zip);
    }
    bool isSequential() const override { return true; }
    qint64 claimed() const { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failed)
            return -1;
        // A read of nothing (QIODevice asks for that) says nothing about the end.
        if (m_done || maxSize <= 0)
            return 0;
        const int chunk = int(qMin<qint64>(maxSize, 1 << 20));
        const int n = unzReadCurrentFile(m_zip, data, unsigned(chunk));
        if (n < 0)
            return fail(QStringLiteral("the archive's data is damaged (%1)").arg(n));
        m_read += n;
        if (n == 0) {
            // The end: the checksum tells whether what came out is what went in.
            m_done = true;
            const int closed = unzCloseCurrentFile(m_zip);
            if (m_read != m_size)
                return fail(QStringLiteral("an entry gave %1 bytes where it claimed %2").arg(m_read).arg(m_size));
            if (closed != UNZ_OK)
                return fail(QStringLiteral("an entry's checksum does not match"));
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 fail(const QString &why)
    {
        m_failed = true;
        setErrorString(why);
        return -1;
    }
    void *m_zip;
    qint64 m_size;
    qint64 m_read = 0;
    bool m_done = false;
    bool m_failed = false;
};

class ZipPackage::BackgroundInflater : public InflatingEntry
{
public:
    // A ring of `ringBytes` (a power of two) and, when `repeated`, `span` more that repeat its
    // start; without them the ring holds the whole entry (and `span` is the ring).
    BackgroundInflater(EntryDevice *device, LargeBuffer ring, qint64 ringBytes, qint64 span, bool repeated)
        : m_device(device), m_ringBytes(ringBytes), m_repeated(repeated)
    {
        m_ring = std::move(ring);
        m_mask = quint64(ringBytes - 1);
        m_span = span;
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
    }
    ~BackgroundInflater() override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stop = true;
            m_room.wakeAll();
        }
        m_thread->wait();
    }

    qint64 waitBeyond(qint64 have) override
    {
        const qint64 in = m_in.load(std::memory_order_acquire);
        if (in > have)
            return in;
        QMutexLocker lock(&m_mutex);
        while (m_in.load(std::memory_order_acquire) <= have && !m_ended)
            m_more.wait(&m_mutex);
        return m_in.load(std::memory_order_acquire);
    }
    void release(qint64 upTo) override
    {
        QMutexLocker lock(&m_mutex);
        if (upTo > m_released) {
            m_released = upTo;
            m_room.wakeAll();
        }
    }
    bool failed() override
    {
        QMutexLocker lock(&m_mutex);
        return !m_error.isEmpty();
    }
    QString errorString() override
    {
        QMutexLocker lock(&m_mutex);
        return m_error;
    }

private:
    void run()
    {
        // Steps small enough that the reader starts early, large enough that waking it costs nothing.
        constexpr qint64 step = 256 << 10;
        const qint64 size = m_device->claimed();
        char *ring = m_ring.get();
        qint64 in = 0;
        QString error;
        for (;;) {
            const qint64 at = in & qint64(m_mask);
            // Never past the ring's end in one read, nor over bytes the reader still holds.
            const qint64 want = qMin(step, m_ringBytes - at);
            {
                QMutexLocker lock(&m_mutex);
                while (!m_stop && in + want - m_released > m_ringBytes)
                    m_room.wait(&m_mutex);
                if (m_stop)
                    break;
            }
            // One byte more than claimed is asked for, so that an entry longer than it says fails.
            const qint64 n = m_device->read(ring + at, qMin(want, size - in + 1));
            if (n < 0) {
                error = m_device->errorString();
                break;
            }
            if (n == 0)
                break;
            if (in + n > size) {
                error = QStringLiteral("an entry gave more bytes than it claimed (%1)").arg(size);
                break;
            }
            // The start of the ring again after its end.
            if (m_repeated && at < m_span)
                std::memcpy(ring + m_ringBytes + at, ring + at, size_t(qMin(n, m_span - at)));
            in += n;
            m_in.store(in, std::memory_order_release);
            QMutexLocker lock(&m_mutex);
            m_more.wakeAll();
        }
        QMutexLocker lock(&m_mutex);
        m_error = error;
        m_ended = true;
        m_more.wakeAll();
    }

    EntryDevice *m_device;
    const qint64 m_ringBytes;
    const bool m_repeated;
    std::unique_ptr<QThread> m_thread;
    std::atomic<qint64> m_in{0};
    QMutex m_mutex;
    QWaitCondition m_more;
    QWaitCondition m_room;
    qint64 m_released = 0;
    bool m_stop = false;
    bool m_ended = false;
    QString m_error;
};

ZipPackage::ZipPackage() = default;

ZipPackage::~ZipPackage()
{
    m_entry.reset();
    if (m_zip)
        unzClose(m_zip);
}

bool ZipPackage::open(const QString &fileName)
{
    m_fileName = fileName;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = zipOpen;
    functions.zread_file = zipRead;
    functions.zwrite_file = zipWrite;
    functions.ztell64_file = zipTell;
    functions.zseek64_file = zipSeek;
    functions.zclose_file = zipClose;
    functions.zerror_file = zipError;
    m_zip = unzOpen2_64(&m_fileName, &functions);
    if (!m_zip)
        m_error = QStringLiteral("not a zip archive");
    return m_zip != nullptr;
}

bool ZipPackage::contains(const QString &entry) const
{
    return m_zip && unzLocateFile(m_zip, entry.toUtf8().constData(), 1) == UNZ_OK;
}

QIODevice *ZipPackage::openEntry(const QString &entry)
{
    m_entry.reset();
    if (!m_zip || unzLocateFile(m_zip, entry.toUtf8().constData(), 1) != UNZ_OK) {
        m_error = QStringLiteral("the archive has no %1").arg(entry);
        return nullptr;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        m_error = QStringLiteral("the archive's directory is damaged at %1").arg(entry);
        return nullptr;
    }
    if (info.uncompressed_size > ZPOS64_T(maxEntryBytes)) {
        m_error = QStringLiteral("%1 claims %2 bytes unpacked, more than a sheet can hold")
                      .arg(entry).arg(info.uncompressed_size);
        return nullptr;
    }
    if (info.flag & 1) {
        m_error = QStringLiteral("%1 is encrypted").arg(entry);
        return nullptr;
    }
    if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
        m_error = QStringLiteral("%1 cannot be unpacked").arg(entry);
        return nullptr;
    }
    m_entry = std::make_unique<EntryDevice>(m_zip, qint64(info.uncompressed_size));
    return m_entry.get();
}

std::unique_ptr<InflatingEntry> ZipPackage::inflateEntry(const QString &entry)
{
    // 4 MiB of ring, of which any 1 MiB lies in one piece; a smaller entry is held whole.
    constexpr qint64 ringBytes = 4 << 20;
    constexpr qint64 span = 1 << 20;
    if (!openEntry(entry))
        return nullptr;
    // One byte beyond the claim: the inflating finds an entry that is longer than it says.
    const qint64 whole = m_entry->claimed() + 1;
    const bool small = whole <= ringBytes;
    qint64 bytes = ringBytes;
    if (small) {
        bytes = 1;
        while (bytes < whole)
            bytes *= 2;
    }
    LargeBuffer ring = allocateLargeBuffer(size_t(small ? bytes : ringBytes + span));
    if (!ring) {
        m_error = QStringLiteral("%1 does not fit in memory").arg(entry);
        return nullptr;
    }
    return std::make_unique<BackgroundInflater>(m_entry.get(), std::move(ring), bytes, small ? bytes : span, !small);
}

QByteArray ZipPackage::readEntry(const QString &entry, qint64 maxBytes)
{
    QIODevice *device = openEntry(entry);
    if (!device)
        return {};
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const qint64 n = device->read(buffer, sizeof buffer);
        if (n < 0) {
            m_error = entry + QStringLiteral(": ") + device->errorString();
            return {};
        }
        if (n == 0)
            break;
        if (data.size() + n > maxBytes) {
            m_error = QStringLiteral("%1 is larger than %2 bytes").arg(entry).arg(maxBytes);
            return {};
        }
        data.append(buffer, n);
    }
    m_entry.reset();
    return data;
}

qint64 ZipPackage::unpackedSize()
{
    m_entry.reset();
    if (!m_zip)
        return -1;
    qint64 total = 0;
    for (int at = unzGoToFirstFile(m_zip); at == UNZ_OK; at = unzGoToNextFile(m_zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return -1;
        total += qint64(info.uncompressed_size);
    }
    return total;
}
