#pragma once

#include <QLatin1String>
#include <QString>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <deque>
#include <functional>
#include <vector>

class PlainXmlReader;

// The element's text into `into`, with either reader.
void ReadElementText(QXmlStreamReader &xml, QString &into);
void ReadElementText(PlainXmlReader &xml, QString &into);

// The attributes of one start tag, kept after the reader moves on (as QXmlStreamAttributes).
class PlainXmlAttributes
{
public:
    // By qualified name, as QXmlStreamAttributes::value(qualifiedName).
    QStringView value(QLatin1String qualifiedName) const;
    QStringView value(const QString &namespaceUri, QLatin1String name) const;

    // In the document's order, for whoever lists them all.
    struct Attribute
    {
        QLatin1String qualifiedName;
        QLatin1String name;
        QStringView namespaceUri;
        QStringView value;
    };
    qsizetype size() const { return m_entries.size(); }
    Attribute at(qsizetype i) const;

private:
    friend class PlainXmlReader;

// The element's text into `into`, with either reader.
void ReadElementText(QXmlStreamReader &xml, QString &into);
void ReadElementText(PlainXmlReader &xml, QString &into);
    struct Entry
    {
        QLatin1String qualifiedName;
        QLatin1String name;
        const QString *namespaceUri;
        qsizetype at;
        qsizetype size;
    };
    QString m_values;
    QVarLengthArray<Entry, 8> m_entries;
};

// A pull reader for the plain XML that office programs write, several times faster than
// QXmlStreamReader and giving exactly its tokens, names, namespaces, attributes and texts for
// such documents; the part of its interface the sheet readers use. Whatever lies outside that
// plain form (a DTD, CDATA, comments, processing instructions, another encoding, names beyond
// ASCII) or breaks XML throws Declined before a token differs: the caller then reads the part
// again with QXmlStreamReader, which gives the document's own tokens or error.
//
// The bytes may still be arriving: `waitBeyond(have)` blocks until more than `have` bytes are
// at `data` and returns their count, or returns `have` at their end.
class PlainXmlReader
{
public:
    struct Declined
    {
    };
    using WaitBeyond = std::function<qint64(qint64 have)>;

    PlainXmlReader(const char *data, qint64 size, WaitBeyond waitBeyond = {});

    QXmlStreamReader::TokenType readNext();
    bool atEnd() const { return m_token == QXmlStreamReader::EndDocument; }
    QXmlStreamReader::TokenType tokenType() const { return m_token; }
    bool isStartElement() const { return m_token == QXmlStreamReader::StartElement; }
    bool isEndElement() const { return m_token == QXmlStreamReader::EndElement; }
    bool isCharacters() const { return m_token == QXmlStreamReader::Characters; }
    QLatin1String name() const { return m_name; }
    QLatin1String qualifiedName() const { return m_qualifiedName; }
    const QString &namespaceUri() const { return *m_namespaceUri; }
    QStringView text() const { return m_text; }
    PlainXmlAttributes attributes();
    QString readElementText(QXmlStreamReader::ReadElementTextBehaviour behaviour = QXmlStreamReader::ErrorOnUnexpectedElement);
    // readElementText() into a text the caller keeps (so its room is reused).
    void readElementText(QString &into);
    void skipCurrentElement();
    // Errors are never kept: they throw Declined.
    bool hasError() const { return false; }
    QString errorString() const { return {}; }

private:
    struct Binding
    {
        QLatin1String prefix;
        const QString *uri;
    };
    struct Element
    {
        QLatin1String qualifiedName;
        QLatin1String name;
        const QString *namespaceUri;
        size_t bindings;   // in force before the element's own
    };
    struct RawAttribute
    {
        QLatin1String qualifiedName;
        QLatin1String prefix;
        QLatin1String name;
        qint64 value;   // offset of the value's first byte
        qint64 size;
        const QString *namespaceUri;
    };

    [[noreturn]] static void decline();
    char at(qint64 i) { return i < m_size ? m_data[i] : waitFor(i); }
    char waitFor(qint64 i);
    bool more();
    void skipSpace();
    void readProlog();
    // The name at m_pos, and where its colon is (-1 for none).
    QLatin1String readName(qsizetype *colon = nullptr);
    void readStartTag();
    void readEndTag();
    void readCharacters();
    void finishDocument();
    const QString *resolve(QLatin1String prefix);
    const QString *intern(const QString &uri);
    // Appends the bytes [from, to) decoded: UTF-8 checked, references replaced, line ends (and,
    // in attribute values, white space) normalized as XML does.
    void decode(QString &out, qint64 from, qint64 to, bool attribute);

    const char *m_data;
    qint64 m_size;
    WaitBeyond m_waitBeyond;
    bool m_ended = false;
    qint64 m_pos = 0;

    QXmlStreamReader::TokenType m_token = QXmlStreamReader::NoToken;
    bool m_prologDone = false;
    bool m_rootClosed = false;
    bool m_pendingEnd = false;
    bool m_popAfterEnd = false;
    QLatin1String m_name;
    QLatin1String m_qualifiedName;
    const QString *m_namespaceUri;
    QString m_text;
    QString m_values[4];       // attribute values, reused once no attributes share them
    std::vector<Element> m_elements;
    std::vector<Binding> m_bindings;
    std::vector<Binding> m_resolved;   // prefixes looked up since the bindings last changed
    size_t m_resolvedFor = 0;          // the count of bindings they were looked up in
    std::vector<RawAttribute> m_attributes;
    std::deque<QString> m_uris;   // interned; deque, so pointers to them stay valid
    const QString *m_noUri;
    const QString *m_xmlUri;
};
