// The program as the killed-program test runs it: the real program, whose transfer stops at a
// checkpoint and waits there to be killed. TAMBLIN_HOLD_AT=<point>:<file> names the checkpoint
// ("document" or "journal") and the file written once it is reached.
#include "app/Program.h"
#include "shell/AppContext.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QString hold = qEnvironmentVariable("TAMBLIN_HOLD_AT");
    const qsizetype colon = hold.indexOf(QLatin1Char(':'));
    if (colon <= 0) {
        std::fputs("held_tamblin: TAMBLIN_HOLD_AT=<point>:<file> is needed\n", stderr);
        return 2;
    }
    const QString point = hold.left(colon);
    const QString marker = hold.mid(colon + 1);
    return runTamblin(argc, argv, [point, marker](AppContext &context) {
        context.transferCheckpoint = [point, marker](const QString &reached) {
            if (reached != point)
                return;
            QFile file(marker);
            if (!file.open(QIODevice::WriteOnly) || file.write("held\n") != 5 || !file.flush()) {
                std::fputs("held_tamblin: the marker file could not be written\n", stderr);
                return;
            }
            file.close();
            // The test kills the program now; two minutes at most, should it never come.
            QDeadlineTimer deadline(120000);
            while (!deadline.hasExpired())
                QThread::msleep(100);
            std::fputs("held_tamblin: not killed within 120 s at the checkpoint\n", stderr);
        };
    });
}
