// The M.E.Doc IS stand-in: see SandboxOptions.h for its command line and SandboxJournal.h for
// what it records.
#include "platform/AutomationServer.h"
#include "sandbox/medoc/SandboxDatabase.h"
#include "sandbox/medoc/SandboxJournal.h"
#include "sandbox/medoc/SandboxObject.h"
#include "sandbox/medoc/SandboxOptions.h"
#include "sandbox/medoc/SandboxWindow.h"
#include "sandbox/medoc/ZApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include <cstdio>

namespace {
int g_signalPipe[2] = {-1, -1};

// Termination requests are taken by one thread of ours with sigwait(), and blocked in every
// other thread: an engine thread interrupted by one can leave the database's detach spinning
// for ever. Called before any other thread exists, so that all of them inherit the block.
bool catchTerminationSignals()
{
    if (::pipe(g_signalPipe) != 0)
        return false;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return false;
    std::thread([set] {
        int signal = 0;
        while (::sigwait(&set, &signal) == 0) {
            const char byte = 1;
            [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
        }
    }).detach();
    return true;
}
} // namespace

namespace {

QString schemaPath(const QString &folder)
{
    const QString beside = folder + QStringLiteral("/schema.sql");
    if (QFileInfo::exists(beside))
        return beside;
    return QStringLiteral(TAMBLIN_MEDOC_SCHEMA);
}

void complain(const QString &text)
{
    std::fprintf(stderr, "medoc-sandbox: %s\n", qPrintable(text));
}

int install(const SandboxOptions &options)
{
    const QString folder = QDir(options.installFolder).absolutePath();
    if (!QDir().mkpath(folder + QStringLiteral("/db"))) {
        complain(QStringLiteral("cannot make %1/db").arg(folder));
        return 1;
    }
    const QString program = folder + QStringLiteral("/ezvit.exe");
    const QString self = QCoreApplication::applicationFilePath();
    if (QFileInfo(program).canonicalFilePath() != QFileInfo(self).canonicalFilePath()) {
        QFile::remove(program);
        if (!QFile::copy(self, program)) {
            complain(QStringLiteral("cannot copy the program to %1").arg(program));
            return 1;
        }
    }
    const QString schema = schemaPath(QCoreApplication::applicationDirPath());
    const QString schemaCopy = folder + QStringLiteral("/schema.sql");
    if (QFileInfo(schema).absoluteFilePath() != QFileInfo(schemaCopy).absoluteFilePath()) {
        QFile::remove(schemaCopy);
        QFile::copy(schema, schemaCopy);
    }
    const QString database = folder + QStringLiteral("/db/Zvit.fdb");
    if (QFileInfo::exists(database)) {
        complain(QStringLiteral("%1 exists and is kept as it is").arg(database));
        return 0;
    }
    QString error;
    if (!SandboxDatabase::create(database, schema, options.seed, &error)) {
        complain(error);
        return 1;
    }
    return 0;
}

}

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    SandboxOptions options;
    QString error;
    if (!SandboxOptions::parse(arguments, options, error)) {
        complain(error);
        return 2;
    }
    if (!options.installFolder.isEmpty()) {
        QCoreApplication app(argc, argv);
        return install(options);
    }

    // Caught from before the database is opened: the default action would end the program
    // with the embedded engine's locks held.
    const bool signalsCaught = catchTerminationSignals();
    QApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    SandboxJournal journal;
    if (!journal.open(folder + QStringLiteral("/journal.jsonl")))
        complain(QStringLiteral("cannot write %1/journal.jsonl").arg(folder));
    journal.start(arguments.mid(1));

    const QString databasePath = folder + QStringLiteral("/db/Zvit.fdb");
    auto fail = [&journal](const QString &message) {
        journal.write({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
        journal.exit();
        complain(message);
        return 1;
    };
    if (!QFileInfo::exists(databasePath)) {
        QDir().mkpath(folder + QStringLiteral("/db"));
        if (!SandboxDatabase::create(databasePath, schemaPath(folder), options.seed, &error))
            return fail(error);
    }
    SandboxDatabase database;
    if (!database.open(databasePath, &error))
        return fail(error);

    SandboxObject::setFaults(options.crashOn, options.hangOn);
    SandboxWindow window(&database, &journal);
    QString firm = options.org.isEmpty() ? QStringLiteral("no firm") : options.org;
    if (!options.dept.isEmpty())
        firm += QStringLiteral(" / ") + options.dept;
    window.setStatus(QStringLiteral("User: %1, firm: %2").arg(options.user.isEmpty() ? QStringLiteral("-") : options.user, firm));
    window.show();
    if (options.answerQuery)
        window.answerQuery(options.answerQueryCode);

    AutomationServer server(QStringLiteral("medoc.ZApplication"),
                            [&database] { return std::make_shared<ZApplication>(&database); });
    server.setObserver([&journal](const AutomationServer::Record &record) { journal.record(record); });
    auto startServer = [&] {
        if (!server.listen()) {
            journal.write({{QStringLiteral("event"), QStringLiteral("error")},
                           {QStringLiteral("message"), server.errorString()}});
            window.setStatus(server.errorString());
        }
    };
    if (options.startDelayMs > 0)
        QTimer::singleShot(options.startDelayMs, &server, startServer);
    else
        startServer();

    QFile input;
    std::unique_ptr<QSocketNotifier> inputNotifier;
    if (options.controlStdin && input.open(0, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        inputNotifier = std::make_unique<QSocketNotifier>(0, QSocketNotifier::Read);
        QObject::connect(inputNotifier.get(), &QSocketNotifier::activated, &window, [&] {
            const QByteArray chunk = input.read(4096);
            if (chunk.isEmpty() || chunk.contains("quit")) {
                inputNotifier->setEnabled(false);
                window.close();
            }
        });
    }

    // A termination request ends the program as closing its window does: the database is
    // released and the journal gets its exit line. A request that came before the window was
    // up waits in the pipe.
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (signalsCaught) {
        signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &window, [&] {
            char byte = 0;
            [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &byte, 1);
            signalNotifier->setEnabled(false);
            window.close();
        });
    }

    const int code = app.exec();
    signalNotifier.reset();
    inputNotifier.reset();
    server.close();
    database.close();
    journal.exit();
    return code;
}
