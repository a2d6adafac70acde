#include "settings/IniFile.h"

#include "platform/base/SystemConventions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Only A-Z fold: Cyrillic names must match exactly, so Unicode case folding is out.
QString foldLatin(const QString &text)
{
    QString folded = text;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char16_t u = folded.at(i).unicode();
        if (u >= u'A' && u <= u'Z')
            folded[i] = QChar(char16_t(u + (u'a' - u'A')));  // detaches only when needed
    }
    return folded;
}

const QByteArray lineFeed = QByteArrayLiteral("\n");
const QByteArray crLineFeed = QByteArrayLiteral("\r\n");

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f' || u == u'\r' || u == u'\n';
}

// A name the file can hold and give back unchanged: one line, no padding the reader would trim.
bool isWritableName(const QString &name)
{
    if (name.isEmpty() || isBlank(name.front()) || isBlank(name.back()))
        return false;
    return !name.contains(u'\n') && !name.contains(u'\r');
}

bool isWritableKey(const QString &key)
{
    return isWritableName(key) && !key.contains(u'=') && !key.startsWith(u'[')
           && !key.startsWith(u';');
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    m_eol = QByteArray(SystemConventions::lineEnd());
    const QFileInfo info(path);
    if (!info.exists())
        return;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // Something is there that we cannot read; save() must not replace it with our few keys.
        m_readFailed = true;
        return;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_readFailed = true;
        return;
    }
    parse(data);
}

void IniFile::parse(const QByteArray &data)
{
    qsizetype pos = 0;
    bool eolFound = false;
    while (pos < data.size()) {
        const qsizetype nl = data.indexOf('\n', pos);
        Line line;
        if (nl < 0) {
            line.text = data.mid(pos);
            pos = data.size();
        } else {
            qsizetype end = nl;
            if (end > pos && data.at(end - 1) == '\r')
                --end;
            line.text = data.mid(pos, end - pos);
            line.eol = end < nl ? crLineFeed : lineFeed;
            pos = nl + 1;
            if (!eolFound) {
                // New lines follow the file's own convention.
                m_eol = line.eol;
                eolFound = true;
            }
        }
        classify(line, m_lines.isEmpty());
        m_lines.append(line);
    }
    rebuildIndex();
}

void IniFile::classify(Line &line, bool firstLine)
{
    QByteArrayView text(line.text);
    qsizetype offset = 0;
    // Notepad and friends put a byte order mark in front of the first section.
    if (firstLine && text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
        offset = 3;
    }
    const QByteArrayView trimmed = text.trimmed();
    line.kind = LineKind::Other;
    line.name.clear();
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.lastIndexOf(']');
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = QString::fromUtf8(trimmed.sliced(1, close - 1).trimmed());
        }
    } else if (!trimmed.startsWith(';')) {
        const qsizetype eq = text.indexOf('=');
        if (eq >= 0) {
            const QByteArrayView key = text.first(eq).trimmed();
            if (!key.isEmpty()) {
                line.kind = LineKind::Key;
                line.name = QString::fromUtf8(key);
                // A rewrite keeps the spacing the file uses after '='.
                qsizetype start = eq + 1;
                while (start < text.size() && (text.at(start) == ' ' || text.at(start) == '\t'))
                    ++start;
                line.valueStart = offset + start;
            }
        }
    }
    line.folded = foldLatin(line.name);
}

void IniFile::rebuildIndex()
{
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == LineKind::Section && !line.folded.isEmpty()
            && !m_sectionIndex.contains(line.folded))
            m_sectionIndex.insert(line.folded, i);
    }
}

qsizetype IniFile::findSection(const QString &foldedSection) const
{
    if (foldedSection.isEmpty())
        return -1;
    return m_sectionIndex.value(foldedSection, -1);
}

qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines.at(i).kind != LineKind::Section)
        ++i;
    return i;
}

qsizetype IniFile::findKey(const QString &section, const QString &key) const
{
    if (key.isEmpty())
        return -1;
    const qsizetype header = findSection(foldLatin(section));
    if (header < 0)
        return -1;
    const QString foldedKey = foldLatin(key);
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == LineKind::Key && line.folded == foldedKey)
            return i;
    }
    return -1;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == LineKind::Section && m_sectionIndex.value(line.folded, -1) == i)
            names.append(line.name);
    }
    return names;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(foldLatin(section)) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return def;
    // Values are decoded on demand: most lines of a firm file are never asked for.
    const Line &line = m_lines.at(i);
    return QString::fromUtf8(QByteArrayView(line.text).sliced(line.valueStart).trimmed());
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int value = readString(section, key, QString()).toInt(&ok, 10);
    return ok ? value : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const QString value = readString(section, key, QString());
    if (value.isEmpty())
        return def;
    return value.front() == u'1';
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A section the file has takes the key whatever its name looks like (sections() may give a
    // name that reads with a blank in front once a byte order mark is dropped); only a header
    // the write adds must read back as the name it was given.
    if ((findSection(foldLatin(section)) < 0 && !isWritableName(section)) || !isWritableKey(key))
        return;
    // A line break in a value would open new keys or sections in the file.
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray valueBytes = clean.toUtf8();

    const qsizetype existing = findKey(section, key);
    if (existing >= 0) {
        Line &line = m_lines[existing];
        const QByteArray newText = line.text.left(line.valueStart) + valueBytes;
        if (newText == line.text)
            return;
        line.text = newText;
        classify(line, existing == 0);
        m_dirty = true;
        return;
    }

    Line keyLine;
    keyLine.text = key.toUtf8() + '=' + valueBytes;
    keyLine.eol = m_eol;
    classify(keyLine, false);

    const qsizetype header = findSection(foldLatin(section));
    if (header >= 0) {
        qsizetype insertAt = header + 1;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            if (m_lines.at(i).kind == LineKind::Key)
                insertAt = i + 1;
        }
        if (insertAt == m_lines.size() && m_lines.last().eol.isEmpty())
            m_lines.last().eol = m_eol;
        m_lines.insert(insertAt, keyLine);
    } else {
        if (!m_lines.isEmpty() && m_lines.last().eol.isEmpty())
            m_lines.last().eol = m_eol;
        Line headerLine;
        headerLine.text = '[' + section.toUtf8() + ']';
        headerLine.eol = m_eol;
        classify(headerLine, false);
        m_lines.append(headerLine);
        m_lines.append(keyLine);
    }
    rebuildIndex();
    m_dirty = true;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save()
{
    if (!m_dirty)
        return true;
    if (m_readFailed)
        return false;
    // Written beside the target and renamed over it, so a crash or a full disk never leaves a
    // truncated file behind.
    QByteArray content;
    for (const Line &line : std::as_const(m_lines)) {
        content += line.text;
        content += line.eol;
    }
    QSaveFile file(m_path);
    // Unbuffered, so a short write (disk full, size limit) shows in write()'s count: the file
    // layer reports a partial write as success and commit() would then put a cut file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    m_dirty = false;
    return true;
}
