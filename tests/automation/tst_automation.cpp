#include "platform/Automation.h"
#include "platform/AutomationDispatchObject.h"
#include "platform/AutomationProtocol.h"
#include "platform/AutomationServer.h"
#include "platform/TamblinError.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QThread>
#include <QtTest>

namespace {

const QString progId = QStringLiteral("Tamblin.TestServer");

// A small server object with one member of each kind the backend must carry.
class Calculator : public AutomationDispatchObject
{
public:
    explicit Calculator(const QString &type = QStringLiteral("Calculator"))
        : AutomationDispatchObject(type)
    {
        addMethod(QStringLiteral("Add"), 2, 2, [](const QVariantList &a) {
            return QVariant(intArg(QStringLiteral("Add"), a, 0) + intArg(QStringLiteral("Add"), a, 1));
        });
        addMethod(QStringLiteral("Echo"), 1, 1, [](const QVariantList &a) { return a.first(); });
        addMethod(QStringLiteral("TypeOf"), 1, 1, [](const QVariantList &a) {
            const AutomationPtr o = Automation::toObject(a.first());
            return QVariant(o ? o->typeName() : QString::fromLatin1(a.first().metaType().name()));
        });
        addMethod(QStringLiteral("Child"), 0, 0, [](const QVariantList &) {
            return Automation::fromObject(std::make_shared<Calculator>(QStringLiteral("Child")));
        });
        addMethod(QStringLiteral("Fail"), 0, 0, [](const QVariantList &) -> QVariant {
            throw TamblinError(QStringLiteral("boom: the server refused"));
        });
        addMethod(QStringLiteral("Crash"), 0, 0, [](const QVariantList &) -> QVariant {
            throw std::runtime_error("plain exception");
        });
        addMethod(QStringLiteral("Sleep"), 1, 1, [](const QVariantList &a) {
            QThread::msleep(ulong(a.first().toInt()));
            return QVariant(true);
        });
        addMethod(QStringLiteral("Fill"), 2, 2, [](const QVariantList &a) {
            if (!Automation::isByRef(a.at(0)))
                throw TamblinError(QStringLiteral("Fill: the first argument must be by reference"));
            a.at(0).value<AutomationRef>().setValue(a.at(1).toString());
            return QVariant();
        });
        addMethod(QStringLiteral("IsOmitted"), 1, 1, [](const QVariantList &a) {
            return QVariant(Automation::isOmitted(a.first()));
        });
        addProperty(QStringLiteral("Name"), [this] { return QVariant(m_name); },
                    [this](const QVariant &v) { m_name = v.toString(); });
        addProperty(QStringLiteral("ReadOnly"), [] { return QVariant(42); });
    }

private:
    QString m_name = QStringLiteral("initial");
};

// An AutomationServer in its own thread, so that the test's synchronous client calls can be
// answered while the test thread waits.
class ServerThread
{
public:
    explicit ServerThread(const QString &id = progId)
    {
        m_server = new AutomationServer(id, [] { return std::make_shared<Calculator>(); });
        m_server->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(m_server, [this] { m_listening = m_server->listen(); }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread() { stop(); }

    bool listening() const { return m_listening; }
    int handleCount()
    {
        int n = -1;
        if (m_server)
            QMetaObject::invokeMethod(m_server, [&] { n = m_server->handleCount(); }, Qt::BlockingQueuedConnection);
        return n;
    }
    int connectionCount()
    {
        int n = -1;
        if (m_server)
            QMetaObject::invokeMethod(m_server, [&] { n = m_server->connectionCount(); }, Qt::BlockingQueuedConnection);
        return n;
    }
    void stop()
    {
        if (!m_server)
            return;
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_server = nullptr;
        m_thread.quit();
        m_thread.wait();
    }

private:
    QThread m_thread;
    AutomationServer *m_server = nullptr;
    bool m_listening = false;
};

}

class TestAutomation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void noServerGivesNull();
    void doubleIsReturned();
    void socketNameUsesScope();
    void membersMatchAnyCase_data();
    void membersMatchAnyCase();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void propertiesGetAndSet();
    void serverErrorsBecomeTamblinError_data();
    void serverErrorsBecomeTamblinError();
    void byRefTextIsWrittenBack();
    void omittedArgumentArrives();
    void objectsPassBackToTheirServer();
    void releasedObjectsLeaveTheServer();
    void disconnectDropsEveryHandle();
    void silentServerTimesOut();
    void serverGoneGivesTamblinError();
    void secondServerIsRefused();
    void garbageClosesOnlyThatClient();
    void framesAreTakenWhole();
    void oversizeFrameIsRefused();
    void toText_data();
    void toText();
    void toDateTime_data();
    void toDateTime();
};

void TestAutomation::initTestCase()
{
    // Our own socket names, so parallel test runs never meet.
    qputenv("TAMBLIN_AUTOMATION_SCOPE",
            QByteArray("tst-automation-") + QByteArray::number(QCoreApplication::applicationPid()));
}

void TestAutomation::cleanup()
{
    Automation::setCallTimeout(30000);
    Automation::unregisterDouble(progId);
}

void TestAutomation::noServerGivesNull()
{
    QVERIFY(Automation::create(QStringLiteral("Tamblin.Nobody")) == nullptr);
}

void TestAutomation::doubleIsReturned()
{
    auto fake = std::make_shared<Calculator>();
    Automation::registerDouble(progId, [fake] { return fake; });
    QCOMPARE(Automation::create(progId.toUpper()), AutomationPtr(fake));
    Automation::unregisterDouble(progId);
    QVERIFY(Automation::create(progId) == nullptr);
}

void TestAutomation::socketNameUsesScope()
{
    const QString name = AutomationProtocol::socketName(QStringLiteral("medoc.ZApplication"));
    QCOMPARE(name, QStringLiteral("tamblin-automation-medoc.ZApplication-tst-automation-%1")
                       .arg(QCoreApplication::applicationPid()));
    QVERIFY(!AutomationProtocol::socketName(QStringLiteral("a/b c")).contains(u'/'));
}

void TestAutomation::membersMatchAnyCase_data()
{
    QTest::addColumn<QString>("member");
    QTest::newRow("as declared") << "Add";
    QTest::newRow("lower") << "add";
    QTest::newRow("upper") << "ADD";
}

void TestAutomation::membersMatchAnyCase()
{
    QFETCH(QString, member);
    ServerThread server;
    QVERIFY(server.listening());
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    QCOMPARE(calc->typeName(), QStringLiteral("Calculator"));
    QCOMPARE(calc->call(member, {2, 3}).toInt(), 5);
    QCOMPARE(calc->call(member, {QStringLiteral("40"), 2}).toInt(), 42);
}

void TestAutomation::valuesRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("int") << QVariant(-7);
    QTest::newRow("long") << QVariant(qlonglong(1) << 40);
    QTest::newRow("double") << QVariant(2.5);
    QTest::newRow("bool") << QVariant(true);
    QTest::newRow("text") << QVariant(QStringLiteral("Запит по контрагентам"));
    QTest::newRow("empty text") << QVariant(QString(""));
    QTest::newRow("date") << QVariant(QDate(2016, 3, 15));
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2016, 12, 31), QTime(23, 59, 58)));
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\xff", 3));
    QTest::newRow("null") << QVariant();
    QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("two"), QVariant()});
}

void TestAutomation::valuesRoundTrip()
{
    QFETCH(QVariant, value);
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    const QVariant back = calc->call(QStringLiteral("Echo"), {value});
    QCOMPARE(back.metaType(), value.metaType());
    QCOMPARE(back, value);
}

void TestAutomation::propertiesGetAndSet()
{
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    QCOMPARE(calc->get(QStringLiteral("name")).toString(), QStringLiteral("initial"));
    calc->set(QStringLiteral("NAME"), QStringLiteral("Ромашка"));
    QCOMPARE(calc->get(QStringLiteral("Name")).toString(), QStringLiteral("Ромашка"));
    // A property may be called and a member without arguments may be read.
    QCOMPARE(calc->call(QStringLiteral("Name")).toString(), QStringLiteral("Ромашка"));
    QCOMPARE(Automation::toObject(calc->get(QStringLiteral("Child")))->typeName(), QStringLiteral("Child"));
    QVERIFY_THROWS_EXCEPTION(TamblinError, calc->set(QStringLiteral("ReadOnly"), 1));
    QCOMPARE(calc->get(QStringLiteral("ReadOnly")).toInt(), 42);
}

void TestAutomation::serverErrorsBecomeTamblinError_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("raised by the member") << "Fail" << QVariantList{} << "boom: the server refused";
    QTest::newRow("plain exception") << "Crash" << QVariantList{} << "plain exception";
    QTest::newRow("unknown member") << "Multiply" << QVariantList{1, 2} << "Calculator.Multiply: Unknown name.";
    QTest::newRow("too few arguments") << "Add" << QVariantList{1} << "Invalid number of parameters";
    QTest::newRow("too many arguments") << "Add" << QVariantList{1, 2, 3} << "Invalid number of parameters";
    QTest::newRow("text for a number") << "Add" << QVariantList{QStringLiteral("x"), 2} << "Type mismatch";
    QTest::newRow("omitted for a number") << "Add" << QVariantList{Automation::omitted(), 2} << "Type mismatch";
}

void TestAutomation::serverErrorsBecomeTamblinError()
{
    QFETCH(QString, member);
    QFETCH(QVariantList, args);
    QFETCH(QString, message);
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    try {
        calc->call(member, args);
        QFAIL("no error");
    } catch (const TamblinError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // The object still works after a refused call.
    QCOMPARE(calc->call(QStringLiteral("Add"), {1, 1}).toInt(), 2);
}

void TestAutomation::byRefTextIsWrittenBack()
{
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    AutomationRef ref(QStringLiteral("before"));
    calc->call(QStringLiteral("Fill"), {Automation::byRef(ref), QStringLiteral("after")});
    QCOMPARE(ref.value(), QStringLiteral("after"));
    // A plain text is not by reference: the server says so and nothing is written.
    QVERIFY_THROWS_EXCEPTION(TamblinError, calc->call(QStringLiteral("Fill"), {QStringLiteral("x"), QStringLiteral("y")}));
}

void TestAutomation::omittedArgumentArrives()
{
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    QCOMPARE(calc->call(QStringLiteral("IsOmitted"), {Automation::omitted()}).toBool(), true);
    QCOMPARE(calc->call(QStringLiteral("IsOmitted"), {QVariant()}).toBool(), false);
    QVERIFY(Automation::isOmitted(calc->call(QStringLiteral("Echo"), {Automation::omitted()})));
}

void TestAutomation::objectsPassBackToTheirServer()
{
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    AutomationPtr child = calc->callObject(QStringLiteral("Child"));
    QCOMPARE(child->typeName(), QStringLiteral("Child"));
    QCOMPARE(calc->call(QStringLiteral("TypeOf"), {Automation::fromObject(child)}).toString(), QStringLiteral("Child"));
    QCOMPARE(child->call(QStringLiteral("Add"), {20, 22}).toInt(), 42);
    // A local object cannot be handed to a server.
    QVERIFY_THROWS_EXCEPTION(TamblinError, calc->call(QStringLiteral("TypeOf"),
                                                      {Automation::fromObject(std::make_shared<Calculator>())}));
    QVERIFY_THROWS_EXCEPTION(TamblinError, calc->callObject(QStringLiteral("Add"), {1, 2}));
}

void TestAutomation::releasedObjectsLeaveTheServer()
{
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    QCOMPARE(server.handleCount(), 1);
    std::vector<AutomationPtr> children;
    for (int i = 0; i < 5; ++i)
        children.push_back(calc->callObject(QStringLiteral("Child")));
    QCOMPARE(server.handleCount(), 6);
    children.resize(2);
    QTRY_COMPARE(server.handleCount(), 3);
    children.clear();
    QTRY_COMPARE(server.handleCount(), 1);
    QCOMPARE(calc->call(QStringLiteral("Add"), {1, 2}).toInt(), 3);
}

void TestAutomation::disconnectDropsEveryHandle()
{
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    AutomationPtr child = calc->callObject(QStringLiteral("Child"));
    AutomationPtr other = Automation::create(progId);
    QVERIFY(other);
    QCOMPARE(server.connectionCount(), 2);
    QCOMPARE(server.handleCount(), 3);
    // The child alone keeps its connection open.
    calc.reset();
    QTRY_COMPARE(server.handleCount(), 2);
    QCOMPARE(child->call(QStringLiteral("Add"), {2, 2}).toInt(), 4);
    child.reset();
    QTRY_COMPARE(server.connectionCount(), 1);
    QCOMPARE(server.handleCount(), 1);
    other.reset();
    QTRY_COMPARE(server.connectionCount(), 0);
    QCOMPARE(server.handleCount(), 0);
}

void TestAutomation::silentServerTimesOut()
{
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    Automation::setCallTimeout(300);
    try {
        calc->call(QStringLiteral("Sleep"), {2000});
        QFAIL("no time-out");
    } catch (const TamblinError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("did not answer")), qPrintable(e.message()));
    }
    // The late answer must not be taken for the answer of a later call.
    QVERIFY_THROWS_EXCEPTION(TamblinError, calc->call(QStringLiteral("Add"), {1, 2}));
    Automation::setCallTimeout(30000);
    AutomationPtr fresh = Automation::create(progId);
    QVERIFY(fresh);
    QCOMPARE(fresh->call(QStringLiteral("Add"), {1, 2}).toInt(), 3);
}

void TestAutomation::serverGoneGivesTamblinError()
{
    auto server = std::make_unique<ServerThread>();
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    AutomationPtr child = calc->callObject(QStringLiteral("Child"));
    server.reset();
    QVERIFY_THROWS_EXCEPTION(TamblinError, calc->call(QStringLiteral("Add"), {1, 2}));
    QVERIFY_THROWS_EXCEPTION(TamblinError, child->get(QStringLiteral("Name")));
    child.reset();  // releasing over a dead connection is quiet
    QVERIFY(Automation::create(progId) == nullptr);
}

void TestAutomation::secondServerIsRefused()
{
    ServerThread first;
    QVERIFY(first.listening());
    AutomationServer second(progId, [] { return std::make_shared<Calculator>(); });
    QVERIFY(!second.listen());
    QVERIFY(second.errorString().contains(progId));
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    QCOMPARE(calc->call(QStringLiteral("Add"), {1, 2}).toInt(), 3);
}

void TestAutomation::garbageClosesOnlyThatClient()
{
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    QLocalSocket raw;
    raw.connectToServer(AutomationProtocol::socketName(progId));
    QVERIFY(raw.waitForConnected(2000));
    raw.write(AutomationProtocol::frame(QByteArray("\x07garbage-that-is-no-request")));
    QVERIFY(raw.waitForBytesWritten(2000));
    QTRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
    QTRY_COMPARE(server.connectionCount(), 1);
    QCOMPARE(calc->call(QStringLiteral("Add"), {1, 2}).toInt(), 3);
}

void TestAutomation::framesAreTakenWhole()
{
    const QByteArray one = AutomationProtocol::frame("first");
    const QByteArray two = AutomationProtocol::frame("second");
    QByteArray buffer = one.left(3);
    QByteArray payload;
    QVERIFY(!AutomationProtocol::takeFrame(buffer, payload));
    buffer += one.mid(3) + two.left(5);
    QVERIFY(AutomationProtocol::takeFrame(buffer, payload));
    QCOMPARE(payload, QByteArray("first"));
    QVERIFY(!AutomationProtocol::takeFrame(buffer, payload));
    buffer += two.mid(5);
    QVERIFY(AutomationProtocol::takeFrame(buffer, payload));
    QCOMPARE(payload, QByteArray("second"));
    QVERIFY(buffer.isEmpty());
}

void TestAutomation::oversizeFrameIsRefused()
{
    QByteArray buffer("\xff\xff\xff\xff", 4);
    QByteArray payload;
    QVERIFY_THROWS_EXCEPTION(TamblinError, AutomationProtocol::takeFrame(buffer, payload));
}

void TestAutomation::toText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("date") << QVariant(QDate(2016, 3, 5)) << "05.03.2016";
    QTest::newRow("midnight") << QVariant(QDateTime(QDate(2016, 3, 5), QTime(0, 0))) << "05.03.2016";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2016, 3, 5), QTime(9, 7, 1))) << "05.03.2016 09:07:01";
    QTest::newRow("true") << QVariant(true) << "True";
    QTest::newRow("int") << QVariant(7435) << "7435";
    QTest::newRow("double") << QVariant(0.5) << "0.5";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("omitted") << Automation::omitted() << "";
    QTest::newRow("by reference") << Automation::byRef(AutomationRef(QStringLiteral("ab"))) << "ab";
}

void TestAutomation::toText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(Automation::toText(value), text);
}

void TestAutomation::toDateTime_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("text date") << QVariant(QStringLiteral("15.02.2016")) << QDateTime(QDate(2016, 2, 15), QTime(0, 0));
    QTest::newRow("text date-time") << QVariant(QStringLiteral("15.02.2016 10:20:30"))
                                    << QDateTime(QDate(2016, 2, 15), QTime(10, 20, 30));
    QTest::newRow("short date") << QVariant(QStringLiteral("5.1.2016")) << QDateTime(QDate(2016, 1, 5), QTime(0, 0));
    QTest::newRow("date value") << QVariant(QDate(2016, 2, 29)) << QDateTime(QDate(2016, 2, 29), QTime(0, 0));
    QTest::newRow("not a date") << QVariant(QStringLiteral("31.02.2016")) << QDateTime();
    QTest::newRow("empty") << QVariant(QString()) << QDateTime();
}

void TestAutomation::toDateTime()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, expected);
    QCOMPARE(Automation::toDateTime(value), expected);
}

QTEST_GUILESS_MAIN(TestAutomation)
#include "tst_automation.moc"
