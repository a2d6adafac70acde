#include "support/FakeInteraction.h"
#include "SandboxRun.h"

#include "medoc/AnswerReading.h"
#include "medoc/QueryTransfer.h"
#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "settings/TConnect.h"
#include "shell/GridLoading.h"
#include "shell/StringGridModel.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

using Rows = QList<QStringList>;

const QString noAnswer = QStringLiteral("Немає відповіді ДФС");

TConnect firm(const QString &edrpou = QStringLiteral("12345678"), const QString &dept = QString())
{
    TConnect c;
    c.FirmName = QStringLiteral("Ромашка");
    c.EDRPOU = edrpou;
    c.Filiya_Medoc = dept;
    return c;
}

AnswerEntry query(const QString &code, const QString &created, const QString &parent = QString())
{
    return AnswerEntry{code, QStringLiteral("Запит по контрагентам ") + created, parent, AnswerEntry::Kind::Query};
}

AnswerEntry answer(const QString &code, const QString &created, const QString &parent)
{
    return AnswerEntry{code, QStringLiteral("Відповідь на запит по контрагентам ") + created, parent,
                       AnswerEntry::Kind::Answer};
}

QString describe(const QList<AnswerEntry> &list)
{
    QStringList parts;
    for (const AnswerEntry &e : list)
        parts << QStringLiteral("%1/%2/%3").arg(e.Code, e.ParentCode, e.Caption);
    return parts.join(QStringLiteral("; "));
}

Rows gridRows(const StringGridModel &grid)
{
    Rows rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.columnCount(); ++c)
            row << grid.cell(r, c);
        rows << row;
    }
    return rows;
}

QStringList gridTitles()
{
    return {QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("№ свідоцтва"),
            QStringLiteral("Дата з"), QStringLiteral("Дата по")};
}

LanguageTable language(const QString &code)
{
    LanguageTable lng;
    lng.load(code);
    return lng;
}

const AnswerEntry previous{QStringLiteral("1"), QStringLiteral("earlier"), QStringLiteral("0"), AnswerEntry::Kind::Query};
const Rows previousRows{{QStringLiteral("99999999"), QStringLiteral("kept"), QString(), QString(), QString()}};

}

class TestAnswerReading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void monthMode_data();
    void monthMode();
    void rangeMode_data();
    void rangeMode();
    void callsInOrder();
    void unknownFirmKeepsListAndGrid_data();
    void unknownFirmKeepsListAndGrid();
    void badPeriodAsksNothing_data();
    void badPeriodAsksNothing();
    void missingCreationDateInRangeMode();
    void certificateRows_data();
    void certificateRows();
    void missingDocumentKeepsGrid_data();
    void missingDocumentKeepsGrid();
    void noServerIsAnError();

    void taxServiceAnswerOfTheStandIn();
    void queryWrittenTodayIsListed();

private:
    QList<QJsonObject> callsSince(qsizetype mark) const;

    std::unique_ptr<SandboxRun> m_run;
};

void TestAnswerReading::initTestCase()
{
    qputenv("TAMBLIN_AUTOMATION_SCOPE",
            QByteArray("tst-answerreading-") + QByteArray::number(QCoreApplication::applicationPid()));
    // One stand-in for every case that only reads.
    m_run = std::make_unique<SandboxRun>();
    QVERIFY2(m_run->install(QStringLiteral(ANSWERS_SEED)), qPrintable(m_run->errorString()));
    QVERIFY2(m_run->start() && m_run->waitForServer(), qPrintable(m_run->errorString()));
}

void TestAnswerReading::cleanupTestCase()
{
    if (m_run)
        QVERIFY2(m_run->quit(), qPrintable(m_run->errorString()));
    m_run.reset();
}

QList<QJsonObject> TestAnswerReading::callsSince(qsizetype mark) const
{
    return m_run->calls().mid(mark);
}

void TestAnswerReading::monthMode_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QList<AnswerEntry>>("expected");

    // The upper bound is the first day of the next month, included: documents of that month's
    // period come along (an answer received early next month shows under its query).
    QTest::newRow("March 2016") << 2 << "2016"
                                << QList<AnswerEntry>{query("301", "04.03.2016"), answer("302", "10.03.2016", "301"),
                                                      query("303", "11.03.2016"), answer("306", "31.03.2016", "201"),
                                                      query("401", "01.04.2016")};
    QTest::newRow("February 2016, a query with IDPARENT 0")
        << 1 << "2016"
        << QList<AnswerEntry>{query("201", "14.02.2016"), query("202", "15.02.2016", "0"),
                              answer("203", "29.02.2016", "202"), query("301", "04.03.2016"),
                              answer("302", "10.03.2016", "301"), query("303", "11.03.2016"),
                              answer("306", "31.03.2016", "201")};
    QTest::newRow("December 2016") << 11 << "2016"
                                   << QList<AnswerEntry>{query("1201", "28.12.2016"), answer("1301", "03.01.2017", "1201")};
    QTest::newRow("January 2017") << 0 << "2017"
                                  << QList<AnswerEntry>{answer("1301", "03.01.2017", "1201"), query("1401", "02.02.2017")};
    QTest::newRow("June 2016, nothing") << 5 << "2016" << QList<AnswerEntry>{};
    QTest::newRow("August 2016, no creation date") << 7 << "2016" << QList<AnswerEntry>{query("801", "")};
}

void TestAnswerReading::monthMode()
{
    QFETCH(int, month);
    QFETCH(QString, year);
    QFETCH(QList<AnswerEntry>, expected);
    FakeInteraction ui;
    QList<AnswerEntry> list{previous};
    QVERIFY(ReadAnswerList(firm(), AnswerPeriod{true, month, year, QStringLiteral("__.__.____"), QString()}, list, language(QStringLiteral("uk")), ui));
    QVERIFY2(list == expected, qPrintable(describe(list)));
    QVERIFY(ui.dialogs.isEmpty());
}

void TestAnswerReading::rangeMode_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<AnswerEntry>>("expected");

    // 201 is made on 14.02 18:00, 202 on 15.02 00:00, 302 on 10.03 23:30, 303 on 11.03 00:00.
    QTest::newRow("15.02 to 10.03, both end days in")
        << "15.02.2016" << "10.03.2016"
        << QList<AnswerEntry>{query("202", "15.02.2016", "0"), answer("203", "29.02.2016", "202"),
                              query("301", "04.03.2016"), answer("302", "10.03.2016", "301")};
    QTest::newRow("14.02 to 11.03, the days just outside")
        << "14.02.2016" << "11.03.2016"
        << QList<AnswerEntry>{query("201", "14.02.2016"), query("202", "15.02.2016", "0"),
                              answer("203", "29.02.2016", "202"), query("301", "04.03.2016"),
                              answer("302", "10.03.2016", "301"), query("303", "11.03.2016")};
    QTest::newRow("one day") << "29.02.2016" << "29.02.2016"
                             << QList<AnswerEntry>{answer("203", "29.02.2016", "202")};
    QTest::newRow("a whole month, the next month's period left out")
        << "01.03.2016" << "31.03.2016"
        << QList<AnswerEntry>{query("301", "04.03.2016"), answer("302", "10.03.2016", "301"),
                              query("303", "11.03.2016"), answer("306", "31.03.2016", "201")};
    QTest::newRow("across the year end")
        << "01.12.2016" << "15.01.2017"
        << QList<AnswerEntry>{query("1201", "28.12.2016"), answer("1301", "03.01.2017", "1201")};
    QTest::newRow("range ending before it starts") << "10.03.2016" << "15.02.2016" << QList<AnswerEntry>{};
    QTest::newRow("empty range") << "01.06.2016" << "30.06.2016" << QList<AnswerEntry>{};
}

void TestAnswerReading::rangeMode()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QList<AnswerEntry>, expected);
    FakeInteraction ui;
    QList<AnswerEntry> list{previous};
    // A month index out of range does not matter in range mode.
    QVERIFY(ReadAnswerList(firm(), AnswerPeriod{false, -1, QString(), from, to}, list, language(QStringLiteral("uk")), ui));
    QVERIFY2(list == expected, qPrintable(describe(list)));
}

void TestAnswerReading::callsInOrder()
{
    const qsizetype mark = m_run->calls().size();
    FakeInteraction ui;
    QList<AnswerEntry> list;
    QVERIFY(ReadAnswerList(firm(), AnswerPeriod{true, 11, QStringLiteral("2016"), {}, {}}, list, language(QStringLiteral("uk")), ui));
    QCOMPARE(list.size(), 2);
    const QList<QJsonObject> calls = callsSince(mark);
    QVERIFY(calls.size() >= 3);
    QCOMPARE(calls.at(0).value("member").toString(), QStringLiteral("selectfirm"));
    QCOMPARE(calls.at(0).value("args").toArray().at(0).toString(), QStringLiteral("12345678"));
    QCOMPARE(calls.at(1).value("member").toString(), QStringLiteral("SeekOrg"));
    QCOMPARE(calls.at(2).value("member").toString(), QStringLiteral("documentsdataset"));
    QCOMPARE(calls.at(2).value("args").toArray().at(0).toString(),
             QStringLiteral("((PerDate >= '01.12.2016') and (PerDate <= '01.01.2017'))  and (CharCode = 'P2000201') "));
    for (const QJsonObject &call : calls)
        QVERIFY2(!call.value("failed").toBool(), qPrintable(call.value("member").toString()));
}

void TestAnswerReading::unknownFirmKeepsListAndGrid_data()
{
    QTest::addColumn<QString>("edrpou");
    QTest::addColumn<QString>("dept");
    QTest::newRow("EDRPOU it does not know") << "99999999" << "";
    QTest::newRow("known EDRPOU, other branch") << "12345678" << "3";
    QTest::newRow("empty EDRPOU") << "" << "";
}

void TestAnswerReading::unknownFirmKeepsListAndGrid()
{
    QFETCH(QString, edrpou);
    QFETCH(QString, dept);
    const qsizetype mark = m_run->calls().size();
    FakeInteraction ui;
    QList<AnswerEntry> list{previous};
    QVERIFY(!ReadAnswerList(firm(edrpou, dept), AnswerPeriod{true, 2, QStringLiteral("2016"), {}, {}}, list, language(QStringLiteral("uk")), ui));
    QCOMPARE(list, QList<AnswerEntry>{previous});

    StringGridModel grid(gridTitles());
    grid.appendRows(previousRows);
    QVERIFY(!LoadCertificateRows(firm(edrpou, dept), QStringLiteral("302"), grid, QStringLiteral("301"),
                                 language(QStringLiteral("uk")), ui));
    QCOMPARE(gridRows(grid), previousRows);

    // Both still asked for the organisation; nothing else was asked.
    QStringList members;
    for (const QJsonObject &call : callsSince(mark))
        members << call.value("member").toString();
    QCOMPARE(members, (QStringList{"selectfirm", "SeekOrg", "selectfirm", "SeekOrg"}));
    QVERIFY(ui.dialogs.isEmpty());
}

void TestAnswerReading::badPeriodAsksNothing_data()
{
    QTest::addColumn<bool>("monthMode");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("edit2");
    QTest::newRow("month 13") << true << 12 << "2016" << "" << "";
    QTest::newRow("year not a number") << true << 2 << "рік" << "" << "";
    QTest::newRow("partly filled date") << false << 0 << "" << "15.02.2016" << "1_.03.2016";
    QTest::newRow("date that does not exist") << false << 0 << "" << "31.02.2016" << "10.03.2016";
}

void TestAnswerReading::badPeriodAsksNothing()
{
    QFETCH(bool, monthMode);
    QFETCH(int, month);
    QFETCH(QString, year);
    QFETCH(QString, edit1);
    QFETCH(QString, edit2);
    const qsizetype mark = m_run->calls().size();
    FakeInteraction ui;
    QList<AnswerEntry> list{previous};
    QVERIFY_THROWS_EXCEPTION(TamblinError,
                             ReadAnswerList(firm(), AnswerPeriod{monthMode, month, year, edit1, edit2}, list, language(QStringLiteral("uk")), ui));
    QCOMPARE(list, QList<AnswerEntry>{previous});
    QCOMPARE(callsSince(mark).size(), 0);
}

void TestAnswerReading::missingCreationDateInRangeMode()
{
    // Document 801 has no creation date: it cannot be placed in a range of days.
    FakeInteraction ui;
    QList<AnswerEntry> list{previous};
    try {
        ReadAnswerList(firm(), AnswerPeriod{false, 0, QString(), QStringLiteral("01.08.2016"),
                                            QStringLiteral("31.08.2016")}, list, language(QStringLiteral("uk")), ui);
        QFAIL("a document without a creation date was placed in the range");
    } catch (const TamblinError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("801")), qPrintable(e.message()));
    }
    QCOMPARE(list, QList<AnswerEntry>{previous});
}

void TestAnswerReading::certificateRows_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<Rows>("expected");

    const Rows query301{{"11111111", "", "", "", ""}, {"22222222", "", "", "01.01.2016", ""},
                        {"33333333", "", "", "", ""}, {"22222222", "", "", "", ""},
                        {"44444444", "", "", "", ""}, {"11111111", "", "", "", ""}};
    QTest::newRow("a query, parent 0") << "301" << "0" << "uk" << query301;
    QTest::newRow("a query, empty parent") << "301" << "" << "uk" << query301;
    // The answer covers 11111111 and 33333333; 22222222 is named twice in the query and gets
    // a row each time; 11111111, also named twice, gets none.
    const Rows answer302{{"11111111", "111111111111", "100000001", "01.01.2015", ""},
                         {"33333333", "333333333333", "100000003", "15.07.2011", "31.12.2016"},
                         {"22222222", "0", noAnswer, "", ""},
                         {"22222222", "0", noAnswer, "", ""},
                         {"44444444", "0", noAnswer, "", ""}};
    QTest::newRow("an answer lacking two counterparties") << "302" << "301" << "uk" << answer302;
    Rows answer302ru = answer302;
    for (int r = 2; r < 5; ++r)
        answer302ru[r][2] = QStringLiteral("Нет ответа ДФС");
    QTest::newRow("the same in Russian") << "302" << "301" << "ru" << answer302ru;
    QTest::newRow("an answer covering its whole query")
        << "203" << "202" << "uk" << Rows{{"70000002", "700000020000", "", "", ""}};
    QTest::newRow("an answer across the year end")
        << "1301" << "1201" << "uk"
        << Rows{{"82000002", "820000020000", "200000002", "", ""}, {"82000001", "0", noAnswer, "", ""}};
    QTest::newRow("a query without rows") << "801" << "0" << "uk" << Rows{};
}

void TestAnswerReading::certificateRows()
{
    QFETCH(QString, code);
    QFETCH(QString, parent);
    QFETCH(QString, lang);
    QFETCH(Rows, expected);
    FakeInteraction ui;
    StringGridModel grid(gridTitles());
    grid.appendRows(previousRows);
    QVERIFY(LoadCertificateRows(firm(), code, grid, parent, language(lang), ui));
    QCOMPARE(gridRows(grid), expected);
    QCOMPARE(grid.columnTitles(), gridTitles());
    QVERIFY(ui.pumps > 0);
}

void TestAnswerReading::missingDocumentKeepsGrid_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("parent");
    QTest::newRow("document not there") << "999" << "0";
    QTest::newRow("answer there, its query not") << "302" << "998";
    QTest::newRow("document of another firm") << "305" << "0";
}

void TestAnswerReading::missingDocumentKeepsGrid()
{
    QFETCH(QString, code);
    QFETCH(QString, parent);
    FakeInteraction ui;
    StringGridModel grid(gridTitles());
    grid.appendRows(previousRows);
    QVERIFY_THROWS_EXCEPTION(TamblinError, LoadCertificateRows(firm(), code, grid, parent,
                                                               language(QStringLiteral("uk")), ui));
    QCOMPARE(gridRows(grid), previousRows);
}

void TestAnswerReading::noServerIsAnError()
{
    // No server to be found: the operation ends with a clear error, nothing changed.
    const NoMedocServer none;
    QVERIFY(none.active());
    FakeInteraction ui;
    QList<AnswerEntry> list{previous};
    StringGridModel grid(gridTitles());
    grid.appendRows(previousRows);
    bool listFailed = false;
    bool gridFailed = false;
    try {
        ReadAnswerList(firm(), AnswerPeriod{true, 2, QStringLiteral("2016"), {}, {}}, list, language(QStringLiteral("uk")), ui);
    } catch (const TamblinError &e) {
        listFailed = e.message().contains(QStringLiteral("M.E.Doc"));
    }
    try {
        LoadCertificateRows(firm(), QStringLiteral("301"), grid, QStringLiteral("0"), language(QStringLiteral("uk")), ui);
    } catch (const TamblinError &e) {
        gridFailed = e.message().contains(QStringLiteral("M.E.Doc"));
    }
    QVERIFY(listFailed);
    QVERIFY(gridFailed);
    QCOMPARE(list, QList<AnswerEntry>{previous});
    QCOMPARE(gridRows(grid), previousRows);
}

void TestAnswerReading::taxServiceAnswerOfTheStandIn()
{
    // A stand-in of its own: the tax service answers query 301 when it starts.
    const QByteArray scope = qgetenv("TAMBLIN_AUTOMATION_SCOPE");
    qputenv("TAMBLIN_AUTOMATION_SCOPE", scope + "-taxservice");
    const auto restoreScope = qScopeGuard([&scope] { qputenv("TAMBLIN_AUTOMATION_SCOPE", scope); });
    SandboxRun run;
    QVERIFY2(run.install(QStringLiteral(ANSWERS_SEED)), qPrintable(run.errorString()));
    QVERIFY2(run.start({QStringLiteral("--answer-query"), QStringLiteral("301")}), qPrintable(run.errorString()));
    QVERIFY2(run.waitForServer(), qPrintable(run.errorString()));

    // The answer is made now, so it belongs to this month's period.
    FakeInteraction ui;
    QList<AnswerEntry> list;
    const QDate today = QDate::currentDate();
    QVERIFY(ReadAnswerList(firm(), AnswerPeriod{true, today.month() - 1, QString::number(today.year()), {}, {}},
                           list, language(QStringLiteral("uk")), ui));
    const auto made = std::find_if(list.cbegin(), list.cend(),
                                   [](const AnswerEntry &e) { return e.ParentCode == QLatin1String("301"); });
    QVERIFY2(made != list.cend(), qPrintable(describe(list)));
    QCOMPARE(made->kind, AnswerEntry::Kind::Answer);
    QCOMPARE(made->Caption, QStringLiteral("Відповідь на запит по контрагентам ")
                                + today.toString(QStringLiteral("dd.MM.yyyy")));

    // And the same in range mode, today only.
    QList<AnswerEntry> todays;
    const QString day = today.toString(QStringLiteral("dd.MM.yyyy"));
    QVERIFY(ReadAnswerList(firm(), AnswerPeriod{false, 0, QString(), day, day}, todays, language(QStringLiteral("uk")), ui));
    QCOMPARE(todays, QList<AnswerEntry>{*made});

    StringGridModel grid(gridTitles());
    QVERIFY(LoadCertificateRows(firm(), made->Code, grid, made->ParentCode, language(QStringLiteral("uk")), ui));
    const Rows rows = gridRows(grid);
    // Some of the query's counterparties are answered, the others marked.
    QStringList answered;
    QStringList missing;
    for (const QStringList &row : rows) {
        if (row.at(2) == noAnswer) {
            QCOMPARE(row.at(1), QStringLiteral("0"));
            missing << row.at(0);
        } else {
            QCOMPARE(row.at(1).size(), 12);
            answered << row.at(0);
        }
    }
    QVERIFY(!answered.isEmpty());
    QVERIFY(!missing.isEmpty());
    for (const QString &edrpou : std::as_const(missing))
        QVERIFY(!answered.contains(edrpou));
    QStringList all = answered + missing;
    all.removeDuplicates();
    all.sort();
    QCOMPARE(all, (QStringList{"11111111", "22222222", "33333333", "44444444"}));
    // 22222222 and 11111111 are named twice in the query: an unanswered one is marked twice.
    for (const QString &edrpou : {QStringLiteral("11111111"), QStringLiteral("22222222")}) {
        if (missing.contains(edrpou))
            QCOMPARE(missing.count(edrpou), 2);
    }
    QVERIFY2(run.quit(), qPrintable(run.errorString()));
}

void TestAnswerReading::queryWrittenTodayIsListed()
{
    // A stand-in of its own: a query document is written the way the transfer writes it.
    const QByteArray scope = qgetenv("TAMBLIN_AUTOMATION_SCOPE");
    qputenv("TAMBLIN_AUTOMATION_SCOPE", scope + "-written");
    const auto restoreScope = qScopeGuard([&scope] { qputenv("TAMBLIN_AUTOMATION_SCOPE", scope); });
    SandboxRun run;
    QVERIFY2(run.install(QStringLiteral(ANSWERS_SEED)), qPrintable(run.errorString()));
    QVERIFY2(run.start(), qPrintable(run.errorString()));
    QVERIFY2(run.waitForServer(), qPrintable(run.errorString()));

    FakeInteraction ui;
    const QueryTable table{{"12121212", "", "", "", ""}, {"34343434", "343434343434", "5", "01.02.2016", ""}};
    QString orgId;
    QVERIFY(CreateQueryDocument(table, NewExchangeDocId(), firm(), orgId, language(QStringLiteral("uk")), ui));

    const QString day = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QList<AnswerEntry> list;
    QVERIFY(ReadAnswerList(firm(), AnswerPeriod{false, 0, QString(), day, day}, list, language(QStringLiteral("uk")), ui));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).kind, AnswerEntry::Kind::Query);
    QCOMPARE(list.at(0).Caption, QStringLiteral("Запит по контрагентам ") + day);
    QVERIFY(list.at(0).ParentCode.isEmpty() || list.at(0).ParentCode == QLatin1String("0"));
    // The caption follows the language.
    QList<AnswerEntry> russian;
    QVERIFY(ReadAnswerList(firm(), AnswerPeriod{false, 0, QString(), day, day}, russian, language(QStringLiteral("ru")), ui));
    QCOMPARE(russian.size(), 1);
    QCOMPARE(russian.at(0).Caption, QStringLiteral("Запрос по контрагентам ") + day);

    StringGridModel grid(gridTitles());
    QVERIFY(LoadCertificateRows(firm(), list.at(0).Code, grid, QStringLiteral("0"), language(QStringLiteral("uk")), ui));
    QCOMPARE(gridRows(grid), (Rows{{"12121212", "", "", "", ""}, {"34343434", "343434343434", "5", "01.02.2016", ""}}));
    QVERIFY2(run.quit(), qPrintable(run.errorString()));
}

QTEST_GUILESS_MAIN(TestAnswerReading)
#include "tst_answerreading.moc"
