#include "platform/automation/Automation.h"
#include "platform/automation/AutomationChannel.h"
#include "platform/automation/AutomationDispatchObject.h"
#include "platform/automation/AutomationProtocol.h"
#include "sandbox/automation/AutomationServer.h"
#include "platform/base/Secrets.h"
#include "platform/base/TamblinError.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "support/EnvGuard.h"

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
    int refusedCount()
    {
        int n = -1;
        if (m_server)
            QMetaObject::invokeMethod(m_server, [&] { n = m_server->refusedCount(); }, Qt::BlockingQueuedConnection);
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

// A server that answers every request frame with the same crafted bytes, in its own thread.
class HostileServer
{
public:
    explicit HostileServer(const QByteArray &reply)
    {
        m_server = new QLocalServer;
        m_server->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(m_server, [this, reply] {
            const QString path = AutomationChannel::socketPath(progId);
            QLocalServer::removeServer(path);
            m_listening = m_server->listen(path);
            QObject::connect(m_server, &QLocalServer::newConnection, m_server, [this, reply] {
                QLocalSocket *socket = m_server->nextPendingConnection();
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, reply] {
                    socket->readAll();
                    socket->write(reply);
                    socket->flush();
                });
            });
        }, Qt::BlockingQueuedConnection);
    }
    ~HostileServer()
    {
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool listening() const { return m_listening; }

private:
    QThread m_thread;
    QLocalServer *m_server = nullptr;
    bool m_listening = false;
};

QByteArray payloadOf(const std::function<void(QDataStream &)> &write)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(AutomationProtocol::streamVersion);
    write(out);
    return payload;
}

// A Call of Echo on the root object whose argument bytes follow as written.
QByteArray echoRequest(quint32 argumentCount, const std::function<void(QDataStream &)> &arguments)
{
    return payloadOf([&](QDataStream &out) {
        out << quint8(AutomationProtocol::Op::Call) << quint32(7) << quint64(1) << QStringLiteral("Echo")
            << argumentCount;
        arguments(out);
    });
}

// Tag and count of a list.
void openList(QDataStream &out, quint32 n)
{
    out << quint8(AutomationProtocol::Tag::List) << n;
}

void nestLists(QDataStream &out, int depth)
{
    for (int i = 0; i < depth; ++i)
        openList(out, 1);
    out << quint8(AutomationProtocol::Tag::Null);
}

// What Qt writes for a QVariantList inside a QVariantList, `depth` times, without Qt's own
// recursion: type id, null flag, one item.
QByteArray deepVariantBytes(int depth)
{
    QByteArray level = payloadOf([](QDataStream &out) {
        out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
    });
    return level.repeated(depth) + payloadOf([](QDataStream &out) { out << QVariant(QStringLiteral("core")); });
}

void setEnv(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

QVariant nestedVariantList(int depth)
{
    QVariant v = QStringLiteral("core");
    for (int i = 0; i < depth; ++i)
        v = QVariantList{v};
    return v;
}

// Runs the foreign-peer helper as another user; its output is read when it ends.
struct ForeignPeer
{
    QProcess process;

    void start(const QStringList &arguments)
    {
        process.setProgram(QStringLiteral(TAMBLIN_FOREIGN_PEER));
        process.setArguments(QStringList{QStringLiteral("65534")} + arguments);
        process.start();
    }
    bool waitForLine(const QByteArray &line)
    {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (process.canReadLine())
                return process.readLine().trimmed() == line;
            process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        return false;
    }
    QByteArray result()
    {
        if (!process.waitForFinished(10000))
            return "foreign peer did not end within 10 s";
        return process.readAllStandardOutput().trimmed() + process.readAllStandardError().trimmed()
               + (process.exitStatus() == QProcess::NormalExit ? QByteArray() : QByteArray("(crashed)"));
    }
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
    void framesAreTakenWhole();
    void oversizeFrameIsRefused();
    void hostileRequestsAreRefused_data();
    void hostileRequestsAreRefused();
    void hostileFrameClosesOnlyThatClient_data();
    void hostileFrameClosesOnlyThatClient();
    void hostileRepliesFailTheCall_data();
    void hostileRepliesFailTheCall();
    void privateFolderIsChosen_data();
    void privateFolderIsChosen();
    void unfitFolderIsRefused_data();
    void unfitFolderIsRefused();
    void squatterReceivesNothing();
    void echoedPasswordsAreHidden();
    void foreignClientIsRefused();
    void toText_data();
    void toText();
    void toDateTime_data();
    void toDateTime();
};

void TestAutomation::initTestCase()
{
    // Sockets of this run in a private folder of its own.
    static QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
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
    QTest::newRow("null text") << QVariant(QString());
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

void TestAutomation::hostileRequestsAreRefused_data()
{
    using AutomationProtocol::Tag;
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("message");
    QTest::newRow("lists nested too deeply")
        << echoRequest(1, [](QDataStream &out) { nestLists(out, AutomationProtocol::maxDepth + 1); })
        << "nested too deeply";
    // Each list within the limit, both together beyond it.
    QTest::newRow("too many values") << echoRequest(2, [](QDataStream &out) {
        for (int list = 0; list < 2; ++list) {
            openList(out, AutomationProtocol::maxValues / 2 + 1);
            for (quint32 i = 0; i <= AutomationProtocol::maxValues / 2; ++i)
                out << quint8(Tag::Null);
        }
    }) << "too many values";
    QTest::newRow("list longer than the message") << echoRequest(1, [](QDataStream &out) {
        openList(out, 1000);
        out << quint8(Tag::Null);
    }) << "malformed";
    QTest::newRow("too many arguments") << echoRequest(AutomationProtocol::maxArguments + 1, [](QDataStream &out) {
        for (quint32 i = 0; i <= AutomationProtocol::maxArguments; ++i)
            out << quint8(Tag::Null);
    }) << "malformed";
    // Qt would build these containers itself, without any bound on their nesting.
    QTest::newRow("container as a plain value") << echoRequest(1, [](QDataStream &out) {
        out << quint8(Tag::Plain) << nestedVariantList(3);
    }) << "malformed";
    QTest::newRow("map as a plain value") << echoRequest(1, [](QDataStream &out) {
        out << quint8(Tag::Plain) << QVariant(QVariantMap{{QStringLiteral("k"), 1}});
    }) << "malformed";
    QTest::newRow("text longer than the message") << echoRequest(1, [](QDataStream &out) {
        out << quint8(Tag::ByRef) << quint32(0x7ffffffe);
    }) << "malformed";
    QTest::newRow("plain text longer than the message") << echoRequest(1, [](QDataStream &out) {
        out << quint8(Tag::Plain) << quint32(QMetaType::QString) << qint8(0) << quint32(0x7ffffffe);
    }) << "malformed";
    QTest::newRow("plain bytes longer than the message") << echoRequest(1, [](QDataStream &out) {
        out << quint8(Tag::Plain) << quint32(QMetaType::QByteArray) << qint8(0) << quint32(4096) << quint8(1);
    }) << "malformed";
    QTest::newRow("bytes after the request") << echoRequest(1, [](QDataStream &out) {
        out << quint8(Tag::Null) << quint8(Tag::Null);
    }) << "malformed";
    QTest::newRow("unknown tag") << echoRequest(1, [](QDataStream &out) { out << quint8(9); }) << "malformed";
}

void TestAutomation::hostileRequestsAreRefused()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, message);
    try {
        AutomationProtocol::decodeRequest(payload, [](quint64, const QString &) { return QVariant(); });
        QFAIL("decoded");
    } catch (const TamblinError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // The same shapes within the limits decode.
    const QByteArray fine = echoRequest(1, [](QDataStream &out) { nestLists(out, AutomationProtocol::maxDepth); });
    QCOMPARE(AutomationProtocol::decodeRequest(fine, {}).args.size(), 1);
}

void TestAutomation::hostileFrameClosesOnlyThatClient_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("garbage") << AutomationProtocol::frame(QByteArray("\x07garbage-that-is-no-request"));
    QByteArray oversized(4, '\0');
    qToBigEndian<quint32>(AutomationProtocol::maxFrameSize + 1, oversized.data());
    QTest::newRow("oversized frame") << oversized + QByteArray(1024, 'x');
    QTest::newRow("too deep frame")
        << AutomationProtocol::frame(echoRequest(1, [](QDataStream &out) { nestLists(out, 100000); }));
    QTest::newRow("deep container as a plain value")
        << AutomationProtocol::frame(echoRequest(1, [](QDataStream &out) {
               const QByteArray deep = deepVariantBytes(100000);
               out << quint8(AutomationProtocol::Tag::Plain);
               out.writeRawData(deep.constData(), int(deep.size()));
           }));
}

void TestAutomation::hostileFrameClosesOnlyThatClient()
{
    QFETCH(QByteArray, bytes);
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    QLocalSocket raw;
    raw.connectToServer(AutomationChannel::socketPath(progId));
    QVERIFY(raw.waitForConnected(2000));
    raw.write(bytes);
    QVERIFY(raw.waitForBytesWritten(2000));
    QTRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
    QTRY_COMPARE(server.connectionCount(), 1);
    QCOMPARE(calc->call(QStringLiteral("Add"), {1, 2}).toInt(), 3);
}

void TestAutomation::hostileRepliesFailTheCall_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QByteArray oversized(4, '\0');
    qToBigEndian<quint32>(AutomationProtocol::maxFrameSize + 1, oversized.data());
    QTest::newRow("oversized frame") << oversized << "too large";
    QTest::newRow("too deep reply") << AutomationProtocol::frame(payloadOf([](QDataStream &out) {
        out << quint8(0) << quint32(1) << QString();
        nestLists(out, 100000);
        out << quint32(0);
    })) << "nested too deeply";
    QTest::newRow("too many by-reference texts") << AutomationProtocol::frame(payloadOf([](QDataStream &out) {
        out << quint8(0) << quint32(1) << QString() << quint8(AutomationProtocol::Tag::Null)
            << quint32(AutomationProtocol::maxArguments + 1);
    })) << "malformed";
}

void TestAutomation::hostileRepliesFailTheCall()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    HostileServer server(reply);
    QVERIFY(server.listening());
    try {
        // The first request, Create, gets the crafted reply; create() takes that for no server.
        QVERIFY(Automation::create(progId) == nullptr);
    } catch (const TamblinError &e) {
        QFAIL(qPrintable(e.message()));
    }
    // The decoder itself names the limit.
    QByteArray buffer = reply;
    QByteArray payload;
    try {
        if (AutomationProtocol::takeFrame(buffer, payload))
            AutomationProtocol::decodeResponse(payload, {});
        QFAIL("accepted");
    } catch (const TamblinError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void TestAutomation::privateFolderIsChosen_data()
{
    QTest::addColumn<QString>("runtimeMode");  // "" = no XDG_RUNTIME_DIR
    QTest::addColumn<bool>("runtimeUsed");
    QTest::newRow("runtime folder of ours") << "0700" << true;
    QTest::newRow("runtime folder open to others") << "0755" << false;
    QTest::newRow("no runtime folder") << "" << false;
}

void TestAutomation::privateFolderIsChosen()
{
    QFETCH(QString, runtimeMode);
    QFETCH(bool, runtimeUsed);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString runtime = root.filePath(QStringLiteral("run"));
    const QString temp = root.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(temp));
    QVERIFY(QFile::setPermissions(runtime, runtimeMode == "0700"
                                               ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                     | QFile::ExeOther));
    EnvGuard xdg("XDG_RUNTIME_DIR");
    EnvGuard tmp("TMPDIR");
    setEnv("XDG_RUNTIME_DIR", runtimeMode.isEmpty() ? QByteArray() : QFile::encodeName(runtime));
    setEnv("TMPDIR", QFile::encodeName(temp));
    const QString own = temp + QStringLiteral("/tamblin-") + QString::number(geteuid());
    const QString folder = AutomationChannel::privateFolder();
    QCOMPARE(folder, runtimeUsed ? runtime : own);
    QCOMPARE(QFileInfo(own).exists(), !runtimeUsed);
    if (!runtimeUsed) {
        QCOMPARE(QFile::permissions(own) & 0x0077, QFileDevice::Permissions());
        // Made once, then found again.
        QCOMPARE(AutomationChannel::privateFolder(), own);
    }
    QCOMPARE(AutomationChannel::socketPath(progId), folder + u'/' + AutomationProtocol::socketName(progId));
}

void TestAutomation::unfitFolderIsRefused_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("reason");
    QTest::newRow("open to others") << "0777" << "other users may use it";
    QTest::newRow("readable by the group") << "0740" << "other users may use it";
    QTest::newRow("another owner") << "owner" << "belongs to another user";
    QTest::newRow("a link to our folder") << "link" << "not a folder";
    QTest::newRow("a file") << "file" << "not a folder";
}

void TestAutomation::unfitFolderIsRefused()
{
    QFETCH(QString, shape);
    QFETCH(QString, reason);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    EnvGuard xdg("XDG_RUNTIME_DIR");
    EnvGuard tmp("TMPDIR");
    setEnv("XDG_RUNTIME_DIR", QByteArray());
    setEnv("TMPDIR", QFile::encodeName(temp.path()));
    const QString own = temp.filePath(QStringLiteral("tamblin-") + QString::number(geteuid()));
    const QByteArray ownName = QFile::encodeName(own);
    if (shape == "file") {
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (shape == "link") {
        const QString target = temp.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkdir(target));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(target, own));
    } else {
        QVERIFY(QDir().mkdir(own));
        if (shape == "owner") {
            if (geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            QVERIFY(::chmod(ownName.constData(), 0700) == 0);
            QVERIFY(::chown(ownName.constData(), 65534, 65534) == 0);
        } else {
            QVERIFY(::chmod(ownName.constData(), mode_t(shape.toUInt(nullptr, 8))) == 0);
        }
    }

    try {
        AutomationChannel::privateFolder();
        QFAIL("folder accepted");
    } catch (const TamblinError &e) {
        QVERIFY2(e.message().contains(reason) && e.message().contains(own), qPrintable(e.message()));
    }
    // Neither end uses it: the server does not listen, the client says why.
    AutomationServer server(progId, [] { return std::make_shared<Calculator>(); });
    QVERIFY(!server.listen());
    QVERIFY2(server.errorString().contains(reason), qPrintable(server.errorString()));
    QVERIFY_THROWS_EXCEPTION(TamblinError, Automation::create(progId));
    QVERIFY(!QFileInfo::exists(own + u'/' + AutomationProtocol::socketName(progId)));
}

void TestAutomation::squatterReceivesNothing()
{
    if (geteuid() != 0)
        QSKIP("a process of another user needs root to start");
    // The squatter binds where it may write; root then puts its socket under our name, as if
    // our folder had been open to it.
    QTemporaryDir open;
    QVERIFY(open.isValid());
    QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0777) == 0);
    const QString squat = open.filePath(QStringLiteral("s"));
    const QString ours = AutomationChannel::socketPath(progId);

    {
        ForeignPeer squatter;
        squatter.start({QStringLiteral("listen"), squat});
        QVERIFY2(squatter.waitForLine("ready"), "the squatting server did not report ready within 5 s");
        QVERIFY(::rename(QFile::encodeName(squat).constData(), QFile::encodeName(ours).constData()) == 0);
        try {
            Automation::create(progId);
            QFAIL("the squatter was accepted");
        } catch (const TamblinError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("belongs to another user")), qPrintable(e.message()));
        }
        QCOMPARE(squatter.result(), QByteArray("received 0"));
    }
    {
        // Our server takes its name back from a squatter.
        ForeignPeer squatter;
        squatter.start({QStringLiteral("listen"), squat});
        QVERIFY2(squatter.waitForLine("ready"), "the squatting server did not report ready within 5 s");
        QVERIFY(::rename(QFile::encodeName(squat).constData(), QFile::encodeName(ours).constData()) == 0);
        ServerThread server;
        QVERIFY(server.listening());
        AutomationPtr calc = Automation::create(progId);
        QVERIFY(calc);
        QCOMPARE(calc->call(QStringLiteral("Add"), {1, 2}).toInt(), 3);
        QCOMPARE(squatter.result(), QByteArray("received 0"));
    }
}

void TestAutomation::foreignClientIsRefused()
{
    if (geteuid() != 0)
        QSKIP("a process of another user needs root to start");
    ServerThread server;
    QVERIFY(server.listening());
    // Root opens a way in that the private folder would never give.
    QTemporaryDir open;
    QVERIFY(open.isValid());
    QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0777) == 0);
    const QByteArray ours = QFile::encodeName(AutomationChannel::socketPath(progId));
    const QByteArray door = QFile::encodeName(open.filePath(QStringLiteral("door")));
    QVERIFY(::link(ours.constData(), door.constData()) == 0);
    QVERIFY(::chmod(door.constData(), 0777) == 0);

    AutomationProtocol::Request create;
    create.op = AutomationProtocol::Op::Create;
    create.id = 1;
    create.member = progId;
    ForeignPeer peer;
    peer.start({QStringLiteral("connect"), QString::fromLocal8Bit(door)});
    peer.process.write(AutomationProtocol::frame(AutomationProtocol::encodeRequest(create, {})));
    peer.process.closeWriteChannel();
    QCOMPARE(peer.result(), QByteArray("answered 0"));
    QCOMPARE(server.refusedCount(), 1);
    QCOMPARE(server.handleCount(), 0);
    // Our own clients are still served.
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    QCOMPARE(calc->call(QStringLiteral("Add"), {2, 2}).toInt(), 4);
}

void TestAutomation::echoedPasswordsAreHidden()
{
    const QString secret = QStringLiteral("Pa55-Ромашка");
    Secrets::remember(secret);
    ServerThread server;
    AutomationPtr calc = Automation::create(progId);
    QVERIFY(calc);
    QString seen;
    try {
        // The server names the unknown member in its error; here the member is the password.
        calc->call(secret, {});
    } catch (const TamblinError &e) {
        seen = e.message() + QString::fromStdString(e.what());
    }
    Secrets::forgetAll();
    QVERIFY2(seen.contains(QStringLiteral("Calculator.***: Unknown name.")), qPrintable(seen));
    QVERIFY2(!seen.contains(secret), qPrintable(seen));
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
