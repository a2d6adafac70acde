#include "sandbox/medoc/SandboxOptions.h"

bool SandboxOptions::parse(const QStringList &arguments, SandboxOptions &o, QString &error)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString name = arguments.at(i);
        auto value = [&](QString &target) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value.").arg(name);
                return false;
            }
            target = arguments.at(++i);
            return true;
        };
        auto number = [&](int &target) {
            QString text;
            if (!value(text))
                return false;
            bool ok = false;
            target = text.toInt(&ok);
            if (!ok || target < 0) {
                error = QStringLiteral("%1 needs a number, not \"%2\".").arg(name, text);
                return false;
            }
            return true;
        };
        bool ok = true;
        if (name.compare(QLatin1String("-user"), Qt::CaseInsensitive) == 0)
            ok = value(o.user);
        else if (name.compare(QLatin1String("-pass"), Qt::CaseInsensitive) == 0)
            ok = value(o.pass);
        else if (name.compare(QLatin1String("-org"), Qt::CaseInsensitive) == 0)
            ok = value(o.org);
        else if (name.compare(QLatin1String("-dept"), Qt::CaseInsensitive) == 0)
            ok = value(o.dept);
        else if (name == QLatin1String("--install"))
            ok = value(o.installFolder);
        else if (name == QLatin1String("--local"))
            o.local = true;
        else if (name == QLatin1String("--seed"))
            ok = value(o.seed);
        else if (name == QLatin1String("--start-delay"))
            ok = number(o.startDelayMs);
        else if (name == QLatin1String("--answer-query")) {
            o.answerQuery = true;
            ok = number(o.answerQueryCode);
        } else if (name == QLatin1String("--control-stdin"))
            o.controlStdin = true;
        else if (name == QLatin1String("--crash-on"))
            ok = value(o.crashOn);
        else if (name == QLatin1String("--hang-on"))
            ok = value(o.hangOn);
        else if (name == QLatin1String("--busy-for"))
            ok = number(o.busyForMs);
        else if (name == QLatin1String("--busy-creation"))
            o.busyCreation = true;
        else {
            error = QStringLiteral("Unknown option \"%1\".").arg(name);
            return false;
        }
        if (!ok)
            return false;
    }
    return true;
}
