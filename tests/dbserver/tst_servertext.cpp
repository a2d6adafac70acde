#include "dbserver/ServerText.h"

#include <QtTest>

class TestServerText : public QObject
{
    Q_OBJECT

private slots:
    void parts_data();
    void parts();
    void withPort_data();
    void withPort();
    void afterPathWindow_data();
    void afterPathWindow();
};

void TestServerText::parts_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("box");

    QTest::newRow("usual") << "FBServer/3050" << "FBServer" << "3050" << 3050;
    QTest::newRow("other port") << "db.local/3052" << "db.local" << "3052" << 3052;
    QTest::newRow("high port") << "srv/40000" << "srv" << "40000" << 40000;
    QTest::newRow("six chars at most") << "srv/1234567" << "srv" << "123456" << 3050;
    QTest::newRow("two slashes") << "srv/3051/x" << "srv" << "3051/x" << 3050;
    QTest::newRow("no slash") << "srv" << "srv" << "" << 3050;
    QTest::newRow("empty") << "" << "" << "" << 3050;
    QTest::newRow("not a number") << "srv/abc" << "srv" << "abc" << 3050;
    QTest::newRow("zero") << "srv/0" << "srv" << "0" << 3050;
    QTest::newRow("too big") << "srv/70000" << "srv" << "70000" << 3050;
    QTest::newRow("host empty") << "/3051" << "" << "3051" << 3051;
    QTest::newRow("cyrillic host") << QString::fromUtf8("сервер/3053") << QString::fromUtf8("сервер") << "3053" << 3053;
}

void TestServerText::parts()
{
    QFETCH(QString, server);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(int, box);
    QCOMPARE(ServerText::hostPart(server), host);
    QCOMPARE(ServerText::portPart(server), port);
    QCOMPARE(ServerText::portBoxValue(server), box);
}

void TestServerText::withPort_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expected");

    QTest::newRow("replace") << "host/3050" << "3052" << "host/3052";
    QTest::newRow("keeps text before first slash") << "host/3050/extra" << "3052" << "host/3052";
    QTest::newRow("empty port part") << "host/" << "3051" << "host/3051";
    QTest::newRow("no slash gets one") << "host" << "3051" << "host/3051";
    QTest::newRow("empty server") << "" << "3051" << "/3051";
}

void TestServerText::withPort()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, expected);
    QCOMPARE(ServerText::withPort(server, port), expected);
}

void TestServerText::afterPathWindow_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("expected");

    QTest::newRow("3050 unchanged") << "host/3050" << 3050 << "host/3050";
    QTest::newRow("changed to 3051") << "host/3050" << 3051 << "host/3051";
    QTest::newRow("scanner choice survives 3050") << "host/3052" << 3050 << "host/3052";
    QTest::newRow("odd port text survives 3050") << "host/30x0" << 3050 << "host/30x0";
    QTest::newRow("no slash, 3050") << "host" << 3050 << "host";
    QTest::newRow("no slash, other") << "host" << 3055 << "host/3055";
    QTest::newRow("high port") << "host/3050" << 50000 << "host/50000";
}

void TestServerText::afterPathWindow()
{
    QFETCH(QString, server);
    QFETCH(int, box);
    QFETCH(QString, expected);
    QCOMPARE(ServerText::afterPathWindow(server, box), expected);
}

QTEST_GUILESS_MAIN(TestServerText)
#include "tst_servertext.moc"
