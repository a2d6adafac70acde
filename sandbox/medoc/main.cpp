// The M.E.Doc IS stand-in: see SandboxOptions.h for its command line and SandboxJournal.h for
// what it records.
#include "sandbox/automation/AutomationServer.h"
#include "platform/base/TamblinError.h"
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

#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#ifdef _WIN32
#include "platform/base/FirebirdClient.h"
#include "sandbox/automation/ComServer.h"

#include <QCryptographicHash>

#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#include <unistd.h>
#endif

namespace {

const QString progId = QStringLiteral("medoc.ZApplication");

#ifdef _WIN32
// The stand-in's own class id: the program knows M.E.Doc only by its ProgID.
const QString classId = QStringLiteral("{51B5259B-EDE8-4FC3-BE80-BC6E9818B20F}");

// One copy per installation, as M.E.Doc allows: a second start ends at once. Held until the
// process ends.
bool firstCopy(const QString &folder)
{
    const QByteArray key = QCryptographicHash::hash(QDir(folder).absolutePath().toLower().toUtf8(),
                                                    QCryptographicHash::Sha1).toHex().left(16);
    const QString name = QStringLiteral("Local\\tamblin-medoc-sandbox-") + QString::fromLatin1(key);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name.utf16()));
    return mutex && GetLastError() != ERROR_ALREADY_EXISTS;
}
#else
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
#endif

// --control-stdin: a line "quit" or the end of the input closes the window. Read by a thread
// of its own, which the process leaves blocked when it ends otherwise.
void watchInput(QWidget *window)
{
    std::thread([window] {
        char line[256];
        while (std::fgets(line, sizeof line, stdin)) {
            if (std::strstr(line, "quit"))
                break;
        }
        QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
    }).detach();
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
    // What runs beside the program on Windows: its database driver and the client library, in a
    // local installation the embedded engine (kept by the build in embedded/).
    QList<std::pair<QString, QString>> companions{{QStringLiteral("sqldrivers/qsqlibase.dll"), QStringLiteral("sqldrivers/qsqlibase.dll")}};
    if (options.local)
        companions.append({QStringLiteral("embedded/fbembed.dll"), QStringLiteral("fbembed.dll")});
    else
        companions.append({QStringLiteral("fbclient.dll"), QStringLiteral("fbclient.dll")});
    for (const auto &[companion, placed] : std::as_const(companions)) {
        const QString source = QCoreApplication::applicationDirPath() + QLatin1Char('/') + companion;
        const QString target = folder + QLatin1Char('/') + placed;
        if (!QFileInfo::exists(source) || QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(source, target)) {
            complain(QStringLiteral("cannot copy %1 to %2").arg(source, target));
            return 1;
        }
    }
#ifdef _WIN32
    if (options.local) {
        // The rest of the engine's files M.E.Doc's folder holds, for the program to copy; their
        // contents are never read here (Debian's engine behind fbembed.dll brings its own).
        for (const QString &file : {QStringLiteral("icudt30.dll"), QStringLiteral("icuuc30.dll"), QStringLiteral("firebird.conf"),
                                    QStringLiteral("firebird.msg"), QStringLiteral("intl/fbintl.conf"), QStringLiteral("intl/fbintl.dll")}) {
            const QString target = folder + QLatin1Char('/') + file;
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile placeholder(target);
            if (!placeholder.open(QIODevice::WriteOnly) || placeholder.write("stand-in of a Firebird file\n") <= 0) {
                complain(QStringLiteral("cannot write %1").arg(target));
                return 1;
            }
        }
        // The database is made with the installation's own engine, by its file path.
        const QString engine = QDir::toNativeSeparators(folder + QStringLiteral("/fbembed.dll"));
        if (!LoadLibraryW(reinterpret_cast<LPCWSTR>(engine.utf16()))) {
            complain(QStringLiteral("cannot load %1 (error %2)").arg(engine).arg(GetLastError()));
            return 1;
        }
        SandboxDatabase::setEmbeddedEngine(true);
    }
#endif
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
#ifdef _WIN32
    // COM's own arguments: registration, and the start of a server it needs.
    if (arguments.size() == 2 && (arguments.at(1).compare(QLatin1String("/regserver"), Qt::CaseInsensitive) == 0
                                  || arguments.at(1).compare(QLatin1String("/unregserver"), Qt::CaseInsensitive) == 0)) {
        QCoreApplication app(argc, argv);
        QString error;
        const bool ok = arguments.at(1).compare(QLatin1String("/regserver"), Qt::CaseInsensitive) == 0
            ? ComServer::registerServer(progId, classId, QCoreApplication::applicationFilePath(),
                                        QStringLiteral("M.E.Doc IS sandbox"), &error)
            : ComServer::unregisterServer(progId, classId, &error);
        if (!ok)
            complain(error);
        return ok ? 0 : 1;
    }
    // A copy COM starts for a client serves nothing by itself: M.E.Doc is started by the user or
    // the program, and a client reaches that copy once its class object is up. Ending at once
    // makes the client's attempt fail as "no server yet" instead of opening a second M.E.Doc.
    if (arguments.contains(QLatin1String("-Embedding"), Qt::CaseInsensitive)
        || arguments.contains(QLatin1String("/Embedding"), Qt::CaseInsensitive))
        return 0;
#endif
    // Options a test placed beside a copy of the program, in a file named after that copy, come
    // before the command line's (the copy stands for an M.E.Doc started with them).
    {
        const QFileInfo self(arguments.value(0));
        QFile optionsFile(self.absolutePath() + QLatin1Char('/') + self.completeBaseName() + QStringLiteral(".options"));
        if (optionsFile.open(QIODevice::ReadOnly)) {
            QStringList preset;
            for (const QByteArray &line : optionsFile.readAll().split('\n')) {
                if (!line.trimmed().isEmpty())
                    preset.append(QString::fromUtf8(line.trimmed()));
            }
            arguments = arguments.mid(0, 1) + preset + arguments.mid(1);
        }
    }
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

#ifndef _WIN32
    // Caught from before the database is opened: the default action would end the program
    // with the embedded engine's locks held.
    const bool signalsCaught = catchTerminationSignals();
#endif
    QApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
#ifdef _WIN32
    if (!firstCopy(folder))
        return 0;
#endif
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
#ifdef _WIN32
    try {
        // A local installation carries the embedded engine, which wins the library search.
        SandboxDatabase::setEmbeddedEngine(
            QFileInfo(loadFirebirdClient()).fileName().compare(QLatin1String("fbembed.dll"), Qt::CaseInsensitive) == 0);
    } catch (const TamblinError &e) {
        return fail(e.message());
    }
#endif
    if (!QFileInfo::exists(databasePath)) {
        QDir().mkpath(folder + QStringLiteral("/db"));
        if (!SandboxDatabase::create(databasePath, schemaPath(folder), options.seed, &error))
            return fail(error);
    }
    SandboxDatabase database;
    if (!database.open(databasePath, &error))
        return fail(error);

    // M.E.Doc lets in only its users: a refused login stays at the window and serves nothing.
    bool loggedIn = true;
    if (!options.user.isEmpty()) {
        loggedIn = database.loginAccepted(options.user, options.pass).value_or(true);
        journal.write({{QStringLiteral("event"), QStringLiteral("login")}, {QStringLiteral("user"), options.user},
                       {QStringLiteral("accepted"), loggedIn}});
        if (!loggedIn)
            complain(QStringLiteral("login refused for user \"%1\"").arg(options.user));
    }

    SandboxObject::setFaults(options.crashOn, options.hangOn);
    SandboxWindow window(&database, &journal);
    QString firm = options.org.isEmpty() ? QStringLiteral("no firm") : options.org;
    if (!options.dept.isEmpty())
        firm += QStringLiteral(" / ") + options.dept;
    if (loggedIn)
        window.setStatus(QStringLiteral("User: %1, firm: %2").arg(options.user.isEmpty() ? QStringLiteral("-") : options.user, firm));
    else
        window.setStatus(QStringLiteral("Wrong login or password for user \"%1\"").arg(options.user));
    window.show();
    if (options.answerQuery)
        window.answerQuery(options.answerQueryCode);

    const auto root = [&database] { return std::make_shared<ZApplication>(&database); };
#ifdef _WIN32
    ComServer server(progId, classId, root);
    // M.E.Doc offers its object once it is up; its calls may still be refused while it is busy.
    server.setBusy(options.busyForMs, options.busyCreation);
    // Under the installed class id, as M.E.Doc keeps one (see startShared for wine's exception).
    const auto serve = [&server] { return server.startShared(); };
    QObject timerOwner;
#else
    AutomationServer server(progId, root);
    const auto serve = [&server] { return server.listen(); };
    QObject &timerOwner = server;
#endif
    server.setObserver([&journal](const AutomationServer::Record &record) { journal.record(record); });
    auto startServer = [&] {
        if (!serve()) {
            journal.write({{QStringLiteral("event"), QStringLiteral("error")},
                           {QStringLiteral("message"), server.errorString()}});
            window.setStatus(server.errorString());
        }
    };
    // No automation server until a user is let in.
    if (loggedIn && options.startDelayMs > 0)
        QTimer::singleShot(options.startDelayMs, &timerOwner, startServer);
    else if (loggedIn)
        startServer();

    if (options.controlStdin)
        watchInput(&window);

#ifndef _WIN32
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

#endif

    const int code = app.exec();
#ifndef _WIN32
    signalNotifier.reset();
    server.close();
#else
    server.stop();
#endif
    database.close();
    journal.exit();
    return code;
}
