// A program that starts the office early, as the open dialog does, and ends: "up" once the
// office answers, "starting" while it still starts. Prints the office's process id.
#include "platform/automation/Automation.h"
#include "platform/automation/AutomationUno.h"
#include "support/OfficeFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString scratch = QString::fromLocal8Bit(argv[2]);
    Automation::setScratchFolder(scratch);
    Automation::startInBackground(QStringLiteral("com.sun.star.ServiceManager"));
    const QDeadlineTimer deadline(120000);
    qint64 pid = 0;
    while (pid == 0) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "the office was not %s within 120 s\n", qPrintable(mode));
            return 3;
        }
        if (mode == QLatin1String("up")) {
            pid = AutomationUno::officeProcessId();
        } else {
            const QList<qint64> starting = ProcessesNaming(QDir(scratch).filePath(QStringLiteral("LibreOffice")));
            pid = starting.isEmpty() ? 0 : starting.constFirst();
        }
        QThread::msleep(20);
    }
    std::printf("%lld\n", pid);
    return 0;
}
