// The LibreOffice path of the spreadsheet import and export on Windows, against a server of the
// test's own that plays LibreOffice's COM bridge ("com.sun.star.ServiceManager"): what reaches
// the bridge is what the bridge takes (property records made by its own Bridge_GetStruct and
// passed as arrays of objects, the data as an array of arrays, file URLs), and what the office
// would store comes back to the program.
#include "platform/automation/Automation.h"
#include "platform/automation/AutomationDispatchObject.h"
#include "platform/base/TamblinError.h"
#include "sandbox/automation/ComServer.h"
#include "support/TestFiles.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/TableExport.h"
#include "ui/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <windows.h>
#include <objbase.h>

namespace {

const QString bridgeProgId = QStringLiteral("com.sun.star.ServiceManager");

// What the bridge saw, one line per call that matters: "Type.member: detail".
struct Journal
{
    QStringList lines;
    void add(const QString &line) { lines.append(line); }
};

// A record of com.sun.star.beans.PropertyValue or of another struct: fields as set.
class Struct final : public AutomationDispatchObject
{
public:
    Struct(const QString &type, const QStringList &fields) : AutomationDispatchObject(type)
    {
        for (const QString &field : fields)
            addProperty(field, [this, field] { return values.value(field); },
                        [this, field](const QVariant &v) { values.insert(field, v); });
    }
    QHash<QString, QVariant> values;
};

// The properties of a call: every element must be a PropertyValue the bridge made.
QString properties(const QString &member, const QVariant &arg)
{
    if (arg.metaType().id() != QMetaType::QVariantList)
        throw TamblinError(QStringLiteral("%1: the properties are no array.").arg(member));
    QStringList out;
    for (const QVariant &item : arg.toList()) {
        const auto *p = dynamic_cast<Struct *>(Automation::toObject(item).get());
        if (!p || p->typeName() != QLatin1String("PropertyValue"))
            throw TamblinError(QStringLiteral("%1: a property is no PropertyValue of this bridge.").arg(member));
        out.append(Automation::toText(p->values.value(QStringLiteral("Name"))) + QLatin1Char('=')
                   + Automation::toText(p->values.value(QStringLiteral("Value"))));
    }
    return out.join(QLatin1Char(','));
}

QString localFile(const QString &member, const QVariant &url)
{
    const QUrl u(Automation::toText(url));
    if (!u.isLocalFile())
        throw TamblinError(QStringLiteral("%1: \"%2\" is no file URL.").arg(member, u.toString()));
    return u.toLocalFile();
}

struct Document
{
    QList<QStringList> cells;
    bool closed = false;
};

class CellRange final : public AutomationDispatchObject
{
public:
    CellRange(Journal *journal, std::shared_ptr<Document> doc, int left, int top, int right, int bottom)
        : AutomationDispatchObject(QStringLiteral("CellRange"))
    {
        addMethod(QStringLiteral("setDataArray"), 1, 1, [=](const QVariantList &args) {
            // A sequence of sequences, as wide and as high as the range.
            if (Automation::isGrid(args.at(0)) || args.at(0).metaType().id() != QMetaType::QVariantList)
                throw TamblinError(QStringLiteral("setDataArray: no sequence of sequences."));
            const QVariantList rows = args.at(0).toList();
            if (rows.size() != bottom - top + 1)
                throw TamblinError(QStringLiteral("setDataArray: %1 rows for %2.").arg(rows.size()).arg(bottom - top + 1));
            for (int r = 0; r < rows.size(); ++r) {
                if (rows.at(r).metaType().id() != QMetaType::QVariantList || rows.at(r).toList().size() != right - left + 1)
                    throw TamblinError(QStringLiteral("setDataArray: row %1 is no sequence of %2.").arg(r).arg(right - left + 1));
                QStringList texts;
                for (const QVariant &v : rows.at(r).toList())
                    texts.append(Automation::toText(v));
                while (doc->cells.size() <= top + r)
                    doc->cells.append(QStringList());
                QStringList &line = doc->cells[top + r];
                while (line.size() < left)
                    line.append(QString());
                line = line.mid(0, left) + texts;
            }
            journal->add(QStringLiteral("CellRange.setDataArray: %1 rows").arg(rows.size()));
            return QVariant();
        });
        for (const char *side : {"TopBorder", "BottomBorder", "LeftBorder", "RightBorder"}) {
            const QString name = QString::fromLatin1(side);
            addProperty(name, [] { return QVariant(); }, [=](const QVariant &v) {
                const auto *line = dynamic_cast<Struct *>(Automation::toObject(v).get());
                if (!line || line->typeName() != QLatin1String("BorderLine"))
                    throw TamblinError(QStringLiteral("%1: no BorderLine of this bridge.").arg(name));
                journal->add(QStringLiteral("CellRange.%1: %2").arg(name, Automation::toText(line->values.value(QStringLiteral("OuterLineWidth")))));
            });
        }
        addProperty(QStringLiteral("CharWeight"), [] { return QVariant(); },
                    [=](const QVariant &v) { journal->add(QStringLiteral("CellRange.CharWeight: %1").arg(Automation::toText(v))); });
        addMethod(QStringLiteral("getColumns"), 0, 0, [=](const QVariantList &) {
            auto columns = std::make_shared<Struct>(QStringLiteral("TableColumns"), QStringList{QStringLiteral("OptimalWidth")});
            return Automation::fromObject(columns);
        });
    }
};

class Sheet final : public AutomationDispatchObject
{
public:
    Sheet(Journal *journal, std::shared_ptr<Document> doc) : AutomationDispatchObject(QStringLiteral("Spreadsheet"))
    {
        addMethod(QStringLiteral("getCellRangeByPosition"), 4, 4, [=](const QVariantList &args) {
            const QString m = QStringLiteral("getCellRangeByPosition");
            return Automation::fromObject(std::make_shared<CellRange>(journal, doc, intArg(m, args, 0), intArg(m, args, 1),
                                                                      intArg(m, args, 2), intArg(m, args, 3)));
        });
        addMethod(QStringLiteral("createCursor"), 0, 0, [=](const QVariantList &) {
            auto cursor = std::make_shared<Struct>(QStringLiteral("SheetCellCursor"), QStringList{});
            int columns = 1;
            for (const QStringList &row : doc->cells)
                columns = qMax(columns, int(row.size()));
            const QString name = QStringLiteral("$Аркуш1.$%1$%2").arg(QChar(u'A' + columns - 1)).arg(qMax(1, int(doc->cells.size())));
            class Cursor final : public AutomationDispatchObject
            {
            public:
                explicit Cursor(const QString &name) : AutomationDispatchObject(QStringLiteral("SheetCellCursor"))
                {
                    addMethod(QStringLiteral("gotoEndOfUsedArea"), 1, 1, [](const QVariantList &) { return QVariant(); });
                    addProperty(QStringLiteral("AbsoluteName"), [name] { return QVariant(name); });
                }
            };
            return Automation::fromObject(std::make_shared<Cursor>(name));
        });
    }
};

class SpreadsheetDocument final : public AutomationDispatchObject
{
public:
    SpreadsheetDocument(Journal *journal, std::shared_ptr<Document> doc)
        : AutomationDispatchObject(QStringLiteral("SpreadsheetDocument"))
    {
        const auto sheet = std::make_shared<Sheet>(journal, doc);
        addMethod(QStringLiteral("getSheets"), 0, 0, [=](const QVariantList &) {
            class Sheets final : public AutomationDispatchObject
            {
            public:
                explicit Sheets(AutomationPtr sheet) : AutomationDispatchObject(QStringLiteral("Spreadsheets"))
                {
                    addMethod(QStringLiteral("getByIndex"), 1, 1, [sheet](const QVariantList &args) {
                        if (intArg(QStringLiteral("getByIndex"), args, 0) != 0)
                            throw TamblinError(QStringLiteral("getByIndex: IndexOutOfBoundsException"));
                        return Automation::fromObject(sheet);
                    });
                }
            };
            return Automation::fromObject(std::make_shared<Sheets>(sheet));
        });
        addMethod(QStringLiteral("getCurrentController"), 0, 0, [=](const QVariantList &) {
            class Controller final : public AutomationDispatchObject
            {
            public:
                Controller() : AutomationDispatchObject(QStringLiteral("Controller"))
                {
                    addMethod(QStringLiteral("setActiveSheet"), 1, 1, [](const QVariantList &args) {
                        if (!dynamic_cast<Sheet *>(Automation::toObject(args.at(0)).get()))
                            throw TamblinError(QStringLiteral("setActiveSheet: no sheet of this document."));
                        return QVariant();
                    });
                }
            };
            return Automation::fromObject(std::make_shared<Controller>());
        });
        addMethod(QStringLiteral("supportsService"), 1, 1, [](const QVariantList &args) {
            return QVariant(Automation::toText(args.at(0)) == QLatin1String("com.sun.star.sheet.SpreadsheetDocument"));
        });
        // The office's CSV for the text filter; for the others the filter's name and the rows,
        // so that the test sees which file the program kept.
        addMethod(QStringLiteral("storeToURL"), 2, 2, [=](const QVariantList &args) {
            const QString file = localFile(QStringLiteral("storeToURL"), args.at(0));
            const QString props = properties(QStringLiteral("storeToURL"), args.at(1));
            journal->add(QStringLiteral("Document.storeToURL: %1").arg(props));
            QString text = props.startsWith(QLatin1String("FilterName=Text - txt - csv")) ? QString() : props + QStringLiteral("\r\n");
            for (const QStringList &row : doc->cells) {
                QStringList quoted;
                for (const QString &cell : row)
                    quoted.append(QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
                text += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
            }
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
                throw TamblinError(QStringLiteral("storeToURL: IOException for %1").arg(file));
            return QVariant();
        });
        addMethod(QStringLiteral("close"), 1, 1, [=](const QVariantList &) {
            doc->closed = true;
            journal->add(QStringLiteral("Document.close"));
            return QVariant();
        });
    }
};

// Desktop.loadComponentFromURL: a new sheet, or a file the test wrote as rows of ";"-separated texts.
class Desktop final : public AutomationDispatchObject
{
public:
    explicit Desktop(Journal *journal) : AutomationDispatchObject(QStringLiteral("Desktop"))
    {
        addMethod(QStringLiteral("loadComponentFromURL"), 4, 4, [=](const QVariantList &args) {
            const QString member = QStringLiteral("loadComponentFromURL");
            const QString url = textArg(member, args, 0);
            if (textArg(member, args, 1) != QLatin1String("_blank") || intArg(member, args, 2) != 0)
                throw TamblinError(QStringLiteral("%1: not a new frame.").arg(member));
            const QString props = properties(member, args.at(3));
            auto doc = std::make_shared<Document>();
            if (url != QLatin1String("private:factory/scalc")) {
                QFile in(localFile(member, url));
                if (!in.open(QIODevice::ReadOnly))
                    return QVariant(); // the office answers a file it cannot load with nothing
                for (const QString &line : QString::fromUtf8(in.readAll()).split(QStringLiteral("\n"), Qt::SkipEmptyParts))
                    doc->cells.append(line.split(QLatin1Char(';')));
                journal->add(QStringLiteral("Desktop.loadComponentFromURL: %1 %2").arg(QUrl(url).fileName(), props));
            } else {
                journal->add(QStringLiteral("Desktop.loadComponentFromURL: new sheet %1").arg(props));
            }
            return Automation::fromObject(std::make_shared<SpreadsheetDocument>(journal, doc));
        });
    }
};

class ServiceManager final : public AutomationDispatchObject
{
public:
    explicit ServiceManager(Journal *journal) : AutomationDispatchObject(QStringLiteral("ServiceManager"))
    {
        addMethod(QStringLiteral("createInstance"), 1, 1, [=](const QVariantList &args) {
            if (Automation::toText(args.at(0)) != QLatin1String("com.sun.star.frame.Desktop"))
                return QVariant();
            return Automation::fromObject(std::make_shared<Desktop>(journal));
        });
        addMethod(QStringLiteral("Bridge_GetStruct"), 1, 1, [](const QVariantList &args) {
            const QString type = Automation::toText(args.at(0));
            if (type == QLatin1String("com.sun.star.beans.PropertyValue"))
                return Automation::fromObject(std::make_shared<Struct>(QStringLiteral("PropertyValue"),
                                                                       QStringList{QStringLiteral("Name"), QStringLiteral("Value")}));
            if (type == QLatin1String("com.sun.star.table.BorderLine"))
                return Automation::fromObject(std::make_shared<Struct>(QStringLiteral("BorderLine"),
                    QStringList{QStringLiteral("OuterLineWidth"), QStringLiteral("InnerLineWidth"), QStringLiteral("LineDistance"), QStringLiteral("Color")}));
            throw TamblinError(QStringLiteral("Bridge_GetStruct: unknown type %1").arg(type));
        });
    }
};

LanguageTable ukrainian()
{
    LanguageTable l;
    l.load(QStringLiteral("uk"));
    return l;
}

}

class TestOfficeBridge : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Journal m_journal;
    std::unique_ptr<ComServer> m_server;
    LanguageTable m_lng = ukrainian();

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList journalFrom(const QString &prefix) const
    {
        QStringList out;
        for (const QString &line : m_journal.lines)
            if (line.startsWith(prefix))
                out.append(line);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        m_server = std::make_unique<ComServer>(bridgeProgId, QString(),
                                               [this] { return std::make_shared<ServiceManager>(&m_journal); });
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        Automation::setCallTimeout(30000);
    }
    void cleanupTestCase()
    {
        m_server->stop();
        QString error;
        ComServer::unregisterServer(bridgeProgId, QStringLiteral("{00000000-0000-0000-0000-000000000000}"), &error);
    }
    void init() { m_journal.lines.clear(); }

    // The import: a hidden read-only document of the file, its used area, one store as CSV with
    // the texts as shown, and the document closed.
    void importThroughTheBridge()
    {
        const QString file = path(QStringLiteral("Звіт 1.ods"));
        QVERIFY(writeTestFile(file, QStringLiteral("00123456;Київ, \"Центр\";\n;;кінець\n").toUtf8()));
        const SheetCells sheet = ReadSheetCells(SpreadsheetApp::LibreOffice, file, path(QStringLiteral("scratch")), m_lng);
        QCOMPARE(sheet.rows, 2);
        QCOMPARE(sheet.columns, 3);
        QCOMPARE(sheet.cells, (QList<QStringList>{{"00123456", "Київ, \"Центр\""}, {"", "", "кінець"}}));
        QCOMPARE(m_journal.lines,
                 (QStringList{QStringLiteral("Desktop.loadComponentFromURL: Звіт 1.ods Hidden=True,ReadOnly=True"),
                              QStringLiteral("Document.storeToURL: FilterName=Text - txt - csv (StarCalc),Overwrite=True,"
                                             "FilterOptions=44,34,76,1,,0,false,true,true"),
                              QStringLiteral("Document.close")}));
        QVERIFY(QDir(path(QStringLiteral("scratch"))).entryList(QDir::Files).isEmpty());
    }

    // A file the office cannot load: the user is told which, nothing is stored.
    void aFileTheBridgeCannotLoad()
    {
        const QString missing = path(QStringLiteral("нема.ods"));
        try {
            ReadSheetCells(SpreadsheetApp::LibreOffice, missing, path(QStringLiteral("scratch")), m_lng);
            QFAIL("a missing file was read");
        } catch (const TamblinError &e) {
            QVERIFY2(e.message().startsWith(m_lng.lngCannotOpenFile + QDir::toNativeSeparators(missing)), qPrintable(e.message()));
        }
        QVERIFY(journalFrom(QStringLiteral("Document.")).isEmpty());
    }

    // The export: a new hidden sheet, all texts in one array of arrays from B3, borders as the
    // bridge's own BorderLine records, the header bold, and the file stored with the filter of
    // the chosen format; the program keeps what the office stored.
    void exportThroughTheBridge_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("filter");
        QTest::newRow("xls") << int(ExportFormat::Xls) << "MS Excel 97";
        QTest::newRow("ods") << int(ExportFormat::Ods) << "calc8";
        QTest::newRow("xlsx") << int(ExportFormat::Xlsx) << "Calc MS Excel 2007 XML";
    }
    void exportThroughTheBridge()
    {
        QFETCH(int, format);
        QFETCH(QString, filter);
        ExportTable table;
        table.cells = {{"ЄДРПОУ", "Дата з"}, {"00123456", "01.02.2016"}, {"Київ"}};
        table.widths = {80, 80};
        const QString target = path(QStringLiteral("вивід"));
        SaveSpreadsheet(table, target, ExportFormat(format), /*useExcel=*/false, path(QStringLiteral("scratch")), m_lng);
        QCOMPARE(m_journal.lines,
                 (QStringList{QStringLiteral("Desktop.loadComponentFromURL: new sheet Hidden=True"),
                              QStringLiteral("CellRange.setDataArray: 3 rows"),
                              QStringLiteral("CellRange.TopBorder: 2"), QStringLiteral("CellRange.BottomBorder: 2"),
                              QStringLiteral("CellRange.LeftBorder: 2"), QStringLiteral("CellRange.RightBorder: 2"),
                              QStringLiteral("CellRange.CharWeight: 150"),
                              QStringLiteral("Document.storeToURL: FilterName=%1,Overwrite=True").arg(filter),
                              QStringLiteral("Document.close")}));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()),
                 QStringLiteral("FilterName=%1,Overwrite=True\r\n\r\n\r\n\"\",\"ЄДРПОУ\",\"Дата з\"\r\n"
                                "\"\",\"00123456\",\"01.02.2016\"\r\n\"\",\"Київ\",\"\"\r\n").arg(filter));
        QVERIFY(QDir(path(QStringLiteral("scratch"))).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOfficeBridge)
#include "tst_officebridge.moc"
