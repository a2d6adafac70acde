// The 1C link run for real: the generated scripts run in wine's VBScript engine against the 1C
// stand-in, a COM server registered in a wine prefix. Functions run in tamblin-scripthost.exe in
// both builds (the Linux build starts it through wine; the Windows build, run under wine by
// scripts/test-windows.sh, starts it itself); the INN write's file runs in the same helper on
// Linux and through the shell's "open" (wscript) on Windows.
#include "support/FakeInteraction.h"
#include "onec/OneCLink.h"
#include "platform/base/CodePage.h"
#include "platform/automation/ScriptHost.h"
#include "selection/SelectionOps.h"
#include "settings/TConnect.h"
#include "support/OneCFirm.h"
#include "ui/LanguageTable.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QUuid>

#ifdef Q_OS_WIN
#include "Win32TestWindow.h"
using TitledWindow = Win32Window;
#else
#include "DesktopTestHelpers.h"
using TitledWindow = HelperWindow;
#endif

namespace {

const QStringList kTypes{
    QStringLiteral("1С7.7 сетевая версия"), QStringLiteral("1С7.7 SQL-версия"), QStringLiteral("1С7.7 локальная версия"),
    QStringLiteral("1С8.2"), QStringLiteral("1С8.2a"), QStringLiteral("1С8.2 сетевая версия"),
    QStringLiteral("1С8.2a сетевая версия"), QStringLiteral("1С8.3"), QStringLiteral("1С8.3a"),
    QStringLiteral("1С8.3 сетевая версия"), QStringLiteral("1С8.3a сетевая версия")};

const QString A = QStringLiteral("30000005"), B = QStringLiteral("40000008"), C = QStringLiteral("2222222222");

// What onec-data.txt holds for December 2016, per document kind, as each family reads it:
// 7.7 names from ПолнНаименование (ПолнНаименованиеНал where present), 8.x from
// НаименованиеПолное without its line break; numbers trimmed where the kind says so.
TSelectDokum expected77(int kind)
{
    const QString a = QStringLiteral("ТОВ \"Ромашка\""), b = QStringLiteral("Петренко Іван Іванович"),
                  c = QStringLiteral("ФОП Коваль");
    switch (kind) {
    case 0: return {{A, a, "15", "05.12.2016"}, {B, b, " 7 ", "31.12.2016"}};
    case 1: return {{B, b, "A-1", "10.12.2016"}};
    case 2: return {{A, a, "S1", "03.12.2016"}};
    case 3: return {{B, b, "V1", "04.12.2016"}};
    case 4: return {{A, a, "D2", "06.12.2016"}};
    case 5: return {{A, a, "101", "02.12.2016"}};
    case 6: return {{B, b, "102", "03.12.2016"}};
    case 7: return {{C, c, "SV1", "08.12.2016"}};
    case 8: return {{C, c, "PN1", "09.12.2016"}};
    default: return {{A, a, "AK1", "13.12.2016"}};
    }
}

TSelectDokum expected8(int kind)
{
    const QString a = QStringLiteral("ТОВ \"Ромашка\"Київ"), b = QStringLiteral("ФОП Петренко І.І."),
                  c = QStringLiteral("ФОП Коваль О.П.");
    switch (kind) {
    case 0: return {{A, a, "15", "05.12.2016"}, {B, b, " 7 ", "31.12.2016"}};
    case 1: return {{A, a, "R1", "11.12.2016"}};
    case 2: return {{A, a, "S1", "03.12.2016"}};
    case 3: return {{B, b, "R2", "12.12.2016"}};
    case 4: return {{A, a, "D2", "06.12.2016"}};
    case 5: return {{A, a, "101", "02.12.2016"}};
    case 6: return {{B, b, "102", "03.12.2016"}};
    case 7: return {{C, c, "SV1", "01.12.2016"}};
    case 8: return {{C, c, "PN1", "09.12.2016"}};
    default: return {{A, a, "AK1", "12.12.2016"}};
    }
}

// Size and time of every file under the folders, to tell afterwards which files were written.
using FileStamps = QHash<QString, QPair<qint64, QDateTime>>;
FileStamps stampFiles(const QStringList &folders)
{
    FileStamps stamps;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            stamps.insert(info.filePath(), {info.size(), info.lastModified()});
        }
    }
    return stamps;
}

// The forms a password takes in a file: UTF-8, UTF-16 and the code page of the scripts.
QList<QByteArray> secretForms(const QString &secret)
{
    return {secret.toUtf8(), QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2),
            CodePage::fromUnicode(secret)};
}

#ifdef Q_OS_WIN
// The system's script host with file runs that start nothing.
class FileRunsIgnored : public ScriptHost
{
public:
    explicit FileRunsIgnored(ScriptHost &host) : m_host(host) {}
    QString unavailableReason() const override { return m_host.unavailableReason(); }
    void startFunction(const QString &code, const QString &function, const QStringList &args) override
    {
        m_host.startFunction(code, function, args);
    }
    void startFile(const QString &) override {}
    bool wait(int) override { return true; }
    void stop() override {}
    QString result() const override { return {}; }
    QString error() const override { return {}; }
    QString scriptPath(const QString &localPath) const override { return m_host.scriptPath(localPath); }

private:
    ScriptHost &m_host;
};
#endif

// Esc pressed as soon as the file exists (the stand-in's heartbeat: the script hangs in 1C);
// never with an empty path.
class CancelOnceHung : public FakeInteraction
{
public:
    explicit CancelOnceHung(QString file) : m_file(std::move(file)) {}
    bool cancelRequested() const override { return !m_file.isEmpty() && QFileInfo::exists(m_file); }

private:
    QString m_file;
};

QString kindText(const LanguageTable &lng, int kind)
{
    const QString texts[] = {lng.lngTaxInvoice, lng.lngActOfWork, lng.lngBill, lng.lngSalesInvoice, lng.lngAnnex2,
                             lng.lngIncomingTaxInvoices, lng.lngAnnex2Incoming, lng.lngBills, lng.lngReceiptInvoice,
                             lng.lngActsOfWork};
    return texts[kind];
}

} // namespace

class TestOneCWine : public QObject
{
    Q_OBJECT

    LanguageTable m_lng;
    QTemporaryDir m_dir;
    QString m_data;
    std::unique_ptr<ScriptHost> m_host;

    // Fresh stand-in data (and journal) from the fixture, or from the text given.
    void useData(const QByteArray &text = {})
    {
        QFile::remove(m_data + QStringLiteral(".journal"));
        QFile::remove(heartbeat());
        QFile::remove(m_data);
        if (text.isEmpty())
            QVERIFY(QFile::copy(QStringLiteral(TAMBLIN_ONEC_DATA), m_data));
        else {
            QFile f(m_data);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
        }
        qputenv("TAMBLIN_ONEC_DATA", m_host->scriptPath(m_data).toUtf8());
    }

    // Where the stand-in beats while a "hang" member keeps it from answering.
    QString heartbeat() const { return m_data + QStringLiteral(".hang"); }

    // The fixture's data with a 1C that stops answering in member.
    void useHangingData(const QString &member)
    {
        QFile fixture(QStringLiteral(TAMBLIN_ONEC_DATA));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        useData(fixture.readAll() + "hang\t" + member.toUtf8() + "\n");
    }

    // The hang was reached, and the process that ran into it is gone: the heartbeat no longer
    // grows (it grows every 100 ms while that process lives).
    void verifyHungScriptEnded(const QString &member)
    {
        QVERIFY2(journal().contains(QStringLiteral("hang\t") + member), qPrintable(journal().join(QLatin1Char('|'))));
        const qint64 size = QFileInfo(heartbeat()).size();
        QVERIFY(size > 0);
        QThread::msleep(600);
        QCOMPARE(QFileInfo(heartbeat()).size(), size);
    }

    QStringList journal() const
    {
        QFile f(m_data + QStringLiteral(".journal"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    TSelectDokum select(const TConnect &c, const QString &kind, FakeInteraction &ui, const QString &end = "31.12.2016")
    {
        TSelectDokum rows;
        SelectDokum1C(kind, QStringLiteral("01.12.2016"), end, rows, {c, m_dir.path(), m_lng, ui, *m_host});
        return rows;
    }

private slots:
    void initTestCase()
    {
        m_lng.load(QStringLiteral("uk"));
        QVERIFY(m_dir.isValid());
        m_data = m_dir.filePath(QStringLiteral("onec-data.txt"));
#ifndef Q_OS_WIN
        // Temporary files of this process and the programs it starts stay in the test's folder,
        // where the search for the 1C password looks. (Not under wine: a Windows path in TMPDIR
        // stops every program wine starts from this one, the script host included.)
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("tmp")));
        qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toUtf8());
        qputenv("TAMBLIN_WINEPREFIX", TAMBLIN_WINEPREFIX);
#endif
        ScriptHost::setHelperProgram(QStringLiteral(TAMBLIN_SCRIPTHOST_EXE));
        m_host = ScriptHost::create();
        QVERIFY2(m_host->unavailableReason().isEmpty(), qPrintable(m_host->unavailableReason()));
        // The first run prepares the prefix (date formats); bounded well inside CTest's limit.
        // The date shows that the prefix has a Ukrainian Windows' formats.
        m_host->startFunction(QStringLiteral("Function F(a)\r\nF = a & CStr(DateSerial(2016, 12, 31))\r\nend function"),
                              QStringLiteral("F"), {QStringLiteral("x")});
        QVERIFY2(m_host->wait(180000), "tamblin-scripthost.exe under wine did not finish within 180 s");
        QCOMPARE(m_host->error(), QString());
        QCOMPARE(m_host->result(), QStringLiteral("x31.12.2016"));
    }

    // The helper receives the 1C scripts with their passwords: the program takes it from its own
    // folder (or from its own code), never from an environment variable.
    void helperNotChosenByTheEnvironment()
    {
        const auto restore = qScopeGuard([] {
            qunsetenv("TAMBLIN_SCRIPTHOST");
            ScriptHost::setHelperProgram(QStringLiteral(TAMBLIN_SCRIPTHOST_EXE));
        });
        ScriptHost::setHelperProgram({});
        const QString stranger = m_dir.filePath(QStringLiteral("stranger.exe"));
        QVERIFY(QFile::copy(QStringLiteral(TAMBLIN_SCRIPTHOST_EXE), stranger));
        qputenv("TAMBLIN_SCRIPTHOST", stranger.toUtf8());
        const QString own = QCoreApplication::applicationDirPath() + QStringLiteral("/tamblin-scripthost.exe");
        QCOMPARE(ScriptHost::helperProgram(), own);
        const std::unique_ptr<ScriptHost> host = ScriptHost::create();
        // Where no helper lies beside this test program, the host says so instead of taking the
        // one the environment names (which exists).
        if (!QFileInfo::exists(own))
            QVERIFY2(host->unavailableReason().contains(QStringLiteral("tamblin-scripthost.exe")),
                     qPrintable(host->unavailableReason()));
        else
            QVERIFY(host->unavailableReason().isEmpty());
    }

    void everyConnectionKindAndDocumentKind_data()
    {
        QTest::addColumn<QString>("typ");
        QTest::addColumn<int>("kind");
        for (const QString &typ : kTypes)
            for (int kind = 0; kind < OneC::DocumentKindCount; ++kind)
                QTest::addRow("%s / %d", qPrintable(typ), kind) << typ << kind;
    }

    void everyConnectionKindAndDocumentKind()
    {
        QFETCH(QString, typ);
        QFETCH(int, kind);
        useData();
        FakeInteraction ui;
        const TSelectDokum rows = select(oneCFirm(typ), kindText(m_lng, kind), ui);
        QVERIFY2(ui.dialogs.isEmpty(), qPrintable(ui.dialogs.value(0).text));
        QCOMPARE(rows, OneC::Is1C77(typ) ? expected77(kind) : expected8(kind));
        QCOMPARE(ui.marqueeHidden, 1);
        QVERIFY(journal().value(0).endsWith(QStringLiteral("\tok")));
    }

    void wrongLoginReadsNothingSilently_data()
    {
        QTest::addColumn<QString>("typ");
        QTest::newRow("7.7") << kTypes[0];
        QTest::newRow("8.3 file") << kTypes[7];
        QTest::newRow("8.3a server") << kTypes[10];
    }

    void wrongLoginReadsNothingSilently()
    {
        QFETCH(QString, typ);
        useData();
        TConnect c = oneCFirm(typ);
        c.Pass_1c = QStringLiteral("wrong");
        FakeInteraction ui;
        QVERIFY(select(c, m_lng.lngTaxInvoice, ui).isEmpty());
        QVERIFY2(ui.dialogs.isEmpty(), qPrintable(ui.dialogs.value(0).text));
        QVERIFY(journal().value(0).endsWith(QStringLiteral("\trefused")));
    }

    // A collection the configuration lacks: the 8.x loop fails and the script's error is shown;
    // a 7.7 document kind that cannot be created ends the script quietly.
    void missingDocumentsOfTheConfiguration()
    {
        useData("login\tБухгалтер\tpw1\npath\tD:\\Бази\\Торг\n");
        FakeInteraction ui8;
        QVERIFY(select(oneCFirm(kTypes[7]), m_lng.lngBill, ui8).isEmpty());
        QCOMPARE(ui8.dialogs.size(), 1);
        QCOMPARE(ui8.dialogs[0].kind, DialogKind::Error);
        QVERIFY(!ui8.dialogs[0].text.isEmpty());
        FakeInteraction ui77;
        QVERIFY(select(oneCFirm(kTypes[0]), m_lng.lngBill, ui77).isEmpty());
        QVERIFY2(ui77.dialogs.isEmpty(), qPrintable(ui77.dialogs.value(0).text));
    }

    void badInputIsRefusedBeforeOneCIsAsked_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("end");
        QTest::newRow("unknown kind") << "Невідомий документ" << "31.12.2016";
        QTest::newRow("end date partly empty") << "" << "__.12.2016";
    }

    void badInputIsRefusedBeforeOneCIsAsked()
    {
        QFETCH(QString, kind);
        QFETCH(QString, end);
        useData();
        FakeInteraction ui;
        QVERIFY(select(oneCFirm(kTypes[7]), kind.isEmpty() ? m_lng.lngTaxInvoice : kind, ui, end).isEmpty());
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs[0].text.contains(kind.isEmpty() ? end : kind));
        QVERIFY(journal().isEmpty());
    }

    void innWrite_data()
    {
        QTest::addColumn<QString>("typ");
        QTest::newRow("7.7") << kTypes[2];
        QTest::newRow("8.2") << kTypes[3];
        QTest::newRow("8.3a") << kTypes[8];
        QTest::newRow("8.3 server") << kTypes[9];
    }

    // Written: a new INN, an INN "0" and a filled "Дата по" clear it; an unknown code is skipped.
    // The 1C password is in the owner-only script while it runs, and in no file the write left
    // behind (work folder, temporary folder, wine prefix).
    void innWrite()
    {
        QFETCH(QString, typ);
        const QString password = QStringLiteral("Пароль-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        QFile fixture(QStringLiteral(TAMBLIN_ONEC_DATA));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QByteArray data = fixture.readAll();
        QVERIFY(data.contains("\tpw1\n"));
        useData(data.replace("\tpw1\n", "\t" + password.toUtf8() + "\n"));
        TConnect c = oneCFirm(typ);
        c.Pass_1c = password;
#ifdef Q_OS_WIN
        // The script runs in this prefix's own Windows: its temporary folder holds m_dir.
        const QStringList searched{m_dir.path(), QDir::tempPath()};
#else
        // The temporary folder is one of the test's own (see initTestCase), inside m_dir.
        const QStringList searched{m_dir.path(), QStringLiteral(TAMBLIN_WINEPREFIX)};
#endif
        const FileStamps before = stampFiles(searched);

        const QList<OneC::InnRow> rows{{A, "123456789012", ""}, {B, "0", ""}, {"99999999", "444444444444", ""},
                                       {C, "333333333333", "31.12.2016"}};
        FakeInteraction ui;
        const QString script = m_dir.filePath(QStringLiteral("FOREXEMPL.vbs"));
        bool sawPrivateScript = false;
        bool passwordInScript = false;
        ui.onSleep = [&](int) {
            if (!QFileInfo::exists(script))
                return;
#ifdef Q_OS_WIN
            // Under wine only that the script was there during the run: wine answers every
            // access-list question of a file with full access (the file's Unix mode shows the
            // owner-only request, rw-r-----), and wine's wscript gives up without a word when
            // another program has the script open as it starts (the password is seen below, in
            // what the stand-in accepted). The Linux run checks both here.
            sawPrivateScript = true;
#else
            sawPrivateScript = QFileInfo(script).permissions()
                == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
            QFile f(script);
            if (f.open(QIODevice::ReadOnly))
                passwordInScript = f.readAll().contains(CodePage::fromUnicode(password));
#endif
        };
        const PostInnOutcome outcome = PostINN1C(rows, {c, m_dir.path(), m_lng, ui, *m_host}, 60000);
        QCOMPARE(int(outcome.kind), int(PostInnOutcome::Kind::Written));
        QCOMPARE(outcome.written, 3);
        const QStringList writes = journal().filter(QRegularExpression(QStringLiteral("^write\t")));
        QCOMPARE(writes, (QStringList{"write\t" + A + "\t123456789012", "write\t" + B + "\t", "write\t" + C + "\t"}));
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs[0].text, m_lng.lngInnWritten.arg(3).arg(4));
        QVERIFY(sawPrivateScript);
#ifdef Q_OS_WIN
        passwordInScript = journal().value(0).endsWith(QStringLiteral("\tok"));
#endif
        // The search below looks for the very bytes the running script held.
        QVERIFY(passwordInScript);
        QVERIFY(!QFileInfo::exists(script));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("base_temp.txt"))));

        // Every file written meanwhile, except the 1C stand-in's own data and journal.
        const FileStamps after = stampFiles(searched);
        const QStringList oneCsOwn{m_data, m_data + QStringLiteral(".journal")};
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before.value(it.key()) == it.value() || oneCsOwn.contains(it.key()))
                continue;
            QFile f(it.key());
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(it.key()));
            const QByteArray content = f.readAll();
            for (const QByteArray &form : secretForms(password))
                QVERIFY2(!content.contains(form), qPrintable(it.key() + QStringLiteral(" holds the 1C password")));
        }
    }

    void innWriteThatCannotConnectSaysSo()
    {
        useData();
        TConnect c = oneCFirm(kTypes[7]);
        c.Login_1c = QStringLiteral("Хтось");
        FakeInteraction ui;
        const PostInnOutcome outcome = PostINN1C({{A, "123456789012", ""}}, {c, m_dir.path(), m_lng, ui, *m_host}, 60000);
        QCOMPARE(int(outcome.kind), int(PostInnOutcome::Kind::NotConnected));
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs[0].text, m_lng.lngOneCNotConnected);
        QVERIFY(journal().filter(QStringLiteral("write")).isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("FOREXEMPL.vbs"))));
    }

    // A script host that never delivers a result: the wait ends (time limit or cancel), the
    // user is told, and the script with the password is gone.
    void innWriteWithoutResult_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("time limit") << false;
        QTest::newRow("cancelled") << true;
    }

    void innWriteWithoutResult()
    {
        QFETCH(bool, cancel);
        useData();
#ifdef Q_OS_WIN
        // The shell takes the file, but no script host runs it (as when policy blocks them).
        auto host = std::make_unique<FileRunsIgnored>(*m_host);
#else
        qputenv("TAMBLIN_WINE", "/bin/true");
        auto host = ScriptHost::create();
        qunsetenv("TAMBLIN_WINE");
#endif
        FakeInteraction ui;
        ui.cancel = cancel;
        const PostInnOutcome outcome = PostINN1C({{A, "1", ""}}, {oneCFirm(kTypes[7]), m_dir.path(), m_lng, ui, *host}, 500);
        QCOMPARE(int(outcome.kind), int(cancel ? PostInnOutcome::Kind::Cancelled : PostInnOutcome::Kind::TimedOut));
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs[0].text, cancel ? m_lng.lngOneCCancelled : m_lng.lngOneCNoAnswer);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("FOREXEMPL.vbs"))));
    }

    // A 1C that stops answering while the documents are read: the wait ends by the time limit or
    // by Esc, the user is told which, no rows come, and the script's process is ended.
    void readingGivenUp_data()
    {
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("8.3, time limit") << kTypes[7] << "Выбрать" << false;
        QTest::newRow("8.3, Esc") << kTypes[7] << "Выбрать" << true;
        QTest::newRow("7.7, Esc") << kTypes[0] << "ПолучитьДокумент" << true;
    }

    void readingGivenUp()
    {
        QFETCH(QString, typ);
        QFETCH(QString, member);
        QFETCH(bool, cancel);
        useHangingData(member);
        // Esc is pressed once the script hangs in 1C.
        CancelOnceHung ui(cancel ? heartbeat() : QString());
        // Long enough for the helper to reach the hang first (wine starts it in 1-2 s).
        const int limitMs = 8000;
        TSelectDokum rows;
        SelectDokum1C(m_lng.lngTaxInvoice, QStringLiteral("01.12.2016"), QStringLiteral("31.12.2016"), rows,
                      {oneCFirm(typ), m_dir.path(), m_lng, ui, *m_host}, cancel ? 120000 : limitMs);
        QVERIFY(rows.isEmpty());
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs[0].kind, DialogKind::Warning);
        QCOMPARE(ui.dialogs[0].text, cancel ? m_lng.lngOneCReadCancelled : m_lng.lngOneCReadTimedOut.arg(limitMs / 1000));
        QVERIFY(!ui.marqueeVisible);
        verifyHungScriptEnded(member);

        // The host is ready for the next reading.
        useData();
        FakeInteraction next;
        QCOMPARE(select(oneCFirm(kTypes[7]), m_lng.lngTaxInvoice, next), expected8(0));
    }

    // The same for the INN write: the script's own process (wscript on Windows, the helper under
    // wine on Linux) is ended when the wait is given up, and the script with the password goes.
    void innWriteGivenUp_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("time limit") << false;
        QTest::newRow("Esc") << true;
    }

    void innWriteGivenUp()
    {
        QFETCH(bool, cancel);
        const QString member = QStringLiteral("Записать");
        useHangingData(member);
        CancelOnceHung ui(cancel ? heartbeat() : QString());
        const PostInnOutcome outcome =
            PostINN1C({{A, "123456789012", ""}}, {oneCFirm(kTypes[7]), m_dir.path(), m_lng, ui, *m_host}, cancel ? 120000 : 8000);
        QCOMPARE(int(outcome.kind), int(cancel ? PostInnOutcome::Kind::Cancelled : PostInnOutcome::Kind::TimedOut));
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs[0].text, cancel ? m_lng.lngOneCCancelled : m_lng.lngOneCNoAnswer);
        verifyHungScriptEnded(member);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("FOREXEMPL.vbs"))));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("base_temp.txt"))));
    }

    // The selection window's 1C source lists the stand-in's documents.
    void selectionListsOneCDocuments()
    {
        useData();
        FakeInteraction ui;
        TSelectDokum rows;
        const SelectionChoice choice{false, true, true, m_lng.lngSalesInvoice, QStringLiteral("01.12.2016"),
                                     QStringLiteral("31.12.2016")};
        QCOMPARE(ListDocuments(choice, oneCFirm(kTypes[7]), 500, m_lng, ui, rows, nullptr, m_host.get(), m_dir.path()),
                 ListOutcome::Listed);
        QCOMPARE(rows, expected8(3));
        QVERIFY(ui.dialogs.isEmpty());
        QVERIFY(!ui.marqueeVisible);
    }

    // A 7.7 base cannot be used while 1C:Enterprise is open; 8.x kinds go on.
    void running1CStopsA77Script()
    {
        TitledWindow window(QStringLiteral("Конфигуратор - 1С:Предприятие"));
        QVERIFY2(window.isReady(), "the helper window did not come up");
        QVERIFY(window.waitListedAs(QStringLiteral("Конфигуратор - 1С:Предприятие")));
        useData();
        FakeInteraction ui;
        QVERIFY(select(oneCFirm(kTypes[0]), m_lng.lngTaxInvoice, ui).isEmpty());
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs[0].text, m_lng.lngClose1C);
        QVERIFY(journal().isEmpty());
        FakeInteraction ui8;
        QCOMPARE(select(oneCFirm(kTypes[7]), m_lng.lngTaxInvoice, ui8), expected8(0));
        FakeInteraction uiInn;
        QCOMPARE(int(PostINN1C({{A, "1", ""}}, {oneCFirm(kTypes[1]), m_dir.path(), m_lng, uiInn, *m_host}).kind),
                 int(PostInnOutcome::Kind::Blocked));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("FOREXEMPL.vbs"))));
    }
};

QTEST_MAIN(TestOneCWine)
#include "tst_onecwine.moc"
