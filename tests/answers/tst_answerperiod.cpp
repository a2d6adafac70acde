#include "medoc/AnswerReading.h"
#include "platform/base/TamblinError.h"

#include "ui/LanguageTable.h"

#include <QTest>

namespace {
const LanguageTable &uk()
{
    static const LanguageTable table = [] {
        LanguageTable t;
        t.load(QStringLiteral("uk"));
        return t;
    }();
    return table;
}
} // namespace

class TestAnswerPeriod : public QObject
{
    Q_OBJECT

private slots:
    void monthStart_data();
    void monthStart();
    void periodTexts_data();
    void periodTexts();
    void badPeriodIsRefused_data();
    void badPeriodIsRefused();
    void filterText_data();
    void filterText();
};

void TestAnswerPeriod::monthStart_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("nextStart");
    QTest::newRow("middle of March") << QDate(2016, 3, 15) << "01.03.2016" << "01.04.2016";
    QTest::newRow("first day") << QDate(2016, 3, 1) << "01.03.2016" << "01.04.2016";
    QTest::newRow("last day of January") << QDate(2016, 1, 31) << "01.01.2016" << "01.02.2016";
    QTest::newRow("leap day") << QDate(2016, 2, 29) << "01.02.2016" << "01.03.2016";
    QTest::newRow("December") << QDate(2016, 12, 31) << "01.12.2016" << "01.01.2017";
    QTest::newRow("year with three digits") << QDate(999, 5, 20) << "01.05.0999" << "01.06.0999";
    QTest::newRow("invalid date") << QDate() << "" << "";
}

void TestAnswerPeriod::monthStart()
{
    QFETCH(QDate, date);
    QFETCH(QString, start);
    QFETCH(QString, nextStart);
    QCOMPARE(MonthStartText(date), start);
    QCOMPARE(NextMonthStartText(date), nextStart);
}

void TestAnswerPeriod::periodTexts_data()
{
    QTest::addColumn<bool>("monthMode");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("edit2");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("March 2016") << true << 2 << "2016" << "" << "" << "01.03.2016" << "01.04.2016";
    QTest::newRow("January") << true << 0 << "2017" << "" << "" << "01.01.2017" << "01.02.2017";
    QTest::newRow("December rolls the year") << true << 11 << "2016" << "" << "" << "01.12.2016" << "01.01.2017";
    QTest::newRow("month mode ignores the date edits")
        << true << 5 << "2020" << "__.__.____" << "xx" << "01.06.2020" << "01.07.2020";
    QTest::newRow("range across a month boundary")
        << false << 2 << "2016" << "15.02.2016" << "10.03.2016" << "01.02.2016" << "01.03.2016";
    QTest::newRow("range within one month")
        << false << 0 << "" << "10.03.2016" << "20.03.2016" << "01.03.2016" << "01.03.2016";
    QTest::newRow("range across the year end")
        << false << 0 << "" << "20.12.2016" << "05.01.2017" << "01.12.2016" << "01.01.2017";
    QTest::newRow("range ignores a bad month index")
        << false << 42 << "" << "01.03.2016" << "31.03.2016" << "01.03.2016" << "01.03.2016";
    QTest::newRow("range given day.month without zeros")
        << false << 0 << "" << "5.2.2016" << "7.3.2016" << "01.02.2016" << "01.03.2016";
}

void TestAnswerPeriod::periodTexts()
{
    QFETCH(bool, monthMode);
    QFETCH(int, month);
    QFETCH(QString, year);
    QFETCH(QString, edit1);
    QFETCH(QString, edit2);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const auto texts = answerPeriodTexts(AnswerPeriod{monthMode, month, year, edit1, edit2}, uk());
    QCOMPARE(texts.first, from);
    QCOMPARE(texts.second, to);
}

void TestAnswerPeriod::badPeriodIsRefused_data()
{
    QTest::addColumn<bool>("monthMode");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("edit2");
    QTest::addColumn<QString>("named");  // what the message names
    QTest::newRow("month index 12") << true << 12 << "2016" << "" << "" << "12";
    QTest::newRow("month index -1") << true << -1 << "2016" << "" << "" << "-1";
    QTest::newRow("year not a number") << true << 2 << "20l6" << "" << "" << "01.03.20l6";
    QTest::newRow("empty year") << true << 2 << "" << "" << "" << "01.03.";
    QTest::newRow("partly filled start") << false << 0 << "" << "1_.03.2016" << "10.03.2016" << "1_.03.2016";
    QTest::newRow("partly filled end") << false << 0 << "" << "10.03.2016" << "10.03.____" << "10.03.____";
    QTest::newRow("day 30 of February") << false << 0 << "" << "30.02.2016" << "10.03.2016" << "30.02.2016";
    QTest::newRow("month 13") << false << 0 << "" << "01.13.2016" << "10.03.2016" << "01.13.2016";
    QTest::newRow("year first") << false << 0 << "" << "2016-03-01" << "10.03.2016" << "2016-03-01";
    QTest::newRow("empty end") << false << 0 << "" << "01.03.2016" << "" << "\"\"";
}

void TestAnswerPeriod::badPeriodIsRefused()
{
    QFETCH(bool, monthMode);
    QFETCH(int, month);
    QFETCH(QString, year);
    QFETCH(QString, edit1);
    QFETCH(QString, edit2);
    QFETCH(QString, named);
    try {
        const auto texts = answerPeriodTexts(AnswerPeriod{monthMode, month, year, edit1, edit2}, uk());
        QFAIL(qPrintable(QStringLiteral("accepted as %1 - %2").arg(texts.first, texts.second)));
    } catch (const TamblinError &e) {
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
    }
}

void TestAnswerPeriod::filterText_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("filter");
    QTest::newRow("March 2016")
        << "01.03.2016" << "01.04.2016"
        << "((PerDate >= '01.03.2016') and (PerDate <= '01.04.2016'))  and (CharCode = 'P2000201') ";
    QTest::newRow("December 2016")
        << "01.12.2016" << "01.01.2017"
        << "((PerDate >= '01.12.2016') and (PerDate <= '01.01.2017'))  and (CharCode = 'P2000201') ";
    QTest::newRow("one month range")
        << "01.03.2016" << "01.03.2016"
        << "((PerDate >= '01.03.2016') and (PerDate <= '01.03.2016'))  and (CharCode = 'P2000201') ";
}

void TestAnswerPeriod::filterText()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, filter);
    QCOMPARE(answerListFilter(from, to), filter);
}

QTEST_GUILESS_MAIN(TestAnswerPeriod)
#include "tst_answerperiod.moc"
