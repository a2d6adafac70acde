#include "support/RequireService.h"
#include "SandboxRun.h"

#include "platform/desktop/Desktop.h"

#include <QCoreApplication>
#include <QtTest>

class TestMedocSandboxWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titledWindowClosesOnRequest();
};

void TestMedocSandboxWindow::initTestCase()
{
    qputenv("TAMBLIN_AUTOMATION_SCOPE",
            QByteArray("tst-medocsandboxwindow-") + QByteArray::number(QCoreApplication::applicationPid()));
    TAMBLIN_REQUIRE_SERVICE(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs an X display (run under xvfb-run)");
}

void TestMedocSandboxWindow::titledWindowClosesOnRequest()
{
    SandboxRun run;
    QVERIFY2(run.install(), qPrintable(run.errorString()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    run.process().setProcessEnvironment(env);
    QVERIFY2(run.start({QStringLiteral("-org"), QStringLiteral("12345678")}), qPrintable(run.errorString()));
    QVERIFY2(run.waitForServer(), qPrintable(run.errorString()));

    quint64 window = 0;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        for (const Desktop::TopWindow &w : Desktop::topLevelWindows()) {
            if (w.title == QLatin1String("M.E.DOC IS - sandbox"))
                window = w.id;
        }
        return window != 0;
    }()), 30000);

    QVERIFY2(Desktop::requestClose(window), "the stand-in's window took no close request");
    QVERIFY2(run.process().waitForFinished(30000), "the stand-in did not end within 30 s of the close request");
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process().exitCode(), 0);
    const QList<QJsonObject> journal = run.journal();
    QVERIFY(!journal.isEmpty());
    QCOMPARE(journal.last().value(QStringLiteral("event")).toString(), QStringLiteral("exit"));
    for (const Desktop::TopWindow &w : Desktop::topLevelWindows())
        QVERIFY(w.title != QLatin1String("M.E.DOC IS - sandbox"));
}

QTEST_MAIN(TestMedocSandboxWindow)
#include "tst_medocsandboxwindow.moc"
