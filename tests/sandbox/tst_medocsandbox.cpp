#include "SandboxRun.h"

#include "platform/automation/Automation.h"
#include "platform/base/CodePage.h"
#include "platform/base/TamblinError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QString progId = QStringLiteral("medoc.ZApplication");
const QString firm = QStringLiteral("12345678");
const QStringList tableFields{QStringLiteral("TAB1_A1"), QStringLiteral("TAB1_A2"), QStringLiteral("TAB1_A3"),
                              QStringLiteral("TAB1_A4"), QStringLiteral("TAB1_A5")};

using Rows = QList<QStringList>;

// The calls the program makes to write a query document, in the same order.
QString writeQueryDocument(const Rows &rows, const QString &exDocId)
{
    AutomationPtr app = Automation::create(progId);
    if (!app)
        throw TamblinError(QStringLiteral("no server"));
    if (!app->call(QStringLiteral("selectfirm"), {firm, QStringLiteral("0")}).toBool())
        return {};
    app->call(QStringLiteral("SeekOrg"), {firm, QStringLiteral("0")});
    AutomationRef ref(exDocId);
    AutomationPtr document = app->callObject(QStringLiteral("OpenOrCreateByExDocID"),
                                             {QStringLiteral("P2000201"), 0, QDateTime::currentDateTime(),
                                              Automation::omitted(), Automation::byRef(ref), 1});
    AutomationPtr table = document->callObject(QStringLiteral("DataSets"), {1});
    for (int r = 0; r < rows.size(); ++r) {
        table->call(QStringLiteral("Edit"));
        for (int f = 0; f < 5; ++f) {
            const QString text = rows.at(r).value(f);
            if (!text.isEmpty())
                table->getObject(QStringLiteral("Fields"))->callObject(QStringLiteral("Item"), {tableFields.at(f)})
                    ->set(QStringLiteral("Value"), text);
        }
        if (r + 1 < rows.size())
            table->call(QStringLiteral("Append"));
    }
    table->call(QStringLiteral("Post"));
    document->call(QStringLiteral("Save"), {1});
    document->call(QStringLiteral("Close"));
    return ref.value();
}

// Rows of a document read back through automation.
Rows readRows(const AutomationPtr &app, int code)
{
    AutomationPtr document = app->callObject(QStringLiteral("opendocumentbycode"), {code, 0});
    AutomationPtr table = document->callObject(QStringLiteral("DataSets"), {1});
    Rows rows;
    table->call(QStringLiteral("first"));
    while (!table->get(QStringLiteral("EOF")).toBool()) {
        QStringList row;
        for (const QString &field : tableFields)
            row << Automation::toText(table->getObject(QStringLiteral("Fields"))
                                          ->callObject(QStringLiteral("Item"), {field})->get(QStringLiteral("Value")));
        rows << row;
        table->call(QStringLiteral("next"));
    }
    document->call(QStringLiteral("Close"));
    return rows;
}

QString expectError(const std::function<void()> &action)
{
    try {
        action();
    } catch (const TamblinError &e) {
        return e.message();
    }
    return {};
}

}

class TestMedocSandbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void queryDocumentIsStored_data();
    void queryDocumentIsStored();
    void wrongLoginIsRefused_data();
    void wrongLoginIsRefused();
    void journalRecordsEveryCallInOrder();
    void journalKeepsValuesAsSent();
    void selectfirmKnowsOnlyItsFirms_data();
    void selectfirmKnowsOnlyItsFirms();
    void badCallsAreRefused_data();
    void badCallsAreRefused();
    void existingExchangeIdReopensTheDocument();
    void documentListFollowsTheFilter_data();
    void documentListFollowsTheFilter();
    void registerLeadsToHeaderFields();
    void taxServiceAnswersPartOfTheQuery();
    void startDelayKeepsTheServerSilent();
    void crashInTheMiddleOfACall();
    void silentServerTimesOut();
    void releasedObjectsAreJournaled();
    void databaseIsLockedWhileRunning();
    void terminationEndsCleanly();
    void badCommandLineIsRefused();

private:
    std::unique_ptr<SandboxRun> startedSandbox(const QStringList &arguments = {});
};

void TestMedocSandbox::initTestCase()
{
    qputenv("TAMBLIN_AUTOMATION_SCOPE",
            QByteArray("tst-medocsandbox-") + QByteArray::number(QCoreApplication::applicationPid()));
}

void TestMedocSandbox::cleanup()
{
    Automation::setCallTimeout(30000);
}

std::unique_ptr<SandboxRun> TestMedocSandbox::startedSandbox(const QStringList &arguments)
{
    auto run = std::make_unique<SandboxRun>();
    if (!run->install()) {
        qWarning("%s", qPrintable(run->errorString()));
        return nullptr;
    }
    if (!run->start(arguments) || !run->waitForServer()) {
        qWarning("the stand-in did not answer: %s", qPrintable(run->errorString()));
        return nullptr;
    }
    return run;
}

void TestMedocSandbox::queryDocumentIsStored_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::newRow("one row") << Rows{{"11111111", "111111111111", "1234567890", "01.01.2016", "31.12.2016"}};
    QTest::newRow("three rows") << Rows{{"11111111", "", "", "", ""},
                                       {"22222222", "222222222222", "", "05.01.2016", ""},
                                       {"33333333", "", "300", "", "10.02.2016"}};
    QTest::newRow("an empty row in the middle") << Rows{{"11111111"}, {"", "", "", "", ""}, {"33333333"}};
    QTest::newRow("cyrillic text") << Rows{{"44444444", "", "№ 5 Ромашка"}};
}

void TestMedocSandbox::queryDocumentIsStored()
{
    QFETCH(Rows, rows);
    auto run = startedSandbox();
    QVERIFY(run);
    const QString exDocId = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    QCOMPARE(writeQueryDocument(rows, exDocId), exDocId);

    // Read back through automation while it runs.
    AutomationPtr app = Automation::create(progId);
    QVERIFY(app);
    QVERIFY(app->call(QStringLiteral("SELECTFIRM"), {firm, 0}).toBool());
    AutomationPtr list = app->callObject(QStringLiteral("documentsdataset"),
                                         {QStringLiteral("(EXDOCID = '%1')").arg(exDocId)});
    list->call(QStringLiteral("First"));
    QVERIFY(!list->call(QStringLiteral("eof")).toBool());
    const int code = list->getObject(QStringLiteral("Fields"))->callObject(QStringLiteral("Item"), {QStringLiteral("CODE")})
                         ->get(QStringLiteral("Value")).toInt();
    QVERIFY(code > 20);
    Rows expected;
    for (QStringList row : rows) {
        while (row.size() < 5)
            row << QString();
        expected << row;
    }
    QCOMPARE(readRows(app, code), expected);
    app.reset();
    list.reset();

    QVERIFY2(run->quit(), qPrintable(run->errorString()));
    // And in the database, after the stand-in let it go.
    const QString connection = QStringLiteral("check-stored");
    {
        QSqlDatabase db = run->openDatabase(connection);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        query.prepare(QStringLiteral("select code, CHARCODE, FORMCODE, IDPARENT, FIRM_EDRPOU from card where EXDOCID = ?"));
        query.addBindValue(exDocId);
        QVERIFY(query.exec());
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), code);
        QCOMPARE(query.value(1).toString(), QStringLiteral("P2000201"));
        QCOMPARE(query.value(2).toString(), QStringLiteral("7435"));
        QVERIFY(query.value(3).isNull());
        QCOMPARE(query.value(4).toString(), firm);
        QVERIFY(!query.next());
        QSqlQuery count(db);
        count.prepare(QStringLiteral("select count(distinct rowno) from docrow where cardcode = ?"));
        count.addBindValue(code);
        QVERIFY(count.exec() && count.next());
        QCOMPARE(count.value(0).toInt(), int(rows.size()));
    }
    SandboxRun::closeDatabase(connection);
}

void TestMedocSandbox::wrongLoginIsRefused_data()
{
    QTest::addColumn<QStringList>("login");
    QTest::newRow("wrong password") << QStringList{"-user", "Бухгалтер", "-pass", "pw 1-пароль"};
    QTest::newRow("unknown user") << QStringList{"-user", "Bukhhalter", "-pass", "pw 1-Пароль"};
    QTest::newRow("no password") << QStringList{"-user", "Бухгалтер"};
}

// A login that is not the seed's user is refused where a test sees it (the journal) and the
// stand-in serves no automation, as M.E.Doc stays at its login window.
void TestMedocSandbox::wrongLoginIsRefused()
{
    QFETCH(QStringList, login);
    SandboxRun run;
    QVERIFY2(run.install(), qPrintable(run.errorString()));
    QVERIFY2(run.start(login), qPrintable(run.errorString()));
    QJsonObject entry;
    QDeadlineTimer deadline(30000);
    while (entry.isEmpty() && !deadline.hasExpired()) {
        for (const QJsonObject &line : run.journal()) {
            if (line.value("event").toString() == QLatin1String("login"))
                entry = line;
        }
        if (entry.isEmpty())
            QTest::qWait(50);
    }
    QVERIFY2(!entry.isEmpty(), "the stand-in wrote no login entry within 30 s");
    QCOMPARE(entry.value("user").toString(), login.at(1));
    QCOMPARE(entry.value("accepted").toBool(), false);
    QVERIFY(!Automation::create(QStringLiteral("medoc.ZApplication")));
    QVERIFY2(run.quit(), qPrintable(run.errorString()));
}

void TestMedocSandbox::journalRecordsEveryCallInOrder()
{
    auto run = startedSandbox({QStringLiteral("-user"), QStringLiteral("Бухгалтер"), QStringLiteral("-pass"),
                               QStringLiteral("pw 1-Пароль"), QStringLiteral("-org"), firm});
    QVERIFY(run);
    writeQueryDocument({{"11111111", "", "", "", ""}, {"22222222", "", "", "", "31.12.2016"}},
                       QStringLiteral("00000000-0000-0000-0000-0000000000AB"));
    QVERIFY2(run->quit(), qPrintable(run->errorString()));

    const QList<QJsonObject> journal = run->journal();
    QVERIFY(journal.size() > 3);
    for (const QJsonObject &entry : journal)
        QVERIFY(!entry.isEmpty());
    QCOMPARE(journal.first().value("event").toString(), QStringLiteral("start"));
    QCOMPARE(journal.first().value("args").toArray().toVariantList(),
             (QVariantList{"--control-stdin", "-user", "Бухгалтер", "-pass", "pw 1-Пароль", "-org", firm}));
    QCOMPARE(journal.at(1).value("event").toString(), QStringLiteral("login"));
    QVERIFY(journal.at(1).value("accepted").toBool());
    QCOMPARE(journal.last().value("event").toString(), QStringLiteral("exit"));

    QStringList members;
    for (const QJsonObject &call : run->calls()) {
        // waitForServer()'s probes leave nothing but create/release entries.
        members << call.value("member").toString();
    }
    const QStringList expected{
        "selectfirm", "SeekOrg", "OpenOrCreateByExDocID", "DataSets",
        "Edit", "Fields", "Item", "Value", "Append",
        "Edit", "Fields", "Item", "Value", "Fields", "Item", "Value",
        "Post", "Save", "Close"};
    QCOMPARE(members, expected);

    const QList<QJsonObject> calls = run->calls();
    QCOMPARE(calls.at(0).value("object").toString(), QStringLiteral("ZApplication"));
    QCOMPARE(calls.at(0).value("args").toArray().toVariantList(), (QVariantList{firm, "0"}));
    QCOMPARE(calls.at(0).value("result").toBool(), true);
    QCOMPARE(calls.at(1).value("result").toInt(), 101);
    const QJsonArray open = calls.at(2).value("args").toArray();
    QCOMPARE(open.size(), 6);
    QCOMPARE(open.at(0).toString(), QStringLiteral("P2000201"));
    QCOMPARE(open.at(3).toObject().value("omitted").toBool(), true);
    QCOMPARE(open.at(4).toObject().value("byref").toString(), QStringLiteral("00000000-0000-0000-0000-0000000000AB"));
    QCOMPARE(calls.at(2).value("result").toObject().value("object").toString(), QStringLiteral("Document"));
    QCOMPARE(calls.at(6).value("args").toArray().at(0).toString(), QStringLiteral("TAB1_A1"));
    QCOMPARE(calls.at(7).value("kind").toString(), QStringLiteral("set"));
    QCOMPARE(calls.at(7).value("object").toString(), QStringLiteral("Field"));
    QCOMPARE(calls.at(7).value("args").toArray().at(0).toString(), QStringLiteral("11111111"));
    QCOMPARE(calls.at(15).value("args").toArray().at(0).toString(), QStringLiteral("31.12.2016"));
    QCOMPARE(calls.at(17).value("args").toArray().toVariantList(), QVariantList{1});
}

// Every kind of value a call can carry reads back from the journal as it was sent.
void TestMedocSandbox::journalKeepsValuesAsSent()
{
    auto run = startedSandbox();
    QVERIFY(run);
    const QString tricky = QStringLiteral("\"ТОВ \\ «Ромашка»\"\r\n\t№ 5") + QChar(0x01) + QChar(0x1F);
    const QVariantList sent{tricky, QString(), -7, qint64(1) << 40, 2.5, true, QVariant(),
                            QDate(2016, 10, 31), QVariantList{QStringLiteral("a"), 1}};
    {
        AutomationPtr app = Automation::create(progId);
        QVERIFY(app);
        for (const QVariant &value : sent) {
            try {
                app->call(QStringLiteral("selectfirm"), {value, QStringLiteral("0")});
            } catch (const TamblinError &) {
                // Refused as no firm code: the call is journaled all the same.
            }
        }
    }
    QVERIFY2(run->quit(), qPrintable(run->errorString()));
    for (const QJsonObject &entry : run->journal())
        QVERIFY(!entry.isEmpty());
    const QList<QJsonObject> calls = run->calls();
    QCOMPARE(calls.size(), sent.size());
    const QJsonArray expected{tricky, QString(), -7, qint64(1) << 40, 2.5, true, QJsonValue::Null,
                              QStringLiteral("2016-10-31"), QJsonArray{QStringLiteral("a"), 1}};
    for (int i = 0; i < calls.size(); ++i) {
        const QJsonArray args = calls.at(i).value("args").toArray();
        QCOMPARE(args.size(), 2);
        QCOMPARE(args.at(0), expected.at(i));
        QCOMPARE(args.at(1).toString(), QStringLiteral("0"));
        QVERIFY(calls.at(i).value("result") == QJsonValue(false) || !calls.at(i).value("error").toString().isEmpty());
    }
}

void TestMedocSandbox::selectfirmKnowsOnlyItsFirms_data()
{
    QTest::addColumn<QVariant>("edrpou");
    QTest::addColumn<QVariant>("dept");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("orgId");
    QTest::newRow("known, branch 0") << QVariant("12345678") << QVariant("0") << true << 101;
    QTest::newRow("known, empty branch") << QVariant("12345678") << QVariant("") << true << 101;
    QTest::newRow("known, branch as number") << QVariant("87654321") << QVariant(1) << true << 102;
    QTest::newRow("known firm, other branch") << QVariant("87654321") << QVariant("0") << false << 0;
    QTest::newRow("unknown firm") << QVariant("99999999") << QVariant("0") << false << 0;
    QTest::newRow("empty code") << QVariant("") << QVariant("0") << false << 0;
}

void TestMedocSandbox::selectfirmKnowsOnlyItsFirms()
{
    QFETCH(QVariant, edrpou);
    QFETCH(QVariant, dept);
    QFETCH(bool, known);
    QFETCH(int, orgId);
    static std::unique_ptr<SandboxRun> run;  // one stand-in for all rows
    if (!run)
        run = startedSandbox();
    QVERIFY(run);
    AutomationPtr app = Automation::create(progId);
    QVERIFY(app);
    QCOMPARE(app->call(QStringLiteral("selectfirm"), {edrpou, dept}).toBool(), known);
    QCOMPARE(app->call(QStringLiteral("SeekOrg"), {edrpou, dept}).toInt(), orgId);
    // Without a selected firm no document can be made.
    if (!known) {
        const QString error = expectError([&] {
            app->call(QStringLiteral("OpenOrCreateByExDocID"),
                      {QStringLiteral("P2000201"), 0, QDateTime::currentDateTime(), Automation::omitted(),
                       Automation::byRef(AutomationRef()), 1});
        });
        QVERIFY2(error.contains(QStringLiteral("no firm is selected")), qPrintable(error));
    }
    if (QTest::currentDataTag() == QLatin1String("empty code")) {
        QVERIFY2(run->quit(), qPrintable(run->errorString()));
        run.reset();
    }
}

void TestMedocSandbox::badCallsAreRefused_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown member") << "unknown" << "ZApplication.DeleteEverything: Unknown name.";
    QTest::newRow("too few arguments") << "fewargs" << "Invalid number of parameters";
    QTest::newRow("branch that is no number") << "badbranch" << "Type mismatch";
    QTest::newRow("field write before Edit") << "writebeforeedit" << "Dataset not in edit or insert mode";
    QTest::newRow("Post without Edit") << "post" << "Dataset not in edit or insert mode";
    QTest::newRow("unknown field") << "unknownfield" << "Field 'TAB9_X' not found.";
    QTest::newRow("unknown form") << "unknownform" << "unknown form";
    QTest::newRow("exchange id that is no GUID") << "badguid" << "is not an exchange id";
    QTest::newRow("no such table") << "table2" << "has no table 2";
    QTest::newRow("document after Close") << "closed" << "the document is closed";
    QTest::newRow("missing document") << "missingdoc" << "document 999 not found";
    QTest::newRow("filter it cannot read") << "badfilter" << "cannot read the filter";
    QTest::newRow("filter with SQL in it") << "sqlfilter" << "cannot read the filter";
    QTest::newRow("write into the document list") << "listwrite" << "read-only dataset";
    QTest::newRow("register type 10102") << "type10102" << "there is no document type 10102";
    QTest::newRow("register direction 3") << "direction" << "direction must be 1 or 2";
}

void TestMedocSandbox::badCallsAreRefused()
{
    QFETCH(QString, scenario);
    QFETCH(QString, message);
    static std::unique_ptr<SandboxRun> run;
    if (!run)
        run = startedSandbox();
    QVERIFY(run);
    AutomationPtr app = Automation::create(progId);
    QVERIFY(app);
    QVERIFY(app->call(QStringLiteral("selectfirm"), {firm, 0}).toBool());
    auto newDocument = [&](const QString &form = QStringLiteral("P2000201"), const QString &id = QString()) {
        return app->callObject(QStringLiteral("OpenOrCreateByExDocID"),
                               {form, 0, QDateTime::currentDateTime(), Automation::omitted(),
                                Automation::byRef(AutomationRef(id)), 1});
    };
    const QString error = expectError([&] {
        if (scenario == "unknown")
            app->call(QStringLiteral("DeleteEverything"));
        else if (scenario == "fewargs")
            app->call(QStringLiteral("selectfirm"), {firm});
        else if (scenario == "badbranch")
            app->call(QStringLiteral("selectfirm"), {firm, QStringLiteral("first")});
        else if (scenario == "writebeforeedit")
            newDocument()->callObject(QStringLiteral("DataSets"), {1})->getObject(QStringLiteral("Fields"))
                ->callObject(QStringLiteral("Item"), {QStringLiteral("TAB1_A1")})->set(QStringLiteral("Value"), "1");
        else if (scenario == "post")
            newDocument()->callObject(QStringLiteral("DataSets"), {1})->call(QStringLiteral("Post"));
        else if (scenario == "unknownfield")
            newDocument()->callObject(QStringLiteral("DataSets"), {1})->getObject(QStringLiteral("Fields"))
                ->callObject(QStringLiteral("Item"), {QStringLiteral("TAB9_X")});
        else if (scenario == "unknownform")
            newDocument(QStringLiteral("J9999999"));
        else if (scenario == "badguid")
            newDocument(QStringLiteral("P2000201"), QStringLiteral("x' or '1'='1"));
        else if (scenario == "table2")
            newDocument()->call(QStringLiteral("DataSets"), {2});
        else if (scenario == "closed") {
            AutomationPtr doc = newDocument();
            AutomationPtr table = doc->callObject(QStringLiteral("DataSets"), {1});
            doc->call(QStringLiteral("Close"));
            table->call(QStringLiteral("Edit"));
        } else if (scenario == "missingdoc")
            app->call(QStringLiteral("opendocumentbycode"), {999, 0});
        else if (scenario == "badfilter")
            app->call(QStringLiteral("documentsdataset"), {QStringLiteral("(PerDate >= '32.13.2016')")});
        else if (scenario == "sqlfilter")
            app->call(QStringLiteral("documentsdataset"), {QStringLiteral("1=1; delete from card")});
        else if (scenario == "listwrite")
            app->callObject(QStringLiteral("documentsdataset"), {QString()})->call(QStringLiteral("Append"));
        else if (scenario == "type10102")
            app->callObject(QStringLiteral("GetPrimaryDocs"))->call(QStringLiteral("GetPrimaryReestr"),
                                                                     {10102, 1, QDate(2016, 1, 1), QDate(2016, 12, 31)});
        else if (scenario == "direction")
            app->callObject(QStringLiteral("GetPrimaryDocs"))->call(QStringLiteral("GetPrimaryReestr"),
                                                                     {10100, 3, QDate(2016, 1, 1), QDate(2016, 12, 31)});
    });
    QVERIFY2(error.contains(message), qPrintable(QStringLiteral("got: ") + error));

    // The stand-in is still there and still answers.
    QCOMPARE(run->process().state(), QProcess::Running);
    AutomationPtr again = Automation::create(progId);
    QVERIFY(again);
    QCOMPARE(again->call(QStringLiteral("SeekOrg"), {firm, 0}).toInt(), 101);
    if (QTest::currentDataTag() == QLatin1String("register direction 3")) {
        again.reset();
        app.reset();
        QVERIFY2(run->quit(), qPrintable(run->errorString()));
        // Refused calls are journaled with their error.
        int errors = 0;
        for (const QJsonObject &call : run->calls())
            errors += call.contains("error") ? 1 : 0;
        QVERIFY(errors >= 15);
        run.reset();
    }
}

void TestMedocSandbox::existingExchangeIdReopensTheDocument()
{
    auto run = startedSandbox();
    QVERIFY(run);
    AutomationPtr app = Automation::create(progId);
    QVERIFY(app->call(QStringLiteral("selectfirm"), {firm, 0}).toBool());
    AutomationRef ref(QStringLiteral("A0000000-0000-0000-0000-000000000010"));
    AutomationPtr doc = app->callObject(QStringLiteral("OpenOrCreateByExDocID"),
                                        {QStringLiteral("P2000201"), 0, QDateTime::currentDateTime(),
                                         Automation::omitted(), Automation::byRef(ref), 1});
    QCOMPARE(doc->get(QStringLiteral("Code")).toInt(), 10);
    QCOMPARE(doc->callObject(QStringLiteral("DataSets"), {1})->get(QStringLiteral("RecordCount")).toInt(), 4);

    // An empty exchange id gets a fresh one, written back through the reference.
    AutomationRef empty;
    app->callObject(QStringLiteral("OpenOrCreateByExDocID"),
                    {QStringLiteral("P2000201"), 0, QDateTime::currentDateTime(), Automation::omitted(),
                     Automation::byRef(empty), 1});
    QCOMPARE(empty.value().size(), 36);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                .match(empty.value()).hasMatch());
}

void TestMedocSandbox::documentListFollowsTheFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("March 2016")
        << "((PerDate >= '01.03.2016') and (PerDate <= '01.04.2016'))  and (CharCode = 'P2000201') " << QList<int>{10};
    QTest::newRow("April 2016")
        << "((PerDate >= '01.04.2016') and (PerDate <= '01.05.2016'))  and (CharCode = 'P2000201') " << QList<int>{11};
    QTest::newRow("December 2016, nothing")
        << "((PerDate >= '01.12.2016') and (PerDate <= '01.01.2017'))  and (CharCode = 'P2000201') " << QList<int>{};
    QTest::newRow("any form in March") << "(PerDate >= '01.03.2016') and (PerDate <= '01.04.2016')" << QList<int>{10, 20};
    QTest::newRow("no filter") << "" << QList<int>{10, 11, 20};
    QTest::newRow("or") << "(code = 11) or (code = 20)" << QList<int>{11, 20};
}

void TestMedocSandbox::documentListFollowsTheFilter()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, codes);
    static std::unique_ptr<SandboxRun> run;
    if (!run)
        run = startedSandbox();
    QVERIFY(run);
    AutomationPtr app = Automation::create(progId);
    QVERIFY(app->call(QStringLiteral("selectfirm"), {firm, 0}).toBool());
    AutomationPtr list = app->callObject(QStringLiteral("documentsdataset"), {filter});
    QList<int> found;
    list->call(QStringLiteral("first"));
    while (!list->get(QStringLiteral("eof")).toBool()) {
        AutomationPtr fields = list->getObject(QStringLiteral("Fields"));
        found << fields->callObject(QStringLiteral("Item"), {QStringLiteral("CODE")})->get(QStringLiteral("Value")).toInt();
        const QVariant parent = fields->callObject(QStringLiteral("Item"), {QStringLiteral("IDPARENT")})->get(QStringLiteral("Value"));
        QCOMPARE(Automation::toText(parent), QString());
        const QString created = Automation::toText(
            fields->callObject(QStringLiteral("Item"), {QStringLiteral("CRTDATE")})->get(QStringLiteral("Value")));
        QVERIFY2(QDate::fromString(created.left(10), QStringLiteral("dd.MM.yyyy")).isValid(), qPrintable(created));
        list->call(QStringLiteral("next"));
    }
    QCOMPARE(found, codes);
    if (QTest::currentDataTag() == QLatin1String("or")) {
        QVERIFY2(run->quit(), qPrintable(run->errorString()));
        run.reset();
    }
}

void TestMedocSandbox::registerLeadsToHeaderFields()
{
    auto run = startedSandbox();
    QVERIFY(run);
    AutomationPtr app = Automation::create(progId);
    QVERIFY(app->call(QStringLiteral("selectfirm"), {firm, 0}).toBool());
    AutomationPtr provider = app->callObject(QStringLiteral("GetPrimaryDocs"));
    AutomationPtr reg = provider->callObject(QStringLiteral("GetPrimaryReestr"),
                                             {10100, 1, QDate(2016, 3, 1), QDate(2016, 3, 31)});
    reg->call(QStringLiteral("First"));
    QVERIFY(!reg->get(QStringLiteral("EOF")).toBool());
    const QVariant card = reg->getObject(QStringLiteral("Fields"))->callObject(QStringLiteral("Item"), {QStringLiteral("CARDCODE")})
                              ->get(QStringLiteral("Value"));
    AutomationPtr doc = app->callObject(QStringLiteral("opendocumentbycode"), {card, 0});
    AutomationPtr header = doc->callObject(QStringLiteral("datasets"));
    auto field = [&](const char *name) {
        return Automation::toText(header->getObject(QStringLiteral("Fields"))
                                      ->callObject(QStringLiteral("Item"), {QString::fromLatin1(name)})->get(QStringLiteral("Value")));
    };
    QCOMPARE(field("EDR_POK"), QStringLiteral("44444444"));
    // Names and "NUM" come in the ANSI code page, a byte per character.
    QCOMPARE(field("N3"), QString::fromLatin1(CodePage::fromUnicode(QStringLiteral("ТОВ \"Покупець\""))));
    QCOMPARE(field("N11"), QStringLiteral("10.03.2016"));
    QCOMPARE(field("N2_11"), QStringLiteral("17"));
    doc->call(QStringLiteral("Close"));
    reg->call(QStringLiteral("Next"));
    QVERIFY(reg->get(QStringLiteral("EOF")).toBool());

    // Other direction, other period: nothing.
    AutomationPtr none = provider->callObject(QStringLiteral("GetPrimaryReestr"),
                                              {10100, 2, QStringLiteral("01.03.2016"), QStringLiteral("31.03.2016")});
    none->call(QStringLiteral("First"));
    QVERIFY(none->get(QStringLiteral("EOF")).toBool());
}

void TestMedocSandbox::taxServiceAnswersPartOfTheQuery()
{
    auto run = startedSandbox({QStringLiteral("--answer-query"), QStringLiteral("10")});
    QVERIFY(run);
    AutomationPtr app = Automation::create(progId);
    QVERIFY(app->call(QStringLiteral("selectfirm"), {firm, 0}).toBool());
    AutomationPtr list = app->callObject(QStringLiteral("documentsdataset"), {QStringLiteral("IDPARENT = 10")});
    list->call(QStringLiteral("First"));
    QVERIFY(!list->get(QStringLiteral("EOF")).toBool());
    const int answer = list->getObject(QStringLiteral("Fields"))->callObject(QStringLiteral("Item"), {QStringLiteral("CODE")})
                           ->get(QStringLiteral("Value")).toInt();
    const Rows rows = readRows(app, answer);
    // The query holds 11111111, 22222222, 33333333 and 11111111 again: the answer covers the
    // first and the third counterparty.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).at(0), QStringLiteral("11111111"));
    QCOMPARE(rows.at(1).at(0), QStringLiteral("33333333"));
    for (const QStringList &row : rows) {
        QCOMPARE(row.at(1).size(), 12);
        QVERIFY(!row.at(2).isEmpty());
    }
    app.reset();
    list.reset();
    QVERIFY2(run->quit(), qPrintable(run->errorString()));
    bool journaled = false;
    for (const QJsonObject &entry : run->journal()) {
        if (entry.value("event").toString() == "answer")
            journaled = entry.value("query").toInt() == 10 && entry.value("answer").toInt() == answer;
    }
    QVERIFY(journaled);
}

void TestMedocSandbox::startDelayKeepsTheServerSilent()
{
    SandboxRun run;
    QVERIFY2(run.install(), qPrintable(run.errorString()));
    QVERIFY2(run.start({QStringLiteral("--start-delay"), QStringLiteral("5000")}), qPrintable(run.errorString()));
    // The window is up and the database open well before the server answers.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(run.folder() + "/journal.jsonl"), 30000);
    QVERIFY(Automation::create(progId) == nullptr);
    QVERIFY2(run.waitForServer(), qPrintable(run.errorString()));
    QVERIFY(Automation::create(progId) != nullptr);
    QVERIFY2(run.quit(), qPrintable(run.errorString()));
}

void TestMedocSandbox::crashInTheMiddleOfACall()
{
    auto run = startedSandbox({QStringLiteral("--crash-on"), QStringLiteral("Save")});
    QVERIFY(run);
    const QString error = expectError([] {
        writeQueryDocument({{"11111111"}}, QStringLiteral("00000000-0000-0000-0000-0000000000CD"));
    });
    QVERIFY2(error.contains(QStringLiteral("closed the connection during the call of Save")), qPrintable(error));
    QVERIFY2(run->process().waitForFinished(30000), "the crashing stand-in did not end within 30 s");
    QCOMPARE(run->process().exitStatus(), QProcess::CrashExit);
    QVERIFY(Automation::create(progId) == nullptr);
}

void TestMedocSandbox::silentServerTimesOut()
{
    auto run = startedSandbox({QStringLiteral("--hang-on"), QStringLiteral("Post")});
    QVERIFY(run);
    Automation::setCallTimeout(2000);
    const QString error = expectError([] {
        writeQueryDocument({{"11111111"}}, QStringLiteral("00000000-0000-0000-0000-0000000000EF"));
    });
    QVERIFY2(error.contains(QStringLiteral("did not answer the call of Post")), qPrintable(error));
    // A hung M.E.Doc takes neither a close request nor SIGTERM: the user ends it for good.
    run->kill();
}

void TestMedocSandbox::releasedObjectsAreJournaled()
{
    auto run = startedSandbox();
    QVERIFY(run);
    {
        AutomationPtr app = Automation::create(progId);
        QVERIFY(app->call(QStringLiteral("selectfirm"), {firm, 0}).toBool());
        AutomationPtr doc = app->callObject(QStringLiteral("opendocumentbycode"), {10, 0});
        AutomationPtr table = doc->callObject(QStringLiteral("DataSets"), {1});
        table->getObject(QStringLiteral("Fields"))->callObject(QStringLiteral("Item"), {QStringLiteral("TAB1_A1")});
        // Both temporaries are gone here; the next call is answered after their release.
        QCOMPARE(table->get(QStringLiteral("RecordCount")).toInt(), 4);
    }
    QVERIFY2(run->quit(), qPrintable(run->errorString()));
    QStringList released;
    for (const QJsonObject &entry : run->journal()) {
        if (entry.value("event").toString() == "release")
            released << entry.value("object").toString();
    }
    for (const char *type : {"Fields", "Field", "DataSet", "Document", "ZApplication"})
        QVERIFY2(released.contains(QLatin1String(type)), qPrintable(released.join(',')));
    // The temporaries went first, while the cursor was still in use.
    QVERIFY(released.indexOf("Field") < released.lastIndexOf("DataSet"));
}

void TestMedocSandbox::terminationEndsCleanly()
{
    auto run = startedSandbox();
    QVERIFY(run);
    run->process().terminate();
    QVERIFY2(run->process().waitForFinished(30000), "the stand-in did not end within 30 s of SIGTERM");
    QCOMPARE(run->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run->process().exitCode(), 0);
    QCOMPARE(run->journal().last().value("event").toString(), QStringLiteral("exit"));
    const QString connection = QStringLiteral("after-term");
    {
        QSqlDatabase db = run->openDatabase(connection);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    }
    SandboxRun::closeDatabase(connection);
}

void TestMedocSandbox::databaseIsLockedWhileRunning()
{
    auto run = startedSandbox();
    QVERIFY(run);
    const QString connection = QStringLiteral("check-lock");
    {
        QSqlDatabase db = run->openDatabase(connection);
        QVERIFY(!db.isOpen());
        QVERIFY2(db.lastError().text().contains(QStringLiteral("lock"), Qt::CaseInsensitive),
                 qPrintable(db.lastError().text()));
    }
    SandboxRun::closeDatabase(connection);
    QVERIFY2(run->quit(), qPrintable(run->errorString()));
    {
        QSqlDatabase db = run->openDatabase(connection);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("select count(*) from firm")) && query.next());
        QCOMPARE(query.value(0).toInt(), 2);
    }
    SandboxRun::closeDatabase(connection);
}

void TestMedocSandbox::badCommandLineIsRefused()
{
    SandboxRun run;
    QVERIFY2(run.install(), qPrintable(run.errorString()));
    QVERIFY2(run.start({QStringLiteral("--start-delay"), QStringLiteral("soon")}), qPrintable(run.errorString()));
    QVERIFY2(run.process().waitForFinished(30000), "the refused stand-in did not end within 30 s");
    QCOMPARE(run.process().exitCode(), 2);
    // A seed that fails leaves no half-made database behind.
    SandboxRun broken;
    QTemporaryFile seed;
    QVERIFY(seed.open());
    seed.write("insert into no_such_table values (1);\n");
    seed.close();
    QVERIFY(!broken.install(seed.fileName()));
    QVERIFY(!QFile::exists(broken.databasePath()));
}

QTEST_MAIN(TestMedocSandbox)
#include "tst_medocsandbox.moc"
