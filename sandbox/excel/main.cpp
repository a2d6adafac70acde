// An Excel stand-in for the Windows build's tests under wine: an out-of-process COM server of
// "Excel.Application" (see ExcelObjects.h for its members) whose workbooks are read from and
// written to real files by Debian's LibreOffice. COM starts it for each client; it ends when the
// client quits it or lets go of every object.
//   excel-standin.exe /regserver | /unregserver
// A file excel-standin.options beside it may name a member that never answers ("hang-on Open";
// the process ends twenty seconds into such a call), for the tests of a silent Excel; delay the
// offer of its object by some milliseconds, as a real Excel takes its time to start
// ("start-delay 3000"); end at once without offering it, a start that fails ("fail-start"); or end
// that many milliseconds after Quit, whoever still holds its objects ("quit-grace 0"; else 30 s);
// or be busy for some milliseconds once its object is offered ("busy-for 2000"), rejecting every
// call meanwhile, as a starting Excel does. (Its creation is not refused: each creation is a
// process of its own, so one refused would only start another.)
#include "sandbox/automation/AutomationServer.h"
#include "sandbox/automation/ComServer.h"
#include "sandbox/excel/ExcelObjects.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

#include <windows.h>
#include <objbase.h>

namespace {

const QString progId = QStringLiteral("Excel.Application");
// The stand-in's own class id: the program knows Excel only by its ProgID.
const QString classId = QStringLiteral("{55A7ED6F-3A1C-4CFD-8DC9-37DB4DB0550A}");

bool isOption(const QString &argument, const char *name)
{
    return argument.compare(QLatin1Char('/') + QLatin1String(name), Qt::CaseInsensitive) == 0
        || argument.compare(QLatin1Char('-') + QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 2 && (isOption(arguments.at(1), "regserver") || isOption(arguments.at(1), "unregserver"))) {
        QString error;
        const bool ok = isOption(arguments.at(1), "regserver")
            ? ComServer::registerServer(progId, classId, QCoreApplication::applicationFilePath(),
                                        QStringLiteral("Excel stand-in of Tamblin's tests"), &error)
            : ComServer::unregisterServer(progId, classId, &error);
        if (!ok)
            std::fprintf(stderr, "excel-standin: %s\n", qPrintable(error));
        return ok ? 0 : 1;
    }
    // Read and closed at once: the test removes the file while this copy still runs.
    QByteArray optionsText;
    {
        QFile options(QCoreApplication::applicationDirPath() + QStringLiteral("/excel-standin.options"));
        if (options.open(QIODevice::ReadOnly))
            optionsText = options.readAll();
    }
    int startDelayMs = 0;
    int quitGraceMs = 30000;
    int busyForMs = 0;
    for (const QByteArray &line : optionsText.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 2 && words.first() == "hang-on")
            ExcelStandIn::setHangingMember(QString::fromUtf8(words.last()));
        else if (words.size() == 2 && words.first() == "start-delay")
            startDelayMs = words.last().toInt();
        else if (words.size() == 2 && words.first() == "quit-grace")
            quitGraceMs = words.last().toInt();
        else if (words.size() == 2 && words.first() == "busy-for")
            busyForMs = words.last().toInt();
        else if (words.size() == 1 && words.first() == "fail-start")
            return 3;
    }
    if (startDelayMs > 0)
        Sleep(DWORD(startDelayMs));
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        std::fprintf(stderr, "excel-standin: COM cannot be used\n");
        return 1;
    }
    ComServer *serverRef = nullptr;
    bool ending = false;
    // The last object let go: the process ends once the answer to the last call is out.
    const auto end = [&] {
        if (ending)
            return;
        ending = true;
        QTimer::singleShot(0, &app, [&] {
            serverRef->stop();
            QTimer::singleShot(200, &app, &QCoreApplication::quit);
        });
    };
    // Quit, as in Excel: no new clients; the process stays until its clients let go of their
    // objects, and ends on its own a while later if they never do.
    const auto quit = [&] {
        QTimer::singleShot(0, &app, [&] { serverRef->withdraw(); });
        QTimer::singleShot(quitGraceMs, &app, end);
    };
    bool served = false;
    ComServer server(progId, classId, [&] {
        served = true;
        return ExcelStandIn::newApplication(quit);
    });
    serverRef = &server;
    server.setOnIdle(end);
    server.setBusy(busyForMs, false);
    if (!server.startInstalled()) {
        std::fprintf(stderr, "excel-standin: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    // Started by hand, or by a client that went away before asking: nobody to serve.
    QTimer::singleShot(120000, &app, [&] {
        if (!served)
            end();
    });
    const int code = app.exec();
    server.stop();
    CoUninitialize();
    return code;
}
