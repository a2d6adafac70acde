#include "sandbox/medoc/DocumentFilter.h"

#include "platform/base/TamblinError.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

namespace {

enum class Kind { Date, Timestamp, Text, Integer };

struct Column
{
    const char *sql;
    Kind kind;
};

const QHash<QString, Column> &columns()
{
    static const QHash<QString, Column> table = {
        {QStringLiteral("perdate"), {"PERDATE", Kind::Date}},
        {QStringLiteral("crtdate"), {"CRTDATE", Kind::Timestamp}},
        {QStringLiteral("charcode"), {"CHARCODE", Kind::Text}},
        {QStringLiteral("formcode"), {"FORMCODE", Kind::Text}},
        {QStringLiteral("code"), {"code", Kind::Integer}},
        {QStringLiteral("idparent"), {"IDPARENT", Kind::Integer}},
        {QStringLiteral("exdocid"), {"EXDOCID", Kind::Text}},
    };
    return table;
}

class Parser
{
    static constexpr int MaxDepth = 64;

public:
    explicit Parser(const QString &text) : m_text(text) {}

    DocumentFilter::Condition run()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            return {};
        QString sql = expression();
        skipBlanks();
        if (m_pos < m_text.size())
            fail(QStringLiteral("unexpected text"));
        return {sql, m_parameters};
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw TamblinError(QStringLiteral("documentsdataset: cannot read the filter (%1 at position %2): %3")
                               .arg(what).arg(m_pos + 1).arg(m_text));
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    QString word()
    {
        skipBlanks();
        const int start = m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_'))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    bool keyword(const QString &name)
    {
        const int save = m_pos;
        if (word().compare(name, Qt::CaseInsensitive) == 0)
            return true;
        m_pos = save;
        return false;
    }

    QString expression()
    {
        QString sql = conjunction();
        while (keyword(QStringLiteral("or")))
            sql = QStringLiteral("(%1 or %2)").arg(sql, conjunction());
        return sql;
    }

    QString conjunction()
    {
        QString sql = term();
        while (keyword(QStringLiteral("and")))
            sql = QStringLiteral("(%1 and %2)").arg(sql, term());
        return sql;
    }

    QString term()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'(') {
            // Each parenthesis costs stack; a hostile filter must not exhaust it.
            if (++m_depth > MaxDepth)
                fail(QStringLiteral("parentheses nested too deeply"));
            ++m_pos;
            const QString sql = expression();
            --m_depth;
            skipBlanks();
            if (m_pos >= m_text.size() || m_text.at(m_pos) != u')')
                fail(QStringLiteral("\")\" expected"));
            ++m_pos;
            return sql;
        }
        return comparison();
    }

    QString comparison()
    {
        const QString name = word();
        if (name.isEmpty())
            fail(QStringLiteral("a column name expected"));
        const auto it = columns().constFind(name.toLower());
        if (it == columns().constEnd())
            fail(QStringLiteral("unknown column %1").arg(name));
        skipBlanks();
        QString op;
        for (const char *candidate : {"<>", "<=", ">=", "=", "<", ">"}) {
            const QString c = QString::fromLatin1(candidate);
            if (m_text.mid(m_pos, c.size()) == c) {
                op = c;
                break;
            }
        }
        if (op.isEmpty())
            fail(QStringLiteral("a comparison expected"));
        m_pos += op.size();
        m_parameters.append(literal(it.value().kind));
        return QStringLiteral("%1 %2 ?").arg(QLatin1String(it.value().sql), op);
    }

    QVariant literal(Kind kind)
    {
        skipBlanks();
        QString text;
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'\'') {
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(QStringLiteral("unterminated text"));
                if (m_text.at(m_pos) == u'\'') {
                    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'\'') {
                        text += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                text += m_text.at(m_pos++);
            }
        } else {
            text = word();
            if (text.isEmpty())
                fail(QStringLiteral("a value expected"));
        }
        switch (kind) {
        case Kind::Text:
            return text;
        case Kind::Integer: {
            bool ok = false;
            const int n = text.toInt(&ok);
            if (!ok)
                fail(QStringLiteral("\"%1\" is not a number").arg(text));
            return n;
        }
        case Kind::Date:
        case Kind::Timestamp: {
            QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
            if (!date.isValid())
                date = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
            if (!date.isValid())
                fail(QStringLiteral("\"%1\" is not a date").arg(text));
            if (kind == Kind::Date)
                return date;
            return date.startOfDay();
        }
        }
        return {};
    }

    QString m_text;
    int m_pos = 0;
    int m_depth = 0;
    QVariantList m_parameters;
};

}

DocumentFilter::Condition DocumentFilter::parse(const QString &filter)
{
    return Parser(filter).run();
}
