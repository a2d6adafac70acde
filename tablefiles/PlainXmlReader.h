#pragma once

#include <QLatin1String>
#include <QSet>
#include <QString>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class PlainXmlReader;

// The attributes of one start tag, kept after the reader moves on (as QXmlStreamAttributes),
// for as long as the reader lives.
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
    struct Entry
    {
        QLatin1String qualifiedName;   // kept by the reader
        QLatin1String name;
        const QString *namespaceUri;
        qsizetype at;   // the value in m_values
        qsizetype size;
    };
    QStringView valueOf(const Entry &e) const;
    QString m_values;
    QVarLengthArray<Entry, 8> m_entries;
};

// A pull reader for the plain XML that office programs write, several times faster than
// QXmlStreamReader and giving exactly its tokens, names, namespaces, attributes and texts for
// such documents; the part of its interface the sheet readers use. Whatever lies outside that
// plain form (a DTD, CDATA, comments, processing instructions, another encoding, names beyond
// ASCII, more than 1,024 namespaces or attributes) or breaks XML throws Declined before a token
// differs: the caller then reads the part again with QXmlStreamReader, which gives the
// document's own tokens or error.
//
// The bytes may still be arriving: `waitBeyond(have)` blocks until more than `have` bytes are in
// and returns their count, or returns `have` at their end. They may pass through a ring (Ring):
// byte i at data[i & mask], any `span` of them in one piece, and `release(upTo)` told what the
// reader no longer needs; a single token longer than `span` is declined.
class PlainXmlReader
{
public:
    struct Declined
    {
    };
    using WaitBeyond = std::function<qint64(qint64 have)>;
    struct Ring
    {
        quint64 mask;
        qint64 span;
        std::function<void(qint64 upTo)> release;
    };

    PlainXmlReader(const char *data, qint64 size, WaitBeyond waitBeyond = {}, Ring ring = {~quint64(0), -1, {}});

    QXmlStreamReader::TokenType readNext();
    bool atEnd() const { return m_token == QXmlStreamReader::EndDocument; }
    bool isStartElement() const { return m_token == QXmlStreamReader::StartElement; }
    bool isEndElement() const { return m_token == QXmlStreamReader::EndElement; }
    bool isCharacters() const { return m_token == QXmlStreamReader::Characters; }
    QLatin1String name() const { return m_name; }
    QLatin1String qualifiedName() const { return m_qualifiedName; }
    const QString &namespaceUri() const { return *m_namespaceUri; }
    QStringView text() const { return m_text; }
    PlainXmlAttributes attributes();
    // Children are either text-only (the default) or gathered (IncludeChildElements); any other asking declines.
    QString readElementText(QXmlStreamReader::ReadElementTextBehaviour behaviour = QXmlStreamReader::ErrorOnUnexpectedElement);
    // readElementText() into a text the caller keeps (so its room is reused).
    void readElementText(QString &into);
    void skipCurrentElement();
    // Errors are never kept: they throw Declined.
    bool hasError() const { return false; }

private:
    // Names are kept by the reader (keep()): the bytes they came from are reused by the ring.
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
    char at(qint64 i) { return i < m_size ? m_data[i & m_mask] : waitFor(i); }
    // Bytes [i, i + n) in one piece, for n up to what is left of the token's span.
    const char *piece(qint64 i) const { return m_data + (i & m_mask); }
    QLatin1String view(qint64 from, qint64 to) const { return QLatin1String(piece(from), qsizetype(to - from)); }
    // Where the token at hand must end, in the ring's span.
    qint64 spanEnd() const { return m_span < 0 ? m_size : qMin(m_size, m_tokenStart + m_span); }
    char waitFor(qint64 i);
    void releaseUpTo(qint64 upTo);
    bool more();
    // The name kept for the reader's life; `last` is the one kept for the same place before
    // (documents repeat their names in the same places), and becomes this one.
    QLatin1String keep(QLatin1String name, QLatin1String &last)
    {
        if (name.size() == last.size()) {
            qsizetype i = 0;
            while (i < name.size() && name.data()[i] == last.data()[i])
                ++i;
            if (i == name.size())
                return last;
        }
        return keepNew(name, last);
    }
    QLatin1String keepNew(QLatin1String name, QLatin1String &last);
    void skipSpace();
    void readProlog();
    // The name at m_pos, and where its colon is (-1 for none).
    QLatin1String readName(qsizetype *colon = nullptr);
    // A name, '=' and a quoted value from m_pos on; the value's bytes are [from, to).
    struct Pair
    {
        QLatin1String name;
        qsizetype colon = -1;
        qint64 from = 0;
        qint64 to = 0;
    };
    Pair readPair();
    void readStartTag();
    void readEndTag();
    void readCharacters();
    // Where the next `c` is from m_pos on, within the token's span.
    qint64 find(char c);
    void setName(const Element &e)
    {
        m_qualifiedName = e.qualifiedName;
        m_name = e.name;
        m_namespaceUri = e.namespaceUri;
    }
    void finishDocument();
    const QString *resolve(QLatin1String prefix);
    const QString *intern(const QString &uri);
    // Appends the bytes [from, to) decoded: UTF-8 checked, references replaced, line ends (and,
    // in attribute values, white space) normalized as XML does.
    void decode(QString &out, qint64 from, qint64 to, bool attribute);

    const char *m_data;
    qint64 m_size;
    WaitBeyond m_waitBeyond;
    quint64 m_mask;
    qint64 m_span;
    std::function<void(qint64)> m_release;
    qint64 m_tokenStart = 0;
    qint64 m_released = 0;
    static constexpr qint64 releaseStep = 256 << 10;
    // Namespaces, bindings in force and attributes of one element are looked through one by one:
    // a document with more of any is the other reader's, so none costs time by the square.
    static constexpr size_t limit = 1024;

public:
    // Elements open at once; a deeper part is the other reader's (which its user may bound).
    static constexpr size_t maxDepth = 10000;

private:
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
    std::vector<Element> m_elements;   // the open ones up to m_depth, the rest kept for their room
    size_t m_depth = 0;
    std::deque<std::string> m_keptNames;   // deque: the names stay where they are
    QSet<QLatin1String> m_kept;
    std::vector<QLatin1String> m_lastElementNames;     // by depth
    std::vector<QLatin1String> m_lastAttributeNames;   // by place in the tag
    std::vector<Binding> m_bindings;
    std::vector<Binding> m_resolved;   // prefixes looked up since the bindings last changed
    quint64 m_bindingsChanged = 0;
    quint64 m_resolvedFor = 0;         // m_bindingsChanged when they were looked up
    std::vector<RawAttribute> m_attributes;
    std::deque<QString> m_uris;   // interned; deque, so pointers to them stay valid
    const QString *m_noUri;
    const QString *m_xmlUri;
};
