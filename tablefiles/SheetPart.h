#pragma once

// How the direct readers read one XML part of a package: through PlainXmlReader while a thread
// inflates it, and through QXmlStreamReader when the plain reader declines it (or there is no
// memory for the ring). Either way the same parsing code runs, written for both readers.
#include "tablefiles/PlainXmlReader.h"
#include "tablefiles/SheetBuilder.h"
#include "tablefiles/ZipPackage.h"

#include <QXmlStreamReader>

// Throws BrokenSheet for the reader's error, naming the part (and the archive's own error first).
inline void finishXml(const QXmlStreamReader &xml, QIODevice *device, const QString &part)
{
    if (!xml.hasError())
        return;
    const QString deviceError = device->errorString();
    throw BrokenSheet(QStringLiteral("%1: %2").arg(part, deviceError.isEmpty() || deviceError == QLatin1String("Unknown error")
                                                              ? xml.errorString() : deviceError));
}

inline QIODevice *openPart(ZipPackage &zip, const QString &part)
{
    QIODevice *device = zip.openEntry(part);
    if (!device)
        throw BrokenSheet(zip.errorString());
    return device;
}

// The plain reader following an entry as it inflates.
inline PlainXmlReader plainReaderOf(InflatingEntry &entry)
{
    return PlainXmlReader(entry.ring(), 0, [&entry](qint64 have) { return entry.waitBeyond(have); },
                          {entry.mask(), entry.span(), [&entry](qint64 upTo) { entry.release(upTo); }});
}

// read(xml) with xml a PlainXmlReader or a QXmlStreamReader; its result.
template <typename Read>
auto readPart(ZipPackage &zip, const QString &part, Read read)
{
    if (const std::unique_ptr<InflatingEntry> entry = zip.inflateEntry(part)) {
        try {
            PlainXmlReader xml = plainReaderOf(*entry);
            auto result = read(xml);
            // A part read to its end is whole only if its checksum says so.
            if (xml.atEnd() && entry->failed())
                throw BrokenSheet(QStringLiteral("%1: %2").arg(part, entry->errorString()));
            return result;
        } catch (const PlainXmlReader::Declined &) {
        }
    }
    QIODevice *device = openPart(zip, part);
    QXmlStreamReader xml(device);
    auto result = read(xml);
    finishXml(xml, device, part);
    return result;
}
