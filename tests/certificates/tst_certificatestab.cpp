#include "SandboxRun.h"
#include "support/ChildProcesses.h"
#include "platform/automation/ScriptHost.h"
#include "shell/AppContext.h"
#include "shell/StringGridModel.h"
#include "shell/forms/TDateEdit.h"
#include "shell/forms/TFormGovQry.h"
#include "support/FakeInteraction.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>


#include <algorithm>

// The certificates tab against a running stand-in: the period's tree, a double click on a
// query and on its answer, and the 1C button that follows the kind of node and the firm.
class TestCertificatesTab : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SandboxRun> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_program;
    FakeInteraction m_ui;
    AppContext m_ctx;
    std::unique_ptr<TFormGovQry> m_window;

    QTreeWidget *tree() const { return m_window->findChild<QTreeWidget *>(QStringLiteral("TreeView1")); }
    QToolButton *sinc1C() const { return m_window->findChild<QToolButton *>(QStringLiteral("SBSinc1C")); }
    void setRange(const QString &from, const QString &to)
    {
        m_window->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->setChecked(true);
        m_window->findChild<TDateEdit *>(QStringLiteral("DateEdit1"))->setText(from);
        m_window->findChild<TDateEdit *>(QStringLiteral("DateEdit2"))->setText(to);
    }
    void doubleClick(QTreeWidgetItem *item)
    {
        tree()->setCurrentItem(item);
        m_window->TreeView1Click();
    }
    static QStringList row(const StringGridModel &grid, int r)
    {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c)
            cells << grid.cell(r, c);
        return cells;
    }

private slots:
    void initTestCase()
    {
        qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());
        m_sandbox = std::make_unique<SandboxRun>();
        QVERIFY2(m_sandbox->install(), qPrintable(m_sandbox->errorString()));
        QVERIFY2(m_sandbox->start() && m_sandbox->waitForServer(), qPrintable(m_sandbox->errorString()));
    }

    void init()
    {
        m_program = std::make_unique<QTemporaryDir>();
        qputenv("TAMBLIN_PROGRAM_FOLDER", m_program->path().toUtf8());
        QFile firms(m_program->filePath(QStringLiteral("FIRM_SETTINGS.INI")));
        QVERIFY(firms.open(QIODevice::WriteOnly));
        firms.write("[Ромашка]\nEDRPOU=12345678\nFiliya_Medoc=0\n[Чужа]\nEDRPOU=99999999\nFiliya_Medoc=0\n");
        firms.close();
        QFile settings(m_program->filePath(QStringLiteral("SETTINGS.INI")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[FormGovQry]\nLeft=0\nfirm_name=Ромашка\n");
        settings.close();
        m_ctx = AppContext();
        m_ui = FakeInteraction();
        m_ctx.ui = &m_ui;
        m_window = std::make_unique<TFormGovQry>(m_ctx, QStringList());
        QCOMPARE(m_ctx.Connect.EDRPOU, QStringLiteral("12345678"));
    }

    void cleanup() { m_window.reset(); }

    void cleanupTestCase()
    {
        if (m_sandbox)
            m_sandbox->quit();
    }

    void incompleteRangeDoesNothing()
    {
        setRange(QStringLiteral("01.03.2016"), QStringLiteral("__.__.____"));
        m_window->Button1Click();
        QCOMPARE(tree()->topLevelItemCount(), 0);
        QVERIFY(m_ui.dialogs.isEmpty());
    }

    void rangeTreeAndAnswerRows()
    {
        m_window->show();
        setRange(QStringLiteral("01.03.2016"), QStringLiteral("10.03.2016"));
        m_window->Button1Click();
        QVERIFY(m_ui.dialogs.isEmpty());
        QCOMPARE(tree()->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("Інформаційні довідки"));
        QCOMPARE(root->childCount(), 1);
        QTreeWidgetItem *query = root->child(0);
        QCOMPARE(query->text(0), QStringLiteral("Запит по контрагентам 04.03.2016"));
        QCOMPARE(query->childCount(), 1);
        QTreeWidgetItem *answer = query->child(0);
        QCOMPARE(answer->text(0), QStringLiteral("Відповідь на запит по контрагентам 10.03.2016"));
        QVERIFY(answer->isExpanded() || answer->childCount() == 0);
        QVERIFY(query->isExpanded());

        doubleClick(answer);
        const StringGridModel &sg2 = m_window->certificatesGrid();
        QCOMPARE(sg2.rowCount(), 5);
        QCOMPARE(row(sg2, 0), QStringList({"11111111", "111111111111", "100000001", "01.01.2015", ""}));
        QCOMPARE(row(sg2, 1).at(0), QStringLiteral("33333333"));
        const QStringList missing{"22222222", "22222222", "44444444"};
        for (int r = 2; r < 5; ++r)
            QCOMPARE(row(sg2, r), QStringList({missing.at(r - 2), "0", "Немає відповіді ДФС", "", ""}));
        QCOMPARE(m_ui.marquees.last(), QStringLiteral("Побудова таблиці"));
        QVERIFY(!m_ui.marqueeVisible);
        QVERIFY(m_window->findChild<QToolButton *>(QStringLiteral("SpeedButton5"))->isEnabled());
        // No 1C for this firm.
        QVERIFY(!sinc1C()->isEnabled());

        m_ctx.Connect.Typ_1C = QStringLiteral("Файловый");
        doubleClick(answer);
        QVERIFY(sinc1C()->isEnabled());
        // The button starts the INN write; without a script host the user is told so.
        ScriptHost::setHelperProgram(m_program->filePath(QStringLiteral("no-scripthost.exe")));
        const QString noHost = ScriptHost::create()->unavailableReason();
        sinc1C()->click();
        ScriptHost::setHelperProgram({});
        QVERIFY(!noHost.isEmpty());
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs[0].text, m_ctx.lang.lngOneCUnavailable.arg(noHost));
        m_ui.dialogs.clear();
        QVERIFY(sinc1C()->isEnabled());
        doubleClick(query);
        QVERIFY(!sinc1C()->isEnabled());
        QCOMPARE(sg2.rowCount(), 6);
        QCOMPARE(sg2.cell(5, 0), QStringLiteral("11111111"));

        // A double click on the root does nothing.
        doubleClick(root);
        QCOMPARE(sg2.rowCount(), 6);

        const QString shot = qEnvironmentVariable("TAMBLIN_SCREENSHOT");
        if (!shot.isEmpty()) {
            m_window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
            doubleClick(answer);
            QVERIFY(m_window->grab().save(shot));
        }
    }

    void unknownFirmKeepsTreeAndGrid()
    {
        setRange(QStringLiteral("01.03.2016"), QStringLiteral("10.03.2016"));
        m_window->Button1Click();
        QTreeWidgetItem *answer = tree()->topLevelItem(0)->child(0)->child(0);
        doubleClick(answer);
        QCOMPARE(m_window->certificatesGrid().rowCount(), 5);
        // Another firm that M.E.Doc does not know: the list and the grid stay as they were.
        m_ctx.Connect.EDRPOU = QStringLiteral("99999999");
        setRange(QStringLiteral("01.02.2016"), QStringLiteral("28.02.2016"));
        m_window->Button1Click();
        QCOMPARE(tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Запит по контрагентам 04.03.2016"));
        doubleClick(tree()->topLevelItem(0)->child(0));
        QCOMPARE(m_window->certificatesGrid().rowCount(), 5);
    }

    void emptyPeriodShowsRootOnly()
    {
        setRange(QStringLiteral("01.06.2015"), QStringLiteral("30.06.2015"));
        m_window->Button1Click();
        QCOMPARE(tree()->topLevelItemCount(), 1);
        QCOMPARE(tree()->topLevelItem(0)->childCount(), 0);
    }

    // Runs last: M.E.Doc is closed after the tree was read. A double click starts it as the
    // list does (or says it cannot) instead of failing on the silent automation server.
    void doubleClickWhileMedocIsClosed()
    {
        setRange(QStringLiteral("01.03.2016"), QStringLiteral("10.03.2016"));
        m_window->Button1Click();
        QTreeWidgetItem *answer = tree()->topLevelItem(0)->child(0)->child(0);
        QVERIFY(m_sandbox->quit());
        const qsizetype journalBefore = m_sandbox->journal().size();

        // No program to start: the same warning as the list gives, the grid stays empty.
        m_ctx.Connect.Path_Medoc = m_sandbox->folder() + QStringLiteral("/nothere/ezvit.exe");
        doubleClick(answer);
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs.at(0).text, QStringLiteral("Не вдалося запустити M.E.Doc. Перевірте налаштування."));
        QCOMPARE(m_window->certificatesGrid().rowCount(), 0);
        QVERIFY(!m_ui.marqueeVisible);

        // The program is there: it is started with the firm's login and the rows come.
        m_ctx.Connect.Path_Medoc = m_sandbox->folder() + QStringLiteral("/ezvit.exe");
        // The program polls without limit; the test gives up after a minute, as a user would.
        QElapsedTimer waited;
        waited.start();
        m_ui.onSleep = [this, &waited](int ms) {
            QThread::msleep(std::min(ms, 100));
            m_ui.cancel = waited.elapsed() > 60000;
        };
        doubleClick(answer);
        // The very process the program started, by the id its journal line gives.
        qint64 pid = 0;
        for (const QJsonObject &e : m_sandbox->journal().mid(journalBefore)) {
            if (e.value(QStringLiteral("event")).toString() == QLatin1String("start"))
                pid = e.value(QStringLiteral("pid")).toInteger();
        }
        const bool started = pid > 0;
        // Ended when the test is: asked first, forced after 5 s.
        const auto stop = qScopeGuard([pid] {
            if (pid <= 0)
                return;
            ChildProcesses::askToEnd(pid);
            QDeadlineTimer deadline(5000);
            while (!deadline.hasExpired() && ChildProcesses::alive(pid))
                QThread::msleep(100);
            if (ChildProcesses::alive(pid))
                ChildProcesses::kill(pid);
        });
        QVERIFY2(started, "the program did not start M.E.Doc");
        QVERIFY2(!m_ui.cancel, "the M.E.Doc the double click started did not answer within 60 s");
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_window->certificatesGrid().rowCount(), 5);
        QCOMPARE(m_window->certificatesGrid().cell(0, 0), QStringLiteral("11111111"));
        QVERIFY(!m_ui.marqueeVisible);
        const QList<QJsonObject> journal = m_sandbox->journal().mid(journalBefore);
        QVERIFY(std::any_of(journal.cbegin(), journal.cend(), [](const QJsonObject &e) {
            return e.value(QStringLiteral("event")).toString() == QLatin1String("start");
        }));
    }
};

QTEST_MAIN(TestCertificatesTab)
#include "tst_certificatestab.moc"
