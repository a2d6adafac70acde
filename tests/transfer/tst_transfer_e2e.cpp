#include "support/RequireService.h"
#include "support/DisplayWindows.h"
#include "support/ProgramLayout.h"
#include "support/TestFiles.h"
#include "SandboxRun.h"
#include "medoc/FirebirdFiles.h"
#include "settings/IniFile.h"
#include "settings/PasswordCodec.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cstdio>

// One transfer from the command line against the M.E.Doc stand-in: the program starts the
// stand-in, writes the query document through automation, asks the user to close M.E.Doc,
// enters the query into the journal table and starts M.E.Doc again.
class TestTransferEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<SandboxRun> m_sandbox;
    QProcess *m_tamblin = nullptr;
    QString m_scope;

    QString path(const QString &name) const { return m_program->filePath(name); }
    [[nodiscard]] bool write(const QString &name, const QByteArray &content)
    {
        return writeTestFile(path(name), content);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAMBLIN_PROGRAM_FOLDER"), m_program->path());
        env.insert(QStringLiteral("TAMBLIN_AUTOMATION_SCOPE"), m_scope);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

private slots:
    void init()
    {
        TAMBLIN_REQUIRE_SERVICE(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the X display of the test run");
        // The window titles are global to the display: no other stand-in may be up.
        QVERIFY2(SandboxRun::windowGone(30000), "another stand-in is running");
        m_scope = QUuid::createUuid().toString(QUuid::Id128);
        qputenv("TAMBLIN_AUTOMATION_SCOPE", m_scope.toUtf8());
        m_program = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        // Left running only by a failed check: SIGTERM, then SIGKILL when that is ignored.
        if (m_tamblin && m_tamblin->state() != QProcess::NotRunning) {
            m_tamblin->terminate();
            if (!m_tamblin->waitForFinished(10000)) {
                qWarning("tamblin did not end within 10 s of SIGTERM; killing it");
                m_tamblin->kill();
                m_tamblin->waitForFinished(10000);
            }
        }
        delete m_tamblin;
        m_tamblin = nullptr;
        // The stand-in the program started again at its end: its window closed as a user
        // would, and any copy still running ended by SIGTERM.
        SandboxRun::closeWindow();
        if (!SandboxRun::windowGone(20000))
            qWarning("the stand-in's window did not close within 20 s of the close request");
        if (m_sandbox)
            m_sandbox->stopStartedCopies();
        m_sandbox.reset();
    }

    void commandLineTransfer_data()
    {
        QTest::addColumn<bool>("local");
        // M.E.Doc's usual installation: its database file opened by the embedded engine; on
        // Windows on drive C:, the engine's files copied from M.E.Doc's folder at the first start.
        QTest::newRow("local database") << true;
#ifdef _WIN32
        // A networked M.E.Doc: the database through the run's server.
        QTest::newRow("database server") << false;
#endif
    }

    void commandLineTransfer()
    {
        QFETCH(bool, local);
        m_sandbox = std::make_unique<SandboxRun>(local ? SandboxRun::Kind::Local : SandboxRun::Kind::Networked);
        QVERIFY2(m_sandbox->install(), qPrintable(m_sandbox->errorString()));
        const QString passPhrase = QStringLiteral("copperlanternsdriftnow");
        // The seed's user of the stand-in, which refuses any other.
        const QString medocLogin = QStringLiteral("Бухгалтер");
        const QString medocPassword = QStringLiteral("pw 1-Пароль");
        const QString onecPassword = QStringLiteral("1C-Пароль-8");
        const QByteArray firmSection =
            "[ТОВ \"Ромашка\"]\nEDRPOU=12345678\nFiliya_Medoc=0\nPath_Medoc="
            + QDir::toNativeSeparators(m_sandbox->folder() + QStringLiteral("/ezvit.exe")).toUtf8()
            + "\nLogin_Medoc=" + medocLogin.toUtf8() + "\nPass_Medoc=" + EncryptSetting(medocPassword, passPhrase).toUtf8()
            + "\nLogin_1c=buh\nPass_1c=" + EncryptSetting(onecPassword, passPhrase).toUtf8() + "\n"
            + m_sandbox->databaseKeys();
        QVERIFY(write(QStringLiteral("FIRM_SETTINGS.INI"), "; supplied by the administrator\n" + firmSection));
        const QByteArray settingsBefore = "[FormGovQry]\nLeft=10\nTop=20\nfirm_name=Інша\n[Form1]\nLanguage=uk\n";
        QVERIFY(write(QStringLiteral("SETTINGS.INI"), settingsBefore));
        QVERIFY(write(QStringLiteral("firm.txt"), "ТОВ \"Ромашка\"\r\n"));
        // Windows-1251: "ЄДРПОУ 1234-5678", a code with blanks, a date-like text, a tab-only
        // line (an empty row) and a blank line (skipped).
        QVERIFY(write(QStringLiteral("rows.txt"),
              "\xAA\xC4\xD0\xCF\xCE\xD3 1234-5678\r\n 8765 4321 \r\n5.1.2016\r\n\t\r\n   \r\n"));

        m_tamblin = new QProcess;
        m_tamblin->setProcessEnvironment(environment());
        // Kept, to be searched for the passwords with the files.
        m_tamblin->setProcessChannelMode(QProcess::MergedChannels);
        // A local M.E.Doc's program folder starts as installed: the Firebird files come from M.E.Doc.
        const QString program = layOutProgram(m_program->path(), {}, !local);
        QVERIFY2(!program.isEmpty(), "the program could not be laid out");
        m_tamblin->start(program,
                         {QStringLiteral("-k") + path(QStringLiteral("firm.txt")),
                          QStringLiteral("-f") + path(QStringLiteral("rows.txt"))});
        QVERIFY2(m_tamblin->waitForStarted(10000), qPrintable(m_tamblin->errorString()));
#ifdef _WIN32
        if (local) {
            // The first start's notice, before M.E.Doc is started; then the seven files are
            // M.E.Doc's own, the engine among them.
            QVERIFY2(waitFor([] { return windowShown(QStringLiteral("Попередження")); }, 60000),
                     "no notice that the Firebird files will be installed");
            QVERIFY(!SandboxRun::windowShown());
            QVERIFY2(closeWhenShown(QStringLiteral("Попередження"), 10000), "the notice took no close request");
            const QStringList files = firebirdEmbeddedFiles();
            QVERIFY2(waitFor([&] {
                         return std::all_of(files.begin(), files.end(),
                                            [&](const QString &f) { return QFileInfo::exists(path(f)); });
                     }, 20000),
                     "the Firebird files were not copied from M.E.Doc's folder within 20 s");
            for (const QString &file : files) {
                QFile copied(path(file));
                QFile original(m_sandbox->folder() + QLatin1Char('/') + QDir::fromNativeSeparators(file));
                QVERIFY(copied.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
                QVERIFY2(copied.readAll() == original.readAll(), qPrintable(file));
            }
        }
#endif

        // The program starts M.E.Doc, writes the document, then asks to close M.E.Doc.
        QVERIFY2(waitFor([] { return SandboxRun::windowShown(); }, 60000), "the stand-in was not started");
        QVERIFY2(waitFor([] { return windowShown(QStringLiteral("Попередження")); }, 60000),
                 "no request to close M.E.Doc");
        QVERIFY2(SandboxRun::closeWindow(), "the stand-in's window took no close request");
        QVERIFY2(SandboxRun::windowGone(20000),
                 "the stand-in's window did not close within 20 s");
        QVERIFY2(closeWhenShown(QStringLiteral("Попередження"), 10000),
                 "the request to close M.E.Doc took no close request within 10 s");

        // Journal entry, M.E.Doc started again, then the final message.
        QVERIFY2(waitFor([] { return windowShown(QStringLiteral("Інформація")); }, 90000), "no final message");
        QVERIFY2(closeWhenShown(QStringLiteral("Інформація"), 10000),
                 "the final message took no close request within 10 s");
        QVERIFY2(m_tamblin->waitForFinished(20000), "tamblin did not end within 20 s of its final message");
        QCOMPARE(m_tamblin->exitCode(), 0);
        const QByteArray output = m_tamblin->readAll();
        std::fputs(output.constData(), stdout);

        // The decoded passwords went to M.E.Doc's arguments only: no file of the program's
        // folder (settings, scratch folder) and none of its output holds them.
        const QStringList secrets{medocPassword, onecPassword, QStringLiteral("plumbrook")};
        QStringList files;
        QDirIterator it(m_program->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        QVERIFY(files.contains(path(QStringLiteral("SETTINGS.INI"))));
        // The program's own files laid out beside it hold nothing of the run.
        files.removeIf([](const QString &file) { return file.endsWith(QLatin1String(".dll")) || file.endsWith(QLatin1String(".exe")); });
        for (const QString &secret : secrets) {
            const QList<QByteArray> forms{secret.toUtf8(),
                                          QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)};
            for (const QByteArray &form : forms) {
                QVERIFY2(!output.contains(form), qPrintable(QStringLiteral("the output holds %1").arg(secret)));
                for (const QString &file : std::as_const(files)) {
                    QFile f(file);
                    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
                    QVERIFY2(!f.readAll().contains(form), qPrintable(QStringLiteral("%1 holds %2").arg(file, secret)));
                }
            }
        }

        // The codes in error were sent all the same and named on standard error.
        QStringList reported = QString::fromLocal8Bit(output).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        reported.removeIf([](const QString &l) { return !l.startsWith(QStringLiteral("Рядок ")); });
        QCOMPARE(reported, QStringList({
            QStringLiteral("Рядок 2, ЄДРПОУ \"87654321\": Неправильна контрольна цифра: код набраний з помилкою."),
            QStringLiteral("Рядок 3, ЄДРПОУ \"5.1.2016\": Неправильна довжина коду: код ЄДРПОУ має 8 цифр, РНОКПП - 10.")}));

        QVERIFY(!QFile::exists(path(QStringLiteral("rows.txt"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("firm.txt"))));

        // Of SETTINGS.INI only the handle changed.
        IniFile after(path(QStringLiteral("SETTINGS.INI")));
        QVERIFY(after.readInteger(QStringLiteral("FormGovQry"), QStringLiteral("AppHandle"), 0) != 0);
        QFile settings(path(QStringLiteral("SETTINGS.INI")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QByteArray text = settings.readAll();
        QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
        lines.removeIf([](const QString &l) { return l.startsWith(QLatin1String("AppHandle=")); });
        QCOMPARE(lines.join(QLatin1Char('\n')), QString::fromUtf8(settingsBefore));

        // The stand-in was started again with the firm's login.
        QVERIFY2(waitFor([] { return SandboxRun::windowShown(); }, 30000),
                 "the stand-in was not started again within 30 s");
        QList<QJsonObject> starts;
        for (const QJsonObject &e : m_sandbox->journal())
            if (e.value(QStringLiteral("event")).toString() == QLatin1String("start"))
                starts << e;
        QCOMPARE(starts.size(), 2);
        const QVariantList login{"-user", medocLogin, "-pass", medocPassword, "-org", "12345678", "-dept", "0"};
        QCOMPARE(starts.at(0).value(QStringLiteral("args")).toArray().toVariantList(), login);
        QCOMPARE(starts.at(1).value(QStringLiteral("args")).toArray().toVariantList(), login);
        int logins = 0;
        for (const QJsonObject &e : m_sandbox->journal()) {
            if (e.value(QStringLiteral("event")).toString() != QLatin1String("login"))
                continue;
            ++logins;
            QCOMPARE(e.value(QStringLiteral("user")).toString(), medocLogin);
            QVERIFY(e.value(QStringLiteral("accepted")).toBool());
        }
        QCOMPARE(logins, 2);

        // The document: the calls in their order with the cleaned texts.
        QStringList members;
        QStringList values;
        QString exchangeId;
        for (const QJsonObject &call : m_sandbox->calls()) {
            const QString member = call.value(QStringLiteral("member")).toString();
            if (member == QLatin1String("OpenOrCreateByExDocID"))
                exchangeId = call.value(QStringLiteral("args")).toArray().at(4).toObject().value(QStringLiteral("byref")).toString();
            if (member.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0)
                values << call.value(QStringLiteral("args")).toArray().last().toString();
            members << member;
        }
        const QStringList expected{"selectfirm", "SeekOrg", "OpenOrCreateByExDocID", "DataSets",
                                   "Edit", "Fields", "Item", "Value", "Append",
                                   "Edit", "Fields", "Item", "Value", "Append",
                                   "Edit", "Fields", "Item", "Value", "Append",
                                   "Edit", "Post", "Save", "Close"};
        QCOMPARE(members, expected);
        QCOMPARE(values, QStringList({"12345678", "87654321", "512016"}));
        QCOMPARE(exchangeId.size(), 36);
        QVERIFY(!exchangeId.contains(QLatin1Char('{')));

        // The journal table, with M.E.Doc closed again so the database is free.
        QVERIFY2(SandboxRun::closeWindow(), "the stand-in's window took no close request");
        QVERIFY2(SandboxRun::windowGone(20000),
                 "the stand-in's window did not close within 20 s");
        m_sandbox->stopStartedCopies();
        {
            QSqlDatabase db = m_sandbox->openDatabase(QStringLiteral("check"));
            QVERIFY(db.isOpen());
            QSqlQuery card(db);
            QVERIFY(card.exec(QStringLiteral("select code from card where EXDOCID = '%1'").arg(exchangeId)));
            QVERIFY(card.next());
            const int cardCode = card.value(0).toInt();
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select code, idorg, IDPART, TODATE, FORDATE, FILENAME, CARDCODE, formcode "
                                          "from govqry where code > 5")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 6);
            QCOMPARE(q.value(1).toInt(), 101);
            QCOMPARE(q.value(2).toInt(), 0);
            QCOMPARE(q.value(3).toDate(), QDate::currentDate());
            QCOMPARE(q.value(4).toDate(), QDate::currentDate());
            QCOMPARE(q.value(5).toString(), QString());
            QCOMPARE(q.value(6).toInt(), cardCode);
            QCOMPARE(q.value(7).toInt(), 7435);
            QVERIFY(!q.next());
            QSqlQuery gen(db);
            QVERIFY(gen.exec(QStringLiteral("select gen_id(gen_govqry_id, 0) from rdb$database")));
            QVERIFY(gen.next());
            QCOMPARE(gen.value(0).toInt(), 6);
        }
        SandboxRun::closeDatabase(QStringLiteral("check"));
    }
};

QTEST_GUILESS_MAIN(TestTransferEndToEnd)
#include "tst_transfer_e2e.moc"
