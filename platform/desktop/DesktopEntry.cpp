// The freedesktop.org launcher files that stand for Windows shortcuts on Linux desktops. Plain
// text, built on every system so the format stays testable everywhere.
#include "platform/desktop/Desktop.h"

namespace Desktop::detail {

// Escapes of a string value in a desktop entry: backslash, and the control characters that
// would break the line.
static QString escapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar ch : value) {
        switch (ch.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += ch; break;
        }
    }
    // A leading blank would be lost by readers that trim values.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

// A file name made of the shortcut's name; a separator must not lead out of the folder.
QString launcherFileName(const QString &name)
{
    QString base = name;
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    base.remove(QChar(0));
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("_");
    return base + QLatin1String(".desktop");
}

QString quoteExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString body;
    bool needsQuotes = argument.isEmpty();
    for (const QChar ch : argument) {
        if (reserved.contains(ch))
            needsQuotes = true;
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            body += QLatin1Char('\\');
        body += ch;
    }
    // "%" introduces a field code in Exec; a literal one is doubled.
    body.replace(QLatin1Char('%'), QLatin1String("%%"));
    return needsQuotes ? QLatin1Char('"') + body + QLatin1Char('"') : body;
}

QByteArray desktopEntry(const QString &name, const QString &iconPath,
                                        const QString &workingFolder, const QString &targetPath)
{
    QString text;
    text += QLatin1String("[Desktop Entry]\n");
    text += QLatin1String("Type=Application\n");
    text += QLatin1String("Version=1.0\n");
    text += QLatin1String("Name=") + escapeValue(name) + QLatin1Char('\n');
    // Quoting comes first, then the general escaping of string values, as readers undo them
    // in the opposite order.
    text += QLatin1String("Exec=") + escapeValue(quoteExecArgument(targetPath)) + QLatin1Char('\n');
    if (!workingFolder.isEmpty())
        text += QLatin1String("Path=") + escapeValue(workingFolder) + QLatin1Char('\n');
    if (!iconPath.isEmpty())
        text += QLatin1String("Icon=") + escapeValue(iconPath) + QLatin1Char('\n');
    text += QLatin1String("Terminal=false\n");
    return text.toUtf8();
}

}
