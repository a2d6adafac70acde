// A program that starts Excel early, as the open dialog does, and ends:
//   taken     an import takes that Excel and calls it;
//   untaken   the user chose nothing: the start is left to finish, then the program ends;
//   starting  the program ends while Excel still starts.
// Exit status 0 when it did what its mode says.
#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString mode = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!Automation::startInBackground(QStringLiteral("Excel.Application"))) {
        std::fprintf(stderr, "no Excel to start\n");
        return 2;
    }
    if (mode == QLatin1String("taken")) {
        const AutomationPtr excel = Automation::create(QStringLiteral("Excel.Application"));
        if (!excel || !Automation::keptForSession(excel)) {
            std::fprintf(stderr, "the import did not get the Excel started early\n");
            return 3;
        }
        try {
            excel->set(QStringLiteral("Visible"), false);
        } catch (const TamblinError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 4;
        }
    } else if (mode == QLatin1String("untaken")) {
        QThread::sleep(5);
    } else if (mode != QLatin1String("starting")) {
        return 5;
    }
    return 0;
}
