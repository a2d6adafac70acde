#include "tablefiles/PlainXmlReader.h"

#include <array>
#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What a byte may be in a name: 1 its start, 2 the rest (ASCII names only).
constexpr auto nameBytes = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        table[c] = start ? 1 : ((c >= '0' && c <= '9') || c == '-' || c == '.') ? 2 : 0;
    }
    return table;
}();

bool isNameStart(char c)
{
    return nameBytes[static_cast<unsigned char>(c)] == 1;
}

bool isNameChar(char c)
{
    return nameBytes[static_cast<unsigned char>(c)] != 0;
}

// What XML allows as a character.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

}

QStringView PlainXmlAttributes::valueOf(const Entry &e) const
{
    // A value that is there, even empty, is no null view (as QXmlStreamReader has it).
    static const char16_t empty[1] = {0};
    return e.size ? QStringView(m_values).mid(e.at, e.size) : QStringView(empty, qsizetype(0));
}

QStringView PlainXmlAttributes::value(QLatin1String qualifiedName) const
{
    for (const Entry &e : m_entries)
        if (e.qualifiedName == qualifiedName)
            return valueOf(e);
    return {};
}

QStringView PlainXmlAttributes::value(const QString &namespaceUri, QLatin1String name) const
{
    for (const Entry &e : m_entries)
        if (e.name == name && *e.namespaceUri == namespaceUri)
            return valueOf(e);
    return {};
}

PlainXmlAttributes::Attribute PlainXmlAttributes::at(qsizetype i) const
{
    const Entry &e = m_entries.at(i);
    return {e.qualifiedName, e.name, *e.namespaceUri, valueOf(e)};
}

PlainXmlReader::PlainXmlReader(const char *data, qint64 size, WaitBeyond waitBeyond, Ring ring)
    : m_data(data), m_size(size), m_waitBeyond(std::move(waitBeyond)), m_mask(ring.mask), m_span(ring.span),
      m_release(std::move(ring.release))
{
    m_noUri = intern(QString());
    m_xmlUri = intern(QStringLiteral("http://www.w3.org/XML/1998/namespace"));
    m_namespaceUri = m_noUri;
}

void PlainXmlReader::decline()
{
    throw Declined{};
}

bool PlainXmlReader::more()
{
    if (m_ended || !m_waitBeyond) {
        m_ended = true;
        return false;
    }
    // A token that will not fit in the ring's span is the other reader's; the bytes before it
    // are let go.
    if (m_span >= 0 && m_size >= m_tokenStart + m_span)
        decline();
    if (m_release)
        releaseUpTo(m_tokenStart);
    const qint64 now = m_waitBeyond(m_size);
    if (now <= m_size) {
        m_ended = true;
        return false;
    }
    m_size = now;
    return true;
}

void PlainXmlReader::releaseUpTo(qint64 upTo)
{
    m_release(upTo);
    m_released = upTo;
}

char PlainXmlReader::waitFor(qint64 i)
{
    while (i >= m_size)
        if (!more())
            decline();
    return m_data[i & m_mask];
}

void PlainXmlReader::skipSpace()
{
    const qint64 in = spanEnd();
    if (m_pos < in && !isSpace(*piece(m_pos)))
        return;
    while (isSpace(at(m_pos)))
        ++m_pos;
}

const QString *PlainXmlReader::intern(const QString &uri)
{
    for (const QString &known : m_uris)
        if (known == uri)
            return &known;
    if (m_uris.size() >= limit)
        decline();
    m_uris.push_back(uri);
    return &m_uris.back();
}

const QString *PlainXmlReader::resolve(QLatin1String prefix)
{
    // Documents declare their namespaces once, at the top: the few prefixes in use are kept.
    if (m_resolvedFor != m_bindingsChanged) {
        m_resolved.clear();
        m_resolvedFor = m_bindingsChanged;
    }
    for (const Binding &b : m_resolved)
        if (b.prefix == prefix)
            return b.uri;
    const QString *uri = nullptr;
    for (auto b = m_bindings.rbegin(); b != m_bindings.rend() && !uri; ++b)
        if (b->prefix == prefix)
            uri = b->uri;
    if (!uri && !prefix.isEmpty())
        decline();
    QLatin1String none;
    m_resolved.push_back({keep(prefix, none), uri ? uri : m_noUri});
    return m_resolved.back().uri;
}

QLatin1String PlainXmlReader::readName(qsizetype *colon)
{
    // ASCII names, with at most one colon between two non-empty parts.
    const qint64 from = m_pos;
    // Mostly the name and the byte after it are in: read there without a check per byte.
    const qint64 in = spanEnd() - from;
    const char *const p = piece(from);
    if (in > 1 && isNameStart(p[0])) {
        qsizetype found = -1;
        qint64 i = 1;
        for (; i < in; ++i) {
            if (isNameChar(p[i]))
                continue;
            if (p[i] != ':' || found >= 0 || i + 1 >= in || !isNameStart(p[i + 1]))
                break;
            found = qsizetype(i);
        }
        if (i < in && p[i] != ':') {
            m_pos = from + i;
            if (colon)
                *colon = found;
            return QLatin1String(p, qsizetype(i));
        }
    }
    if (!isNameStart(at(m_pos)))
        decline();
    qsizetype at_ = -1;
    for (++m_pos;; ++m_pos) {
        const char c = at(m_pos);
        if (isNameChar(c))
            continue;
        if (c != ':')
            break;
        if (at_ >= 0 || !isNameStart(at(m_pos + 1)))
            decline();
        at_ = qsizetype(m_pos - from);
    }
    if (colon)
        *colon = at_;
    return view(from, m_pos);
}

void PlainXmlReader::readProlog()
{
    // A UTF-8 byte order mark, then an XML declaration that names no other encoding.
    if (at(0) == '\xEF') {
        if (at(1) != '\xBB' || at(2) != '\xBF')
            decline();
        m_pos = 3;
    }
    static const char declaration[] = "<?xml";
    bool hasDeclaration = true;
    for (int i = 0; i < 5; ++i)
        hasDeclaration = hasDeclaration && at(m_pos + i) == declaration[i];
    if (hasDeclaration && isSpace(at(m_pos + 5))) {
        m_pos += 5;
        // version="1.0" [encoding="UTF-8"] [standalone="yes"|"no"], in that order.
        static const char *const names[] = {"version", "encoding", "standalone"};
        int next = 0;
        bool sawVersion = false;
        for (;;) {
            const bool space = isSpace(at(m_pos));
            skipSpace();
            if (at(m_pos) == '?') {
                if (at(m_pos + 1) != '>' || next == 0)
                    decline();
                m_pos += 2;
                break;
            }
            if (!space)
                decline();
            const Pair pair = readPair();
            while (next < 3 && pair.name != QLatin1String(names[next]))
                ++next;
            if (next == 3)
                decline();
            const QLatin1String value = view(pair.from, pair.to);
            const bool fits = next == 0   ? value == QLatin1String("1.0")
                              : next == 1 ? value.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0
                                          : value == QLatin1String("yes") || value == QLatin1String("no");
            // The version comes first.
            if (!fits || (next > 0 && !sawVersion))
                decline();
            sawVersion = true;
            ++next;
        }
    } else if (at(m_pos) != '<') {
        // Anything else first (white space, another encoding's bytes) is the other reader's.
        decline();
    }
    skipSpace();
    if (at(m_pos) != '<' || !isNameStart(at(m_pos + 1)))
        decline();
}

QXmlStreamReader::TokenType PlainXmlReader::readNext()
{
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_popAfterEnd = true;
        return m_token = QXmlStreamReader::EndElement;
    }
    if (m_popAfterEnd) {
        m_popAfterEnd = false;
        const size_t bindings = m_elements[--m_depth].bindings;
        if (bindings != m_bindings.size()) {
            m_bindings.resize(bindings);
            ++m_bindingsChanged;
        }
        m_rootClosed = m_depth == 0;
    }
    m_tokenStart = m_pos;
    // Room for the inflating as the reading goes, not only when it has caught up.
    if (m_release && m_tokenStart - m_released >= releaseStep)
        releaseUpTo(m_tokenStart);
    if (m_token == QXmlStreamReader::EndDocument)
        return m_token;
    if (!m_prologDone) {
        readProlog();
        m_prologDone = true;
        readStartTag();
        return m_token;
    }
    if (m_rootClosed) {
        finishDocument();
        return m_token;
    }
    if (at(m_pos) != '<') {
        readCharacters();
        return m_token;
    }
    const char next = at(m_pos + 1);
    if (next == '/')
        readEndTag();
    else if (isNameStart(next))
        readStartTag();
    else
        decline();   // comments, CDATA, processing instructions, declarations
    return m_token;
}

qint64 PlainXmlReader::find(char c)
{
    for (qint64 from = m_pos;;) {
        const qint64 end = spanEnd();
        if (const void *found = std::memchr(piece(from), c, size_t(end - from)))
            return from + (static_cast<const char *>(found) - piece(from));
        from = end;
        if (!more())
            decline();
    }
}

QLatin1String PlainXmlReader::keepNew(QLatin1String name, QLatin1String &last)
{
    const auto known = m_kept.constFind(name);
    if (known != m_kept.constEnd())
        return last = *known;
    // A document of endless different names is the other reader's.
    if (m_keptNames.size() >= 100000)
        decline();
    m_keptNames.emplace_back(name.data(), size_t(name.size()));
    const QLatin1String kept(m_keptNames.back().data(), name.size());
    m_kept.insert(kept);
    return last = kept;
}

PlainXmlReader::Pair PlainXmlReader::readPair()
{
    Pair pair;
    pair.name = readName(&pair.colon);
    skipSpace();
    if (at(m_pos) != '=')
        decline();
    ++m_pos;
    skipSpace();
    const char quote = at(m_pos);
    if (quote != '"' && quote != '\'')
        decline();
    pair.from = ++m_pos;
    m_pos = find(quote);
    // '<' is no character of a value.
    if (std::memchr(piece(pair.from), '<', size_t(m_pos - pair.from)))
        decline();
    pair.to = m_pos++;
    return pair;
}

void PlainXmlReader::readStartTag()
{
    ++m_pos;
    qsizetype colon = -1;
    const QLatin1String qualifiedName = readName(&colon);
    const size_t bindingsBefore = m_bindings.size();
    m_attributes.clear();
    bool empty = false;
    for (;;) {
        const bool space = isSpace(at(m_pos));
        skipSpace();
        const char c = at(m_pos);
        if (c == '>') {
            ++m_pos;
            break;
        }
        if (c == '/') {
            if (at(m_pos + 1) != '>')
                decline();
            m_pos += 2;
            empty = true;
            break;
        }
        if (!space)
            decline();
        const Pair pair = readPair();
        const QLatin1String attribute = pair.name;
        const qsizetype attributeColon = pair.colon;
        const qint64 from = pair.from;
        const qint64 to = pair.to;
        const QLatin1String prefix = attributeColon < 0 ? QLatin1String() : attribute.left(attributeColon);
        const QLatin1String name = attributeColon < 0 ? attribute : attribute.mid(attributeColon + 1);
        if (attribute == QLatin1String("xmlns") || prefix == QLatin1String("xmlns")) {
            const QLatin1String declared = attributeColon < 0 ? QLatin1String() : name;
            QString uri;
            decode(uri, from, to, true);
            if (declared == QLatin1String("xml") || declared == QLatin1String("xmlns") || (!declared.isEmpty() && uri.isEmpty()))
                decline();
            for (size_t b = bindingsBefore; b < m_bindings.size(); ++b)
                if (m_bindings[b].prefix == declared)
                    decline();
            QLatin1String none;
            if (m_bindings.size() >= limit)
                decline();
            m_bindings.push_back({keep(declared, none), intern(uri)});
            ++m_bindingsChanged;
        } else {
            const size_t place = m_attributes.size();
            if (place == m_lastAttributeNames.size())
                m_lastAttributeNames.emplace_back();
            const QLatin1String kept = keep(attribute, m_lastAttributeNames[place]);
            if (m_attributes.size() >= limit)
                decline();
            m_attributes.push_back({kept, kept.left(prefix.size()), kept.mid(attributeColon + 1), from, to - from, nullptr});
        }
    }
    const QLatin1String prefix = colon < 0 ? QLatin1String() : qualifiedName.left(colon);
    const QString *uri = prefix == QLatin1String("xml") || prefix == QLatin1String("xmlns") ? (decline(), nullptr) : resolve(prefix);
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        RawAttribute &a = m_attributes[i];
        a.namespaceUri = a.prefix.isEmpty() ? m_noUri : a.prefix == QLatin1String("xml") ? m_xmlUri : resolve(a.prefix);
        for (size_t j = 0; j < i; ++j) {
            const RawAttribute &b = m_attributes[j];
            if (a.qualifiedName == b.qualifiedName || (a.name == b.name && a.namespaceUri == b.namespaceUri))
                decline();
        }
    }
    if (m_depth >= maxDepth)
        decline();
    if (m_depth == m_elements.size()) {
        m_elements.emplace_back();
        m_lastElementNames.emplace_back();
    }
    const QLatin1String kept = keep(qualifiedName, m_lastElementNames[m_depth]);
    Element &e = m_elements[m_depth++];
    e = {kept, colon < 0 ? kept : kept.mid(colon + 1), uri, bindingsBefore};
    setName(e);
    m_pendingEnd = empty;
    m_token = QXmlStreamReader::StartElement;
}

void PlainXmlReader::readEndTag()
{
    m_pos += 2;
    const QLatin1String qualifiedName = readName();
    skipSpace();
    if (at(m_pos) != '>' || m_depth == 0)
        decline();
    const Element &e = m_elements[m_depth - 1];
    if (e.qualifiedName != qualifiedName)
        decline();
    ++m_pos;
    setName(e);
    m_popAfterEnd = true;
    m_token = QXmlStreamReader::EndElement;
}

void PlainXmlReader::readCharacters()
{
    const qint64 from = m_pos;
    m_pos = find('<');
    m_text.resize(0);
    decode(m_text, from, m_pos, false);
    m_token = QXmlStreamReader::Characters;
}

void PlainXmlReader::finishDocument()
{
    // Only white space may follow the document's element.
    for (;;) {
        while (m_pos < m_size && isSpace(m_data[m_pos & m_mask]))
            ++m_pos;
        if (m_pos < m_size)
            decline();
        m_tokenStart = m_pos;
        if (!more())
            break;
    }
    m_qualifiedName = m_name = QLatin1String();
    m_namespaceUri = m_noUri;
    m_token = QXmlStreamReader::EndDocument;
}

void PlainXmlReader::decode(QString &out, qint64 from, qint64 to, bool attribute)
{
    const qsizetype start = out.size();
    // A UTF-16 text is never longer than its UTF-8.
    out.resize(start + qsizetype(to - from));
    char16_t *w = reinterpret_cast<char16_t *>(out.data()) + start;
    const auto put = [&w](char32_t c) {
        if (c < 0x10000) {
            *w++ = char16_t(c);
        } else {
            *w++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
            *w++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    };
    // [from, to) lies in the token's span: in one piece.
    const char *const first = piece(from);
    const auto at = [first, from](qint64 i) { return first[i - from]; };
    const auto byte = [&at](qint64 i) { return static_cast<unsigned char>(at(i)); };
    for (qint64 i = from; i < to;) {
        const unsigned char c = byte(i);
        if (c >= 0x20 && c < 0x80 && c != '&' && c != ']') {
            *w++ = c;
            ++i;
        } else if (c >= 0x80) {
            // UTF-8 as XML takes it: no overlong forms, no surrogates, nothing past U+10FFFF.
            int length = 0;
            char32_t code = 0;
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
                code = c & 0x1F;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3;
                code = c & 0x0F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4;
                code = c & 0x07;
            } else {
                decline();
            }
            if (to - i < length)
                decline();
            for (int k = 1; k < length; ++k) {
                const unsigned char next = byte(i + k);
                if ((next & 0xC0) != 0x80)
                    decline();
                code = (code << 6) | (next & 0x3F);
            }
            if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || !isXmlChar(code))
                decline();
            put(code);
            i += length;
        } else if (c == '&') {
            const qint64 name = i + 1;
            qint64 end = name;
            while (end < to && at(end) != ';' && end - name < 12)
                ++end;
            if (end >= to || at(end) != ';')
                decline();
            const QLatin1String ref(first + (name - from), qsizetype(end - name));
            char32_t code = 0;
            if (ref == QLatin1String("amp")) {
                code = '&';
            } else if (ref == QLatin1String("lt")) {
                code = '<';
            } else if (ref == QLatin1String("gt")) {
                code = '>';
            } else if (ref == QLatin1String("quot")) {
                code = '"';
            } else if (ref == QLatin1String("apos")) {
                code = '\'';
            } else if (ref.size() >= 2 && ref.at(0) == QLatin1Char('#')) {
                const bool hex = ref.at(1) == QLatin1Char('x');
                const QLatin1String digits = ref.mid(hex ? 2 : 1);
                if (digits.isEmpty())
                    decline();
                for (const char ch : digits) {
                    int v = -1;
                    if (ch >= '0' && ch <= '9')
                        v = ch - '0';
                    else if (hex && ch >= 'a' && ch <= 'f')
                        v = ch - 'a' + 10;
                    else if (hex && ch >= 'A' && ch <= 'F')
                        v = ch - 'A' + 10;
                    if (v < 0 || code > 0x10FFFF)
                        decline();
                    code = code * (hex ? 16 : 10) + char32_t(v);
                }
                if (!isXmlChar(code))
                    decline();
            } else {
                decline();
            }
            put(code);
            i = end + 1;
        } else if (c == ']') {
            if (!attribute && to - i >= 3 && at(i + 1) == ']' && at(i + 2) == '>')
                decline();
            *w++ = c;
            ++i;
        } else if (c == '\t' || c == '\n') {
            *w++ = attribute ? u' ' : char16_t(c);
            ++i;
        } else if (c == '\r') {
            *w++ = attribute ? u' ' : u'\n';
            i += i + 1 < to && at(i + 1) == '\n' ? 2 : 1;
        } else {
            decline();
        }
    }
    out.resize(w - reinterpret_cast<const char16_t *>(out.constData()));
}

PlainXmlAttributes PlainXmlReader::attributes()
{
    PlainXmlAttributes result;
    if (m_token != QXmlStreamReader::StartElement)
        return result;
    // Most elements' attributes are let go before the next element's are asked for: their
    // buffer is then written again instead of a new one taken.
    QString fresh;
    QString *values = &fresh;
    for (QString &spare : m_values) {
        if (spare.isNull() || spare.isDetached()) {
            values = &spare;
            break;
        }
    }
    values->resize(0);
    for (const RawAttribute &a : m_attributes) {
        const qsizetype at = values->size();
        decode(*values, a.value, a.value + a.size, true);
        result.m_entries.append({a.qualifiedName, a.name, a.namespaceUri, at, values->size() - at});
    }
    result.m_values = *values;
    return result;
}

QString PlainXmlReader::readElementText(QXmlStreamReader::ReadElementTextBehaviour behaviour)
{
    if (!isStartElement())
        return {};
    QString result;
    for (int depth = 1;;) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
            // A copy of its own size: sharing m_text would hand on its room and cost a new one.
            if (result.isEmpty())
                result = QString(m_text.constData(), m_text.size());
            else
                result += m_text;
            break;
        case QXmlStreamReader::EndElement:
            if (--depth == 0)
                return result;
            break;
        case QXmlStreamReader::StartElement:
            if (behaviour == QXmlStreamReader::IncludeChildElements) {
                ++depth;
                break;
            }
            decline();   // the other reader's error
        default:
            decline();
        }
    }
}

void PlainXmlReader::readElementText(QString &into)
{
    into.resize(0);
    if (!isStartElement())
        return;
    for (;;) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
            into.append(m_text.constData(), m_text.size());
            break;
        case QXmlStreamReader::EndElement:
            return;
        default:
            decline();
        }
    }
}

void PlainXmlReader::skipCurrentElement()
{
    int depth = 1;
    while (depth) {
        readNext();
        if (isEndElement())
            --depth;
        else if (isStartElement())
            ++depth;
        else if (atEnd())
            decline();
    }
}
