#include "DesktopTestHelpers.h"

#include "ui/WindowSearch.h"

#include <QTest>

class TestWindowSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsByPartOfTitle_data();
    void findsByPartOfTitle();
    void seesEveryWindowNotOnlyTheFirstMatch();
    void closedWindowIsNoLongerFound();
    void noDisplayFindsNothing();
};

void TestWindowSearch::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"),
             "this test needs an X display: run it under xvfb-run");
}

void TestWindowSearch::findsByPartOfTitle_data()
{
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("found");
    const QString sandbox = QStringLiteral("M.E.DOC IS - sandbox");
    const QString onec = QStringLiteral("1С:Підприємство - Бухгалтерія");
    QTest::newRow("program name") << sandbox << QStringLiteral("M.E.DOC") << true;
    QTest::newRow("longer prefix") << sandbox << QStringLiteral("M.E.DOC IS") << true;
    QTest::newRow("end of title") << sandbox << QStringLiteral("sandbox") << true;
    QTest::newRow("whole title") << sandbox << sandbox << true;
    QTest::newRow("mixed case is another text") << sandbox << QStringLiteral("M.E.Doc") << false;
    QTest::newRow("lower case") << sandbox << QStringLiteral("m.e.doc") << false;
    QTest::newRow("longer than the title") << sandbox << sandbox + QLatin1Char('!') << false;
    QTest::newRow("empty text") << sandbox << QString() << false;
    QTest::newRow("cyrillic") << onec << QStringLiteral("1С:Підприємство") << true;
    QTest::newRow("cyrillic case") << onec << QStringLiteral("1С:ПІДПРИЄМСТВО") << false;
    // Titles are read up to 127 characters.
    const QString marker = QStringLiteral("M.E.DOC");
    QTest::newRow("ends at character 127") << QString(120, QLatin1Char('a')) + marker << marker << true;
    QTest::newRow("last letter beyond 127") << QString(121, QLatin1Char('a')) + marker << marker << false;
    QTest::newRow("what fits still matches") << QString(121, QLatin1Char('a')) + marker << QStringLiteral("M.E.DO") << true;
    QTest::newRow("cyrillic beyond 127") << QString(125, QChar(0x0416)) + QStringLiteral("Запит") << QStringLiteral("Запит") << false;
    QTest::newRow("cyrillic fits") << QString(122, QChar(0x0416)) + QStringLiteral("Запит") << QStringLiteral("Запит") << true;
}

void TestWindowSearch::findsByPartOfTitle()
{
    QFETCH(QString, windowTitle);
    QFETCH(QString, search);
    QFETCH(bool, found);
    HelperWindow helper(windowTitle);
    QVERIFY(helper.isReady());
    QVERIFY(helper.waitListedAs(windowTitle));
    QCOMPARE(IF_Run_Prog(search), found);
}

void TestWindowSearch::seesEveryWindowNotOnlyTheFirstMatch()
{
    HelperWindow first(QStringLiteral("Запит по контрагентам"));
    HelperWindow second(QStringLiteral("M.E.DOC IS - sandbox"));
    QVERIFY(first.isReady() && second.isReady());
    QVERIFY(first.waitListedAs(QStringLiteral("Запит по контрагентам")));
    QVERIFY(second.waitListedAs(QStringLiteral("M.E.DOC IS - sandbox")));
    QVERIFY(IF_Run_Prog(QStringLiteral("Запит по контрагентам")));
    QVERIFY(IF_Run_Prog(QStringLiteral("M.E.DOC IS")));
}

void TestWindowSearch::closedWindowIsNoLongerFound()
{
    const QString title = QStringLiteral("M.E.DOC IS - closing");
    {
        HelperWindow helper(title);
        QVERIFY(helper.isReady());
        QVERIFY(helper.waitListedAs(title));
        QVERIFY(IF_Run_Prog(QStringLiteral("closing")));
    }
    // The server drops the window once it notices the client is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!IF_Run_Prog(QStringLiteral("closing")), 30000);
}

void TestWindowSearch::noDisplayFindsNothing()
{
    HelperWindow helper(QStringLiteral("M.E.DOC IS - sandbox"));
    QVERIFY(helper.isReady());
    QVERIFY(helper.waitListedAs(QStringLiteral("M.E.DOC IS - sandbox")));
    QVERIFY(IF_Run_Prog(QStringLiteral("M.E.DOC")));
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const bool found = IF_Run_Prog(QStringLiteral("M.E.DOC"));
    qputenv("DISPLAY", display);
    QVERIFY(!found);
}

QTEST_GUILESS_MAIN(TestWindowSearch)
#include "tst_windowsearch.moc"
