#include "shell/AutomaticRun.h"

#include "platform/base/CodePage.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

AutomaticRunParameters parseAutomaticRunParameters(const QStringList &parameters)
{
    AutomaticRunParameters p;
    if (parameters.size() < 2 || !parameters.at(0).startsWith(QLatin1String("-k"))
        || !parameters.at(1).startsWith(QLatin1String("-f")))
        return p;
    p.valid = true;
    p.firmFile = parameters.at(0).mid(2);
    p.rowsFile = parameters.at(1).mid(2);
    return p;
}

QString readFirmFileName(const QString &firmFile)
{
    QFile file(firmFile);
    if (firmFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line matters; a firm file is tiny, but do not trust its size.
    const QByteArray head = file.read(64 * 1024);
    // The firm name must match a section of FIRM_SETTINGS.INI, which is UTF-8; a file written
    // in the system code page by an older caller still works.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(head);
    if (utf8.hasError())
        text = CodePage::toUnicode(head);
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return (end < 0 ? text : text.left(end));
}
