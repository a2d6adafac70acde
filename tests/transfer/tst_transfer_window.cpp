#include "support/TestFiles.h"
#include "SandboxRun.h"
#include "shell/AppContext.h"
#include "shell/StringGridModel.h"
#include "shell/forms/TFormGovQry.h"
#include "support/DisplayWindows.h"
#include "support/FakeInteraction.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <algorithm>

// The transfer started from the main window's button. The stand-in runs as a real process;
// the dialogs and the clock are the test's, so a "user" closes M.E.Doc from a dialog.
class TestTransferWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SandboxRun> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_program;
    FakeInteraction m_ui;
    AppContext m_ctx;
    std::unique_ptr<TFormGovQry> m_window;

    [[nodiscard]] bool writeFile(const QString &path, const QByteArray &content)
    {
        return writeTestFile(path, content);
    }
    // The program the firm's settings start: the stand-in itself, or a wrapper that starts it
    // with extra options of its own.
    [[nodiscard]] bool makeWindow(const QString &edrpou, const QString &pathMedoc, const QByteArray &language = "uk")
    {
        if (!writeFile(m_program->filePath(QStringLiteral("FIRM_SETTINGS.INI")),
                       "[Firm]\nEDRPOU=" + edrpou.toUtf8() + "\nFiliya_Medoc=0\nPath_Medoc=" + pathMedoc.toUtf8()
                           + "\n" + m_sandbox->databaseKeys())
            || !writeFile(m_program->filePath(QStringLiteral("SETTINGS.INI")),
                          "[Form1]\nLanguage=" + language + "\n[FormGovQry]\nLeft=0\nfirm_name=Firm\n"))
            return false;
        m_window = std::make_unique<TFormGovQry>(m_ctx, QStringList());
        StringGridModel &grid = m_window->queryGrid();
        grid.appendRows({{"1234-5678", "", "", "5.1.2016", ""}, {"87654322", "2400404102", "", "", "01.02.2016"}});
        return true;
    }
    // The stand-in under its own name, started with extra options; its path, empty on failure.
    // Windows runs no scripts: there a copy of the program reads the options from a file.
    [[nodiscard]] QString wrapStandIn(const QStringList &options)
    {
#ifdef _WIN32
        return m_sandbox->writeStarter(options) ? m_sandbox->starterPath() : QString();
#else
        const QString folder = m_sandbox->folder();
        const QString wrapper = folder + QStringLiteral("/ezvit.exe");
        const bool written = QFile::rename(wrapper, folder + QStringLiteral("/ezvit-real.exe"))
            && writeFile(wrapper, "#!/bin/sh\nexec \"$(dirname \"$0\")/ezvit-real.exe\" "
                                      + options.join(QLatin1Char(' ')).toUtf8() + " \"$@\"\n")
            && QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return written ? wrapper : QString();
#endif
    }
    // The stand-in's journal rows, read once its database is free: a crashed or closing
    // M.E.Doc may still hold it for a moment, as the program's own retries allow for.
    int journalRows()
    {
        int n = -1;
        QString error;
        QDeadlineTimer deadline(15000);
        do {
            {
                QSqlDatabase db = m_sandbox->openDatabase(QStringLiteral("check"));
                if (db.isOpen()) {
                    QSqlQuery q(db);
                    if (q.exec(QStringLiteral("select count(*) from govqry")) && q.next())
                        n = q.value(0).toInt();
                    else
                        error = q.lastError().text();
                } else {
                    error = db.lastError().text();
                }
            }
            SandboxRun::closeDatabase(QStringLiteral("check"));
            if (n < 0 && !deadline.hasExpired())
                QTest::qWait(200);
        } while (n < 0 && !deadline.hasExpired());
        if (n < 0)
            qWarning("the stand-in's database could not be read within 15 s: %s", qPrintable(error));
        return n;
    }
    int countCalls(const QString &member) const
    {
        int n = 0;
        for (const QJsonObject &call : m_sandbox->calls())
            n += call.value(QStringLiteral("member")).toString() == member;
        return n;
    }
    // A message after which the user closes M.E.Doc: its database is locked (the embedded
    // engine), or, behind a server, the program asks for it to be closed.
    static bool asksToCloseMedoc(const QString &text)
    {
        return text == QStringLiteral("Не вдалося підключитися до бази даних.")
            || text == QStringLiteral("Для продовження роботи закрийте M.E.Doc.");
    }
    // The user keeps waiting for the database where the message offers it.
    void retryWhenOffered()
    {
        if (m_ui.dialogs.last().buttons & buttonBit(DialogButton::Retry))
            m_ui.answers.enqueue(DialogButton::Retry);
    }
    // Stand-ins the program started itself are not the test's processes.
    // The copies the window started, ended as a user closing them would.
    void stopStartedStandIns() { m_sandbox->stopStartedCopies(); }

private slots:
    void init()
    {
        qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());
        m_program = std::make_unique<QTemporaryDir>();
        qputenv("TAMBLIN_PROGRAM_FOLDER", m_program->path().toUtf8());
        m_sandbox = std::make_unique<SandboxRun>();
        QVERIFY2(m_sandbox->install(), qPrintable(m_sandbox->errorString()));
        m_ctx = AppContext();
        m_ui = FakeInteraction();
        m_ctx.ui = &m_ui;
        // Designed waits pass quickly but really, so started processes get their time.
        m_ui.onSleep = [](int ms) { QThread::msleep(std::min(ms, 100)); };
    }

    void cleanup()
    {
        m_window.reset();
        stopStartedStandIns();
        m_sandbox.reset();
    }

    // M.E.Doc already running; the user closes it when the database cannot be reached, and
    // a second press during the transfer does nothing.
    void transferThroughTheButton()
    {
        QVERIFY2(m_sandbox->start() && m_sandbox->waitForServer(), qPrintable(m_sandbox->errorString()));
        QVERIFY(makeWindow(QStringLiteral("12345678"), m_sandbox->folder() + QStringLiteral("/ezvit.exe")));
        const int before = 1;  // the seed holds one journal entry
        m_ui.onDialog = [this] {
            if (asksToCloseMedoc(m_ui.dialogs.last().text) && m_sandbox->process().state() == QProcess::Running) {
                m_window->SpeedButton1Click();  // ignored: a transfer is running
                QVERIFY2(m_sandbox->quit(), qPrintable(m_sandbox->errorString()));
            }
            retryWhenOffered();
        };
        m_window->SpeedButton1Click();
        QCOMPARE(m_ui.dialogs.last().text, QStringLiteral("Запит створений."));
        QCOMPARE(m_ui.dialogs.last().caption, QStringLiteral("Інформація"));
        // The stand-in's window is on the display: the program saw it and asked for it to be closed.
        QVERIFY(std::any_of(m_ui.dialogs.cbegin(), m_ui.dialogs.cend(), [](const FakeInteraction::Shown &d) {
            return d.text == QStringLiteral("Для продовження роботи закрийте M.E.Doc.");
        }));
        QVERIFY(!m_ui.marqueeVisible);
        QVERIFY(m_ui.marquees.contains(QStringLiteral("Створення запита по контрагентам")));
        QCOMPARE(countCalls(QStringLiteral("selectfirm")), 1);
        QCOMPARE(countCalls(QStringLiteral("Post")), 1);
        stopStartedStandIns();
        QCOMPARE(journalRows(), before + 1);
        // The grid is left as it was.
        QCOMPARE(m_window->queryGrid().rowCount(), 2);
        QCOMPARE(m_window->queryGrid().cell(0, 0), QStringLiteral("1234-5678"));
    }

    void missingProgramIsReported()
    {
        QVERIFY(makeWindow(QStringLiteral("12345678"), m_sandbox->folder() + QStringLiteral("/nothere/ezvit.exe")));
        m_window->SpeedButton1Click();
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs.at(0).text, QStringLiteral("Не вдалося запустити M.E.Doc. Перевірте налаштування."));
        QVERIFY(m_sandbox->journal().isEmpty());
        QCOMPARE(journalRows(), 1);
    }

    // Codes in error: one question before anything starts; No sends nothing, Yes goes on.
    void invalidCodesAskFirst()
    {
        QVERIFY(makeWindow(QStringLiteral("12345678"), m_sandbox->folder() + QStringLiteral("/nothere/ezvit.exe")));
        StringGridModel &grid = m_window->queryGrid();
        grid.appendRows({{"87654321", "12"}, {"", "2400404109"}});
        const QString question = QStringLiteral("Рядків з неправильними кодами: 2.\r\n\r\nПередати все одно?");
        m_ui.answers.enqueue(DialogButton::No);
        m_window->SpeedButton1Click();
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs.at(0).text, question);
        QVERIFY(m_ui.marquees.isEmpty());

        m_ui.answers.enqueue(DialogButton::Yes);
        m_window->SpeedButton1Click();
        QCOMPARE(m_ui.dialogs.size(), 3);
        QCOMPARE(m_ui.dialogs.at(1).text, question);
        QCOMPARE(m_ui.dialogs.at(2).text, QStringLiteral("Не вдалося запустити M.E.Doc. Перевірте налаштування."));
        QVERIFY(m_sandbox->journal().isEmpty());
        QCOMPARE(journalRows(), 1);
    }

    // The program comes up slowly: the transfer polls until its server answers.
    void slowStartIsAwaited()
    {
        const QString starter = wrapStandIn({QStringLiteral("--start-delay"), QStringLiteral("1500")});
        QVERIFY(!starter.isEmpty());
        QVERIFY(makeWindow(QStringLiteral("12345678"), starter));
        m_ui.onDialog = [this] {
            if (asksToCloseMedoc(m_ui.dialogs.last().text))
                stopStartedStandIns();
            retryWhenOffered();
        };
        m_window->SpeedButton1Click();
        // Polled at the default pace, never with a long pause.
        QVERIFY(m_ui.sleeps.contains(500));
        QVERIFY(!m_ui.sleeps.contains(10000));
        QCOMPARE(m_ui.dialogs.last().text, QStringLiteral("Запит створений."));
        QCOMPARE(countCalls(QStringLiteral("Save")), 1);
    }

    // A firm M.E.Doc does not know: one message in the interface's language, no document.
    void unknownFirmMakesNothing_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ukrainian") << QByteArray("uk") << QStringLiteral("Попередження")
                                   << QStringLiteral("M.E.Doc не знайшов підприємство з ЄДРПОУ 99999999, філія 0. Запит не створено.");
        QTest::newRow("Russian") << QByteArray("ru") << QStringLiteral("Предупреждение")
                                 << QStringLiteral("M.E.Doc не нашел предприятие с ЕГРПОУ 99999999, филиал 0. Запрос не создан.");
    }
    void unknownFirmMakesNothing()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QVERIFY2(m_sandbox->start() && m_sandbox->waitForServer(), qPrintable(m_sandbox->errorString()));
        QVERIFY(makeWindow(QStringLiteral("99999999"), m_sandbox->folder() + QStringLiteral("/ezvit.exe"), language));
        m_window->SpeedButton1Click();
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs.at(0).caption, caption);
        QCOMPARE(m_ui.dialogs.at(0).text, text);
        QCOMPARE(countCalls(QStringLiteral("OpenOrCreateByExDocID")), 0);
        QVERIFY2(m_sandbox->quit(), qPrintable(m_sandbox->errorString()));
        QCOMPARE(journalRows(), 1);
    }

    // M.E.Doc dies while the document is written: the transfer ends with its message, nothing
    // is entered into the journal, and the button works again afterwards.
    void standInKilledMidDocument()
    {
        const QString starter = wrapStandIn({QStringLiteral("--crash-on"), QStringLiteral("Post")});
        QVERIFY(!starter.isEmpty());
        QVERIFY(makeWindow(QStringLiteral("12345678"), starter));
        m_window->SpeedButton1Click();
        for (const FakeInteraction::Shown &d : std::as_const(m_ui.dialogs))
            QVERIFY(d.text != QStringLiteral("Запит створений."));
        QCOMPARE(m_ui.dialogs.last().text,
                 QStringLiteral("M.E.Doc не створив документ запиту, тож запит не створено.\nAutomation server "
                                "\"medoc.ZApplication\": closed the connection during the call of Post."));
        stopStartedStandIns();
        QCOMPARE(journalRows(), 1);
        // Not stuck in "transfer running": a new press starts a new transfer.
        const int dialogs = m_ui.dialogs.size();
        QVERIFY(QFile::remove(starter));
        m_window->SpeedButton1Click();
        QCOMPARE(m_ui.dialogs.size(), dialogs + 1);
        QCOMPARE(m_ui.dialogs.last().text, QStringLiteral("Не вдалося запустити M.E.Doc. Перевірте налаштування."));
    }
};

// The main window off screen, the stand-in's window on the display where the program looks for it.
int main(int argc, char *argv[])
{
    return execOffscreen<QApplication, TestTransferWindow>(argc, argv);
}
#include "tst_transfer_window.moc"
