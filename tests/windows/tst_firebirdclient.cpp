#include "medoc/FirebirdFiles.h"
#include "support/FirebirdFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

// The Firebird client on Windows: which library the program loads (a stand-in client library that
// fails every call with an error naming its own file), and the real client (the test run's
// winelib client in front of Debian's) reaching the run's Firebird server. Each case is a program folder of its own with
// the probe program and the Firebird driver laid out as installed (sqldrivers\qsqlibase.dll);
// the probe opens a database through MedocDatabase, as the program does.
class TestFirebirdClient : public QObject
{
    Q_OBJECT

private:
    struct Run
    {
        int exitCode = -1;
        QString output;
    };

    static QString built(const QString &relative)
    {
        return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative);
    }

    static bool writeFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The probe and the driver plugin copied into programFolder.
    static bool layOut(const QString &programFolder)
    {
        return QDir().mkpath(programFolder + "sqldrivers")
            && QFile::copy(built(TAMBLIN_PROBE), programFolder + "firebird-client-probe.exe")
            && QFile::copy(built(TAMBLIN_IBASE_PLUGIN), programFolder + "sqldrivers/qsqlibase.dll");
    }

    // database: the file, or the file, the server and an exchange id for the journal. The probe
    // runs in its own folder, as the program does: the library search also looks in the current
    // folder, and the test's holds the run's real client.
    // The same with the run's winelib client beside the probe, as M.E.Doc's client would be.
    static bool layOutWithRealClient(const QString &programFolder)
    {
        return layOut(programFolder) && QFile::copy(built(TAMBLIN_WINE_FBCLIENT), programFolder + "fbclient.dll");
    }

    static Run runProbe(const QString &programFolder, const QString &medocProgram,
                        const QStringList &database = {QStringLiteral("C:\\Medoc\\db\\Zvit.fdb")},
                        const QString &password = QStringLiteral("probe-password"))
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAMBLIN_PROBE_PASSWORD"), password);
        probe.setProcessEnvironment(env);
        probe.setWorkingDirectory(programFolder);
        probe.start(programFolder + "firebird-client-probe.exe", QStringList{medocProgram} + database);
        Run run;
        // The event loop turns meanwhile: a listener of the test may have to answer the probe.
        if (!QTest::qWaitFor([&probe] { return probe.state() == QProcess::NotRunning; }, 60000)) {
            probe.kill();
            probe.waitForFinished(5000);
            run.output = "the probe in " + programFolder + " did not end within 60 s: "
                + QString::fromUtf8(probe.readAll());
            return run;
        }
        run.output = QString::fromUtf8(probe.readAll());
        run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
        return run;
    }

    static QString errorLine(const QString &output)
    {
        for (const QString &line : output.split('\n')) {
            if (line.startsWith("error: "))
                return line.trimmed();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(built(TAMBLIN_PROBE)), TAMBLIN_PROBE);
        QVERIFY2(QFile::exists(built(TAMBLIN_IBASE_PLUGIN)), TAMBLIN_IBASE_PLUGIN);
        QVERIFY2(QFile::exists(built(TAMBLIN_CLIENT_STANDIN)), TAMBLIN_CLIENT_STANDIN);
    }

    // Which client library is used: the stand-in copied beside the program under the names of
    // `present`, files that are no library under the names of `broken`.
    void clientChoice_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("broken");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("all three: the embedded engine")
            << QStringList{"fbembed.dll", "fbclient.dll", "gds32.dll"} << QStringList{} << "fbembed.dll";
        QTest::newRow("fbclient.dll before gds32.dll")
            << QStringList{"fbclient.dll", "gds32.dll"} << QStringList{} << "fbclient.dll";
        QTest::newRow("gds32.dll alone") << QStringList{"gds32.dll"} << QStringList{} << "gds32.dll";
        QTest::newRow("an fbembed.dll that does not load is passed over")
            << QStringList{"gds32.dll"} << QStringList{"fbembed.dll"} << "gds32.dll";
        QTest::newRow("none: said so, no crash") << QStringList{} << QStringList{"fbclient.dll"} << "";
    }

    void clientChoice()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, broken);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString programFolder = dir.path() + "/Програма/";
        QVERIFY(layOut(programFolder));
        for (const QString &name : present)
            QVERIFY(QFile::copy(built(TAMBLIN_CLIENT_STANDIN), programFolder + name));
        for (const QString &name : broken)
            QVERIFY(writeFile(programFolder + name, "not a library"));

        const Run run = runProbe(programFolder, "-");
        QVERIFY2(run.output.contains("drivers: ") && run.output.contains("QIBASE"), qPrintable(run.output));
        QVERIFY2(run.exitCode == 2, qPrintable(QString("exit %1: %2").arg(run.exitCode).arg(run.output)));
        const QString error = errorLine(run.output);
        if (chosen.isEmpty()) {
            QVERIFY2(error.contains("No Firebird client library of this program's 64-bit kind could be loaded")
                         && error.contains("fbembed.dll, fbclient.dll, gds32.dll")
                         && error.contains(QDir::toNativeSeparators(dir.path()), Qt::CaseInsensitive),
                     qPrintable(run.output));
        } else {
            // The stand-in's own text, through Qt's driver (whose text follows it).
            const QString client = "stand-in Firebird client " + QDir::toNativeSeparators(programFolder + chosen)
                + ": no database engine here";
            QVERIFY2(error.contains(client, Qt::CaseInsensitive), qPrintable(run.output));
            QVERIFY2(error.contains("Error opening database"), qPrintable(run.output));
            QVERIFY2(!error.contains("probe-password"), qPrintable(run.output));
        }
    }

    // The seven files come from a fake M.E.Doc folder whose "32" subfolder holds the client of
    // this program's kind (the main folder's is not loadable here); the connection then runs on
    // the copy placed beside the program.
    void filesFromMedocFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString programFolder = dir.path() + "/Програма/";
        const QString medocFolder = dir.path() + "/M.E.Doc IS/";
        QVERIFY(layOut(programFolder));
        for (const QString &file : firebirdEmbeddedFiles())
            QVERIFY(writeFile(medocFolder + QDir::fromNativeSeparators(file), "main:" + file.toUtf8()));
        QVERIFY(QDir().mkpath(medocFolder + "32"));
        QVERIFY(QFile::copy(built(TAMBLIN_CLIENT_STANDIN), medocFolder + "32/fbembed.dll"));

        const Run run = runProbe(programFolder, QDir::toNativeSeparators(medocFolder + "ezvit.exe"));
        QVERIFY2(run.exitCode == 2, qPrintable(QString("exit %1: %2").arg(run.exitCode).arg(run.output)));
        QVERIFY2(run.output.contains("installed: yes"), qPrintable(run.output));
        QVERIFY2(run.output.contains("notice: Будуть встановлені бібліотеки Firebird"), qPrintable(run.output));
        for (const QString &file : firebirdEmbeddedFiles()) {
            const QString placed = programFolder + QDir::fromNativeSeparators(file);
            if (file == "fbembed.dll")
                QCOMPARE(readFile(placed), readFile(built(TAMBLIN_CLIENT_STANDIN)));
            else
                QCOMPARE(readFile(placed), "main:" + file.toUtf8());
        }
        const QString client = "stand-in Firebird client " + QDir::toNativeSeparators(programFolder + "fbembed.dll");
        QVERIFY2(errorLine(run.output).contains(client, Qt::CaseInsensitive), qPrintable(run.output));
    }

    // The real client: the driver, the program's library search finding the run's winelib
    // client, and a database the M.E.Doc stand-in made on the run's server, reached by
    // host/port:path as a networked M.E.Doc is. Entering a query into the journal runs
    // statements in a transaction; a second entry of the same query finds the first committed.
    void realServer()
    {
        QVERIFY2(FirebirdFixture::serverRunning(), qPrintable(FirebirdFixture::serverMissingMessage()));
        QTemporaryDir medoc(QStringLiteral("Z:/tmp/tamblin-fbclient-XXXXXX"));
        QVERIFY(medoc.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(built(TAMBLIN_MEDOC_SANDBOX), {"--install", medoc.path(), "--seed", TAMBLIN_SANDBOX_SEED});
        QVERIFY2(install.waitForFinished(120000), "the stand-in's installation did not end within 120 s");
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        const QString database = medoc.path().mid(2) + "/db/Zvit.fdb";  // the server's Linux path
        const QString server = FirebirdFixture::serverAddress();

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString programFolder = dir.path() + "/Програма/";
        QVERIFY(layOutWithRealClient(programFolder));

        const QString known = "A0000000-0000-0000-0000-000000000011";
        const QString password = FirebirdFixture::password();
        struct Step
        {
            QString exchangeId;
            QString outcome;
        };
        const QList<Step> steps{{known, "journal: entered"},
                                {known, "journal: already"},
                                {"B0000000-0000-0000-0000-00000000BEEF", "journal: no document"}};
        for (const Step &step : steps) {
            const Run run = runProbe(programFolder, "-", {database, server, step.exchangeId}, password);
            QVERIFY2(run.exitCode == 0, qPrintable(QString("exit %1: %2").arg(run.exitCode).arg(run.output)));
            QVERIFY2(run.output.contains("connected") && run.output.contains(step.outcome), qPrintable(run.output));
        }

        // A wrong password: the server's refusal, with no password in the text.
        const Run refused = runProbe(programFolder, "-", {database, server, known}, "not-the-password");
        QVERIFY2(refused.exitCode == 2, qPrintable(refused.output));
        QVERIFY2(errorLine(refused.output).contains("password", Qt::CaseInsensitive), qPrintable(refused.output));
        QVERIFY2(!refused.output.contains("not-the-password"), qPrintable(refused.output));
    }

    // A server that is not there, or one that takes the connection and drops it: an error the
    // user can read, within the probe's time, and no crash.
    void serverAway_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("nothing listens on the port") << false;
        QTest::newRow("the server hangs up at once") << true;
    }

    void serverAway()
    {
        QFETCH(bool, listening);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const quint16 port = listener.serverPort();
        if (!listening)
            listener.close();
        QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&listener] {
            while (QTcpSocket *socket = listener.nextPendingConnection()) {
                socket->abort();
                socket->deleteLater();
            }
        });
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString programFolder = dir.path() + "/Програма/";
        QVERIFY(layOutWithRealClient(programFolder));

        const Run run = runProbe(programFolder, "-",
                                 {"/nowhere/Zvit.fdb", QString("127.0.0.1/%1").arg(port), "A0000000-0000-0000-0000-000000000011"},
                                 FirebirdFixture::password());
        QVERIFY2(run.exitCode == 2, qPrintable(QString("exit %1: %2").arg(run.exitCode).arg(run.output)));
        const QString error = errorLine(run.output);
        QVERIFY2(error.contains("Error opening database") && !run.output.contains("connected"), qPrintable(run.output));
        QVERIFY2(!run.output.contains(FirebirdFixture::password()), qPrintable(run.output));
    }
};

QTEST_GUILESS_MAIN(TestFirebirdClient)
#include "tst_firebirdclient.moc"
