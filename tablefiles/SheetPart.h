#pragma once

// How the direct readers read one XML part of a package: through PlainXmlReader while a thread
// inflates it, and through QXmlStreamReader when the plain reader declines it (or there is no
// memory for the ring). Either way the same parsing code runs, written for both readers.
#include "tablefiles/PlainXmlReader.h"
#include "tablefiles/SheetBuilder.h"
#include "tablefiles/SheetFileReader.h"
#include "tablefiles/ZipPackage.h"

#include <QXmlStreamReader>

// QXmlStreamReader that ends a part nested deeper than SheetLimits::maxDepth (the parsers call
// these, not the base's, as they are written for either reader).
class BoundedXmlStreamReader : public QXmlStreamReader
{
public:
    using QXmlStreamReader::QXmlStreamReader;
    TokenType readNext()
    {
        const TokenType token = QXmlStreamReader::readNext();
        if (token == StartElement && ++m_depth > SheetLimits::maxDepth)
            throw BrokenSheet(QStringLiteral("elements nested deeper than %1").arg(SheetLimits::maxDepth));
        if (token == EndElement)
            --m_depth;
        return token;
    }
    // Without children (the only way the parsers ask): it ends at the element's end.
    QString readElementText()
    {
        QString text = QXmlStreamReader::readElementText();
        if (isEndElement())
            --m_depth;
        return text;
    }
    void skipCurrentElement()
    {
        for (int depth = 1; depth > 0 && !atEnd();) {
            readNext();
            if (isEndElement())
                --depth;
            else if (isStartElement())
                ++depth;
        }
    }

private:
    int m_depth = 0;
};

// Throws BrokenSheet for the reader's error, naming the part (and the archive's own error first).
inline void finishXml(const QXmlStreamReader &xml, QIODevice *device, const QString &part)
{
    if (!xml.hasError())
        return;
    const QString deviceError = device->errorString();
    throw BrokenSheet(QStringLiteral("%1: %2").arg(part, deviceError.isEmpty() || deviceError == QLatin1String("Unknown error")
                                                              ? xml.errorString() : deviceError));
}

// The element's text into `into`, with either reader.
inline void ReadElementText(PlainXmlReader &xml, QString &into)
{
    xml.readElementText(into);
}
inline void ReadElementText(BoundedXmlStreamReader &xml, QString &into)
{
    into = xml.readElementText();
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
    BoundedXmlStreamReader xml(device);
    auto result = read(xml);
    finishXml(xml, device, part);
    return result;
}
