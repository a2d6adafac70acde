// The COM backend of Automation::create() against the system's own scripting objects and a
// server of our own registered in the test's prefix.
#include "TestComServer.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>
#include <oleauto.h>

namespace {

// Runs the call and returns the message of the TamblinError it must throw.
template <typename F>
QString errorOf(F &&call)
{
    try {
        call();
    } catch (const TamblinError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

}

class TestComAutomation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void unknownProgIdGivesNothing();
    void dictionary();
    void dictionaryErrorsCarryTheServersMessage();
    void fileSystemObjectWritesAndReadsUnicode();
    void fileSystemObjectDates();
    void omittedArgumentsReachTheServerAsOmitted();

    void valuesTravelBothWays_data();
    void valuesTravelBothWays();
    void omittedAndGiven();
    void arraysTravelBothWays_data();
    void arraysTravelBothWays();
    void scriptEngineReadsBlocksRowsFirst();
    void byReferenceText();
    void serverExceptionBecomesTamblinError();
    void objectsAsResultsAndArguments();
    void propertyPutAndGet();
    void unknownMemberNamesTheMember();

private:
    TestComServer m_server;
};

void TestComAutomation::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
}

void TestComAutomation::cleanupTestCase()
{
    m_server.stop();
}

void TestComAutomation::unknownProgIdGivesNothing()
{
    QVERIFY(!Automation::create(QStringLiteral("Tamblin.NoSuchServer.%1").arg(QCoreApplication::applicationPid())));
}

void TestComAutomation::dictionary()
{
    const AutomationPtr dict = Automation::create(QStringLiteral("Scripting.Dictionary"));
    QVERIFY2(dict, "Scripting.Dictionary was not created");
    dict->call(QStringLiteral("Add"), {QStringLiteral("ЄДРПОУ"), 12345678});
    dict->call(QStringLiteral("add"), {QStringLiteral("name"), QStringLiteral("Тамблін")});
    QCOMPARE(dict->get(QStringLiteral("Count")).toInt(), 2);
    QCOMPARE(dict->call(QStringLiteral("Item"), {QStringLiteral("ЄДРПОУ")}).toInt(), 12345678);
    QCOMPARE(Automation::toText(dict->call(QStringLiteral("Item"), {QStringLiteral("name")})), QStringLiteral("Тамблін"));
    QCOMPARE(dict->call(QStringLiteral("Exists"), {QStringLiteral("name")}).toBool(), true);
    QCOMPARE(dict->call(QStringLiteral("Exists"), {QStringLiteral("absent")}).toBool(), false);
    // Keys answers a one-dimensional array.
    const QVariantList keys = dict->call(QStringLiteral("Keys")).toList();
    QCOMPARE(keys, (QVariantList{QStringLiteral("ЄДРПОУ"), QStringLiteral("name")}));
}

void TestComAutomation::dictionaryErrorsCarryTheServersMessage()
{
    const AutomationPtr dict = Automation::create(QStringLiteral("Scripting.Dictionary"));
    QVERIFY(dict);
    dict->call(QStringLiteral("Add"), {QStringLiteral("k"), 1});
    // A second Add of the same key fails inside the server.
    const QString message = errorOf([&] { dict->call(QStringLiteral("Add"), {QStringLiteral("k"), 2}); });
    QVERIFY2(message != QLatin1String("<no error>"), "adding a key twice did not fail");
    QVERIFY2(!message.isEmpty(), "the error has no message");
}

void TestComAutomation::fileSystemObjectWritesAndReadsUnicode()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir::toNativeSeparators(dir.filePath(QStringLiteral("base_temp.txt")));
    const AutomationPtr fso = Automation::create(QStringLiteral("Scripting.FileSystemObject"));
    QVERIFY2(fso, "Scripting.FileSystemObject was not created");
    // CreateTextFile(name, overwrite, unicode) gives a TextStream object.
    const AutomationPtr stream = fso->callObject(QStringLiteral("CreateTextFile"), {path, true, true});
    stream->call(QStringLiteral("WriteLine"), {QStringLiteral("Запит по контрагентам")});
    stream->call(QStringLiteral("Close"));
    QCOMPARE(fso->call(QStringLiteral("FileExists"), {path}).toBool(), true);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith("\xff\xfe"), "a unicode text file starts with the UTF-16 mark");
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2),
             QStringLiteral("Запит по контрагентам\r\n"));
}

void TestComAutomation::fileSystemObjectDates()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dated.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const AutomationPtr fso = Automation::create(QStringLiteral("Scripting.FileSystemObject"));
    QVERIFY(fso);
    const AutomationPtr f = fso->callObject(QStringLiteral("GetFile"), {QDir::toNativeSeparators(path)});
    const QVariant modified = f->get(QStringLiteral("DateLastModified"));
    QCOMPARE(modified.metaType().id(), int(QMetaType::QDateTime));
    const qint64 apart = modified.toDateTime().secsTo(QDateTime::currentDateTime());
    QVERIFY2(qAbs(apart) < 120, qPrintable(QStringLiteral("modified %1 s from now").arg(apart)));
    QCOMPARE(f->get(QStringLiteral("Size")).toInt(), 1);
}

void TestComAutomation::omittedArgumentsReachTheServerAsOmitted()
{
    // OpenTextFile(name, [iomode], [create], [format]): the omitted create flag means false.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir::toNativeSeparators(dir.filePath(QStringLiteral("missing.txt")));
    const AutomationPtr fso = Automation::create(QStringLiteral("Scripting.FileSystemObject"));
    QVERIFY(fso);
    const QString message = errorOf([&] {
        fso->call(QStringLiteral("OpenTextFile"), {path, 1, Automation::omitted(), Automation::omitted()});
    });
    QVERIFY2(message != QLatin1String("<no error>"), "opening a missing file for reading did not fail");
    QVERIFY(!QFile::exists(path));
    // With create given, the same call makes the file.
    const AutomationPtr stream = fso->callObject(QStringLiteral("OpenTextFile"), {path, 2, true, Automation::omitted()});
    stream->call(QStringLiteral("Close"));
    QVERIFY(QFile::exists(path));
}

void TestComAutomation::valuesTravelBothWays_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("variantType");
    QTest::newRow("text") << QVariant(QStringLiteral("TAB1_A1 Київ")) << int(VT_BSTR);
    QTest::newRow("empty text") << QVariant(QString()) << int(VT_BSTR);
    QTest::newRow("integer") << QVariant(2000201) << int(VT_I4);
    QTest::newRow("negative") << QVariant(-7) << int(VT_I4);
    QTest::newRow("true") << QVariant(true) << int(VT_BOOL);
    QTest::newRow("false") << QVariant(false) << int(VT_BOOL);
    QTest::newRow("double") << QVariant(2.5) << int(VT_R8);
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 31), QTime(13, 45, 10))) << int(VT_DATE);
    QTest::newRow("date before 1900") << QVariant(QDateTime(QDate(1899, 12, 29), QTime(6, 0))) << int(VT_DATE);
}

void TestComAutomation::valuesTravelBothWays()
{
    QFETCH(QVariant, value);
    QFETCH(int, variantType);
    const AutomationPtr probe = Automation::create(TestComServer::progId);
    QVERIFY2(probe, "our test server was not created");
    QCOMPARE(probe->call(QStringLiteral("KindOf"), {value}).toInt(), variantType);
    const QVariant back = probe->call(QStringLiteral("Echo"), {value});
    if (value.metaType().id() == QMetaType::QString)
        QCOMPARE(back.toString(), value.toString());
    else
        QCOMPARE(back, value);
}

// Lists cross as arrays of variants: the server reports every element as it arrived (so a block
// of cells is seen to come as one two-dimensional array, rows first, and a list of lists as an
// array of arrays), and what it answers, plainly or by reference, reads back as lists.
void TestComAutomation::arraysTravelBothWays_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QVariant>("back");
    const QDate from(2016, 2, 1);
    const QDateTime at(QDate(2026, 11, 30), QTime(13, 45, 10));
    QTest::newRow("one dimension, mixed")
        << QVariant(QVariantList{QStringLiteral("Київ, \"Центр\""), 42, 1234.56, from, QVariant(), true})
        << QStringLiteral("[s:Київ, \"Центр\",i:42,d:1234.56,date:2016-02-01 00:00:00,empty,b:true]")
        << QVariant(QVariantList{QStringLiteral("Київ, \"Центр\""), 42, 1234.56, from.startOfDay(), QVariant(), true});
    QTest::newRow("texts") << QVariant(QStringList{QStringLiteral("ЄДРПОУ"), QString()})
                           << QStringLiteral("[s:ЄДРПОУ,s:]")
                           << QVariant(QVariantList{QStringLiteral("ЄДРПОУ"), QString()});
    QTest::newRow("empty list") << QVariant(QVariantList{}) << QStringLiteral("[]") << QVariant(QVariantList{});
    QTest::newRow("list of lists: an array of arrays")
        << QVariant(QVariantList{QVariantList{QStringLiteral("ІНН"), 1}, QVariantList{QVariant(), at}, QVariantList{}})
        << QStringLiteral("[[s:ІНН,i:1],[empty,date:2026-11-30 13:45:10],[]]")
        << QVariant(QVariantList{QVariantList{QStringLiteral("ІНН"), 1}, QVariantList{QVariant(), at}, QVariantList{}});
    QTest::newRow("block of cells: two dimensions, short rows filled")
        << Automation::grid({QVariantList{QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("Дата з")},
                             QVariantList{QStringLiteral("00123456"), 5000000000LL, QDate(2016, 12, 31)},
                             QVariantList{QStringLiteral("Київ")}})
        << QStringLiteral("3x3 from 1,1:(s:ЄДРПОУ,s:ІНН,s:Дата з)(s:00123456,d:5e+09,date:2016-12-31 00:00:00)"
                          "(s:Київ,empty,empty)")
        << QVariant(QVariantList{QVariantList{QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("Дата з")},
                                 QVariantList{QStringLiteral("00123456"), 5e9, QDate(2016, 12, 31).startOfDay()},
                                 QVariantList{QStringLiteral("Київ"), QVariant(), QVariant()}});
    QTest::newRow("block of one cell") << Automation::grid(QVariantList{QVariant(QVariantList{-7})}) << QStringLiteral("1x1 from 1,1:(i:-7)")
                                       << QVariant(QVariantList{QVariantList{-7}});
}

void TestComAutomation::arraysTravelBothWays()
{
    QFETCH(QVariant, value);
    QFETCH(QString, received);
    QFETCH(QVariant, back);
    const AutomationPtr probe = Automation::create(TestComServer::progId);
    QVERIFY(probe);
    QCOMPARE(probe->call(QStringLiteral("KindOf"), {value}).toInt(), int(VT_ARRAY | VT_VARIANT));
    QCOMPARE(Automation::toText(probe->call(QStringLiteral("Shape"), {value})), received);
    QCOMPARE(probe->call(QStringLiteral("Echo"), {value}), back);
    QCOMPARE(probe->call(QStringLiteral("ByRefEcho"), {value}), back);
    // What came back goes out again as the same arrays (a block read back is a list of rows).
    if (!Automation::isGrid(value))
        QCOMPARE(Automation::toText(probe->call(QStringLiteral("Shape"), {back})), received);
}

// Microsoft's script engine, whose arrays are what Excel's own clients pass: it reads a block of
// cells as a(row, column) counted from 1, and an array it makes, Dim a(1, 2), reads back as two
// rows of three.
void TestComAutomation::scriptEngineReadsBlocksRowsFirst()
{
    const AutomationPtr control = Automation::create(QStringLiteral("MSScriptControl.ScriptControl"));
    QVERIFY2(control, "the Script Control was not created");
    control->set(QStringLiteral("Language"), QStringLiteral("VBScript"));
    control->call(QStringLiteral("AddCode"),
                  {QStringLiteral("Function Cell(a, r, c)\r\n Cell = a(r, c)\r\nEnd Function\r\n"
                                  "Function Size(a, d)\r\n Size = UBound(a, d) - LBound(a, d) + 1\r\nEnd Function\r\n"
                                  "Function Made()\r\n Dim a(1, 2)\r\n a(0, 0) = \"Київ\"\r\n a(0, 2) = 3\r\n"
                                  " a(1, 1) = \"ІНН\"\r\n Made = a\r\nEnd Function\r\n")});
    const AutomationPtr code = control->getObject(QStringLiteral("CodeObject"));
    const QVariant block = Automation::grid({QVariantList{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("c1")},
                                            QVariantList{QStringLiteral("a2"), QStringLiteral("b2"), QStringLiteral("c2")}});
    QCOMPARE(code->call(QStringLiteral("Size"), {block, 1}).toInt(), 2);
    QCOMPARE(code->call(QStringLiteral("Size"), {block, 2}).toInt(), 3);
    QCOMPARE(Automation::toText(code->call(QStringLiteral("Cell"), {block, 1, 3})), QStringLiteral("c1"));
    QCOMPARE(Automation::toText(code->call(QStringLiteral("Cell"), {block, 2, 1})), QStringLiteral("a2"));
    QCOMPARE(code->call(QStringLiteral("Made")),
             QVariant(QVariantList{QVariantList{QStringLiteral("Київ"), QVariant(), 3},
                                   QVariantList{QVariant(), QStringLiteral("ІНН"), QVariant()}}));
}

void TestComAutomation::omittedAndGiven()
{
    const AutomationPtr probe = Automation::create(TestComServer::progId);
    QVERIFY(probe);
    QCOMPARE(probe->call(QStringLiteral("KindOf"), {Automation::omitted()}).toInt(), -1);
    QCOMPARE(probe->call(QStringLiteral("Given"), {1, Automation::omitted(), 3}).toInt(), 2);
    QCOMPARE(probe->call(QStringLiteral("Given"), {1, Automation::omitted()}).toInt(), 1);
    QCOMPARE(probe->call(QStringLiteral("Given"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}).toInt(), 3);
}

void TestComAutomation::byReferenceText()
{
    const AutomationPtr probe = Automation::create(TestComServer::progId);
    QVERIFY(probe);
    AutomationRef ref(QStringLiteral("before"));
    QCOMPARE(probe->call(QStringLiteral("KindOf"), {Automation::byRef(ref)}).toInt(), int(VT_BYREF | VT_BSTR));
    probe->call(QStringLiteral("Fill"), {Automation::byRef(ref), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")});
    QCOMPARE(ref.value(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    // A plain text where the server wants a reference: the type mismatch names the argument.
    const QString message = errorOf([&] {
        probe->call(QStringLiteral("Fill"), {QStringLiteral("plain"), QStringLiteral("x")});
    });
    QCOMPARE(message, QStringLiteral("Object.Fill: Type mismatch. (argument 1)"));
}

void TestComAutomation::serverExceptionBecomesTamblinError()
{
    const AutomationPtr probe = Automation::create(TestComServer::progId);
    QVERIFY(probe);
    QCOMPARE(errorOf([&] { probe->call(QStringLiteral("Fail"), {QStringLiteral("Документ не знайдено")}); }),
             QStringLiteral("Документ не знайдено"));
    QCOMPARE(errorOf([&] { probe->call(QStringLiteral("Echo"), {1, 2}); }),
             QStringLiteral("Object.Echo: Invalid number of parameters."));
}

void TestComAutomation::objectsAsResultsAndArguments()
{
    const AutomationPtr probe = Automation::create(TestComServer::progId);
    QVERIFY(probe);
    const AutomationPtr child = probe->callObject(QStringLiteral("Child"));
    QCOMPARE(Automation::toText(child->get(QStringLiteral("Name"))), QStringLiteral("child"));
    // An object handed back to the server arrives as an object and returns as the same one.
    QCOMPARE(probe->call(QStringLiteral("KindOf"), {Automation::fromObject(child)}).toInt(), int(VT_DISPATCH));
    const AutomationPtr echoed = Automation::toObject(probe->call(QStringLiteral("Echo"), {Automation::fromObject(child)}));
    QVERIFY(echoed);
    echoed->set(QStringLiteral("Name"), QStringLiteral("renamed"));
    QCOMPARE(Automation::toText(child->get(QStringLiteral("Name"))), QStringLiteral("renamed"));
}

void TestComAutomation::propertyPutAndGet()
{
    const AutomationPtr probe = Automation::create(TestComServer::progId);
    QVERIFY(probe);
    QCOMPARE(Automation::toText(probe->get(QStringLiteral("name"))), QStringLiteral("probe"));
    probe->set(QStringLiteral("Name"), 42);
    QCOMPARE(Automation::toText(probe->get(QStringLiteral("Name"))), QStringLiteral("42"));
}

void TestComAutomation::unknownMemberNamesTheMember()
{
    const AutomationPtr probe = Automation::create(TestComServer::progId);
    QVERIFY(probe);
    QCOMPARE(errorOf([&] { probe->call(QStringLiteral("NoSuchMember")); }),
             QStringLiteral("Object.NoSuchMember: Unknown name."));
    const AutomationPtr dict = Automation::create(QStringLiteral("Scripting.Dictionary"));
    QVERIFY(dict);
    const QString message = errorOf([&] { dict->call(QStringLiteral("NoSuchMember")); });
    QVERIFY2(message.endsWith(QLatin1String(".NoSuchMember: Unknown name.")), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestComAutomation)
#include "tst_comautomation.moc"
