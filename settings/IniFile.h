#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One INI file, read in full when constructed and written back by save().
// Names match without regard to the case of Latin letters only; the first of duplicate
// sections or keys wins. A write touches only the line of its key: everything else in the file
// (comments, unknown lines, order, line endings) is written back byte for byte.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QStringList sections() const;
    bool sectionExists(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // False when the file could not be written; it is then left as it was.
    [[nodiscard]] bool save();
    QString path() const { return m_path; }

private:
    enum class LineKind { Other, Section, Key };
    struct Line
    {
        QByteArray text;    // the line as in the file, without its terminator
        QByteArray eol;     // "\n", "\r\n" or empty for a last line without one
        LineKind kind = LineKind::Other;
        QString name;       // section or key name as spelled in the file
        QString folded;     // name with Latin letters folded, for matching
        qsizetype valueStart = 0;  // offset in text where the value begins
    };

    void parse(const QByteArray &data);
    static void classify(Line &line, bool firstLine);
    void rebuildIndex();
    qsizetype findSection(const QString &foldedSection) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(const QString &section, const QString &key) const;

    QString m_path;
    QList<Line> m_lines;
    QHash<QString, qsizetype> m_sectionIndex;  // folded name -> header line of its first occurrence
    QByteArray m_eol;
    bool m_readFailed = false;
    bool m_dirty = false;
};
