// LibreOffice reached through UNO: started by the program, called late-bound, restarted
// after it died, ended with the program. Needs the office installed (scripts/setup-debian.sh).
#include "platform/automation/Automation.h"
#include "platform/automation/AutomationUno.h"
#include "platform/base/TamblinError.h"
#include "support/OfficeFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// A new empty spreadsheet and its first sheet.
struct Calc
{
    AutomationPtr doc;
    AutomationPtr sheet;
};

Calc newCalc(const AutomationPtr &sm)
{
    const AutomationPtr desktop = sm->callObject(QStringLiteral("createInstance"),
                                                 {QStringLiteral("com.sun.star.frame.Desktop")});
    const AutomationPtr hidden = sm->callObject(QStringLiteral("Bridge_GetStruct"), {QStringLiteral("com.sun.star.beans.PropertyValue")});
    hidden->set(QStringLiteral("Name"), QStringLiteral("Hidden"));
    hidden->set(QStringLiteral("Value"), true);
    Calc c;
    c.doc = desktop->callObject(QStringLiteral("LoadComponentFromURL"),
                                {QStringLiteral("private:factory/scalc"), QStringLiteral("_blank"), 0,
                                 QVariantList{Automation::fromObject(hidden)}});
    c.sheet = c.doc->callObject(QStringLiteral("getSheets"))->callObject(QStringLiteral("getByIndex"), {0});
    return c;
}

bool processGone(qint64 pid)
{
    return pid <= 0 || ::kill(pid_t(pid), 0) != 0;
}

}

class TstUnoOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_scratch.isValid(), "no temporary folder");
        Automation::setScratchFolder(m_scratch.path());
        Automation::setCallTimeout(60000);
    }

    void lateBoundCallsReadLikeCom()
    {
        const AutomationPtr sm = Automation::create(QStringLiteral("com.sun.star.ServiceManager"));
        QVERIFY2(sm, "LibreOffice did not start (is libreoffice-calc-nogui installed?)");
        QVERIFY2(QDir(m_scratch.filePath(QStringLiteral("LibreOffice"))).exists(), "no private profile in the scratch folder");
        Calc c = newCalc(sm);
        // Member names in any letter case, as over COM.
        c.sheet->callObject(QStringLiteral("GETCELLBYPOSITION"), {1, 2})
            ->call(QStringLiteral("SetString"), {QStringLiteral("Київ 0012")});
        c.sheet->callObject(QStringLiteral("getCellByPosition"), {0, 0})->set(QStringLiteral("value"), 2.5);
        QCOMPARE(Automation::toText(c.sheet->callObject(QStringLiteral("getCellByPosition"), {1, 2})
                                        ->call(QStringLiteral("getString"))),
                 QStringLiteral("Київ 0012"));
        QCOMPARE(c.sheet->callObject(QStringLiteral("getCellByPosition"), {0, 0})->get(QStringLiteral("Value")).toDouble(), 2.5);
        // A property read the COM way, and a parameterless getter read as a property.
        const AutomationPtr cursor = c.sheet->callObject(QStringLiteral("createCursor"));
        cursor->call(QStringLiteral("GotoEndOfUsedArea"), {false});
        QCOMPARE(Automation::toText(cursor->get(QStringLiteral("AbsoluteName"))), QStringLiteral("$Sheet1.$B$3"));
        QCOMPARE(Automation::toText(c.sheet->get(QStringLiteral("Name"))), QStringLiteral("Sheet1"));

        // Records: fields in any letter case, narrowed to their types, passed back as arguments.
        const AutomationPtr line = sm->callObject(QStringLiteral("Bridge_GetStruct"), {QStringLiteral("com.sun.star.table.BorderLine")});
        line->set(QStringLiteral("outerLineWidth"), 7);
        QCOMPARE(line->get(QStringLiteral("OuterLineWidth")).toInt(), 7);
        const AutomationPtr cell = c.sheet->callObject(QStringLiteral("getCellByPosition"), {1, 2});
        cell->set(QStringLiteral("TopBorder"), Automation::fromObject(line));
        QCOMPARE(cell->getObject(QStringLiteral("TopBorder"))->get(QStringLiteral("OuterLineWidth")).toInt(), 7);

        // Two-dimensional arrays pass as lists of lists.
        const AutomationPtr range = c.sheet->callObject(QStringLiteral("getCellRangeByPosition"), {0, 4, 1, 5});
        const QVariantList rows{QVariantList{QStringLiteral("a"), QStringLiteral("007")},
                                QVariantList{QStringLiteral("c"), 4.0}};
        range->call(QStringLiteral("setDataArray"), {QVariant(rows)});
        const QVariantList back = range->call(QStringLiteral("getDataArray")).toList();
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).toList().at(1).toString(), QStringLiteral("007"));
        QCOMPARE(back.at(1).toList().at(1).toDouble(), 4.0);

        // A failure of the office is an error naming the member, not a crash.
        try {
            c.sheet->call(QStringLiteral("getCellByPosition"), {-1, -1});
            QFAIL("an invalid cell position was accepted");
        } catch (const TamblinError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("getCellByPosition")), qPrintable(e.message()));
        }
        c.doc->call(QStringLiteral("Close"), {true});
    }

    void oneOfficeIsReusedAndRestartedWhenItDied()
    {
        const AutomationPtr first = Automation::create(QStringLiteral("com.sun.star.ServiceManager"));
        QVERIFY(first);
        const qint64 pid = AutomationUno::officeProcessId();
        QVERIFY(pid > 0);
        QVERIFY(Automation::create(QStringLiteral("com.sun.star.ServiceManager")));
        QCOMPARE(AutomationUno::officeProcessId(), pid);

        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 10000);
        QVERIFY_THROWS_EXCEPTION(TamblinError, newCalc(first));
        const AutomationPtr again = Automation::create(QStringLiteral("com.sun.star.ServiceManager"));
        QVERIFY2(again, "LibreOffice was not started again after it died");
        QVERIFY(AutomationUno::officeProcessId() != pid);
        newCalc(again).doc->call(QStringLiteral("Close"), {true});
    }

    void aHungOfficeIsEndedAndNamed()
    {
        const AutomationPtr sm = Automation::create(QStringLiteral("com.sun.star.ServiceManager"));
        QVERIFY(sm);
        const qint64 pid = AutomationUno::officeProcessId();
        Automation::setCallTimeout(1500);
        ::kill(pid_t(pid), SIGSTOP);
        QElapsedTimer t;
        t.start();
        try {
            sm->call(QStringLiteral("createInstance"), {QStringLiteral("com.sun.star.frame.Desktop")});
            QFAIL("a stopped office answered");
        } catch (const TamblinError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("did not answer \"createInstance\"")), qPrintable(e.message()));
        }
        Automation::setCallTimeout(60000);
        QVERIFY2(t.elapsed() < 15000, "the hung call was not cut off");
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 10000);
        QVERIFY(Automation::create(QStringLiteral("com.sun.star.ServiceManager")));
    }

    void endingTheOfficeEndsItsProcess()
    {
        QVERIFY(Automation::create(QStringLiteral("com.sun.star.ServiceManager")));
        const qint64 pid = AutomationUno::officeProcessId();
        Automation::endApplications();
        QCOMPARE(AutomationUno::officeProcessId(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 15000);
    }

    void anOfficeStartedEarlyEndsWithTheProgram_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("the office is up") << QStringLiteral("up");
        QTest::newRow("the office is still starting") << QStringLiteral("starting");
    }

    void anOfficeStartedEarlyEndsWithTheProgram()
    {
        QFETCH(QString, mode);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QProcess program;
        program.start(QStringLiteral(TAMBLIN_OFFICE_EARLY_CHILD), {mode, scratch.path()});
        QVERIFY2(program.waitForFinished(180000), "the program did not end within 180 s");
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 program.readAllStandardError().constData());
        const qint64 office = program.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(office > 0);
        // Nothing of the program is left running once it has ended.
        QTRY_VERIFY2_WITH_TIMEOUT(processGone(office) && ProcessesNaming(scratch.path()).isEmpty(),
                                  "an office outlived the program that started it", 15000);
    }

    void aMissingOfficeIsNoServer()
    {
        qputenv("TAMBLIN_SOFFICE", "/nonexistent/soffice.bin");
        const AutomationPtr sm = Automation::create(QStringLiteral("com.sun.star.ServiceManager"));
        qunsetenv("TAMBLIN_SOFFICE");
        QVERIFY(!sm);
    }

private:
    QTemporaryDir m_scratch;
};

QTEST_GUILESS_MAIN(TstUnoOffice)
#include "tst_unooffice.moc"
