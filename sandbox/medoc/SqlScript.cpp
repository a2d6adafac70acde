#include "sandbox/medoc/SqlScript.h"

#include <QRegularExpression>

namespace {

bool isIsqlCommand(const QString &statement)
{
    static const QRegularExpression skip(
        QStringLiteral(R"(^\s*(commit|rollback|set\s+(?!generator\b)\w+|create\s+database|connect)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return skip.match(statement).hasMatch();
}

}

QStringList SqlScript::statements(const QString &script)
{
    QStringList out;
    QString terminator = QStringLiteral(";");
    QString current;
    const int n = script.size();
    int i = 0;
    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        static const QRegularExpression setTerm(QStringLiteral(R"(^set\s+term\s+(\S+)\s*$)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const auto m = setTerm.match(statement);
        if (m.hasMatch()) {
            terminator = m.captured(1);
            return;
        }
        if (!isIsqlCommand(statement))
            out.append(statement);
    };
    while (i < n) {
        const QChar c = script.at(i);
        if (c == u'-' && i + 1 < n && script.at(i + 1) == u'-') {
            while (i < n && script.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            const int end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += u' ';
            continue;
        }
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < n) {
                if (script.at(j) == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += script.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (script.mid(i, terminator.size()) == terminator) {
            // "SET TERM ^ ;" is itself ended by the old terminator.
            finish();
            i += terminator.size();
            continue;
        }
        current += c;
        ++i;
    }
    finish();
    return out;
}
