#pragma once

// What an XML reader reports of a document, as lines, for comparing PlainXmlReader with
// QXmlStreamReader: elements with their namespaces and attributes, texts, and the texts
// readElementText gives (for <v>, and with child elements for <t>); <skip> is skipped whole.
#include "tablefiles/PlainXmlReader.h"
#include "tablefiles/SheetPart.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

namespace xmltrace {

inline QString shown(QStringView text)
{
    return text.isNull() ? QStringLiteral("<null>") : QLatin1Char('[') + text.toString() + QLatin1Char(']');
}

inline void attributesOf(const QXmlStreamReader &xml, QString &line)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        line += QStringLiteral(" %1{%2}%3=%4").arg(a.qualifiedName(), a.namespaceUri(), a.name(), shown(a.value()));
}

inline void attributesOf(PlainXmlReader &xml, QString &line)
{
    const PlainXmlAttributes attributes = xml.attributes();
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        const PlainXmlAttributes::Attribute a = attributes.at(i);
        line += QStringLiteral(" %1{%2}%3=%4").arg(a.qualifiedName, a.namespaceUri, a.name, shown(a.value));
    }
}

template <typename Xml>
void walk(Xml &xml, QStringList &lines)
{
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            QString line = QStringLiteral("<%1 {%2}%3").arg(xml.qualifiedName(), xml.namespaceUri(), xml.name());
            attributesOf(xml, line);
            lines << line;
            if (xml.name() == QLatin1String("v"))
                lines << QStringLiteral("text ") + xml.readElementText();
            else if (xml.name() == QLatin1String("t"))
                lines << QStringLiteral("all text ") + xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == QLatin1String("skip"))
                xml.skipCurrentElement();
        } else if (xml.isEndElement()) {
            lines << QStringLiteral("</%1 {%2}%3").arg(xml.qualifiedName(), xml.namespaceUri(), xml.name());
        } else if (xml.isCharacters()) {
            lines << QStringLiteral("chars ") + shown(xml.text());
        }
    }
}

inline QStringList ofQt(const QByteArray &document)
{
    QXmlStreamReader xml(document);
    QStringList lines;
    walk(xml, lines);
    if (xml.hasError())
        lines << QStringLiteral("error ") + xml.errorString();
    return lines;
}

// nullopt when the reader declines the document.
inline std::optional<QStringList> ofPlainReader(PlainXmlReader &xml)
{
    QStringList lines;
    try {
        walk(xml, lines);
    } catch (const PlainXmlReader::Declined &) {
        return std::nullopt;
    }
    return lines;
}

// nullopt when the plain reader declines the document. With `step`, the bytes arrive that many
// at a time, as from a part still inflating.
inline std::optional<QStringList> ofPlain(const QByteArray &document, qint64 step = 0)
{
    PlainXmlReader::WaitBeyond arriving;
    if (step > 0)
        arriving = [&document, step](qint64 have) { return qMin<qint64>(have + step, document.size()); };
    PlainXmlReader xml(document.constData(), step > 0 ? 0 : document.size(), arriving);
    return ofPlainReader(xml);
}

// The same of a package's entry read as the sheet readers read it: through the ring of a
// thread inflating it. nullopt when the plain reader declines it.
inline std::optional<QStringList> ofEntry(ZipPackage &zip, const QString &entry)
{
    const std::unique_ptr<InflatingEntry> inflating = zip.inflateEntry(entry);
    if (!inflating)
        return QStringList{QStringLiteral("cannot inflate ") + zip.errorString()};
    PlainXmlReader xml = plainReaderOf(*inflating);
    return ofPlainReader(xml);
}

}
