#include "medoc/MedocInstall.h"
#include "medoc/MedocSettingsFacts.h"
#include "settings/forms/TFormSetting.h"
#include "settings/SessionContext.h"
#include "support/RequireService.h"
#include "support/RequireChild.h"
#include "support/FakeInteraction.h"
#include "support/SessionFixture.h"
#include "support/FirebirdFixture.h"
#include "support/EnvGuard.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

#ifdef _WIN32
#include "platform/desktop/DesktopWin.h"
#include "SandboxRun.h"

#include <windows.h>
#include <shlobj.h>
#endif

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray FirmFile =
    "; supplied with the program\r\n"
    "[Firm A]\r\n"
    "EDRPOU=12345678\r\n"
    "Filiya_Medoc=0\r\n"
    "Path_Medoc=/opt/Medoc/ezvit.exe\r\n"
    "Pass_Medoc=0A1B2C\r\n"
    "Medoc_baza=/srv/old/Zvit.fdb\r\n"
    "Medoc_server=oldhost/3050\r\n"
    "AutoCloseMedoc=1\r\n"
    "[Firm B]\r\n"
    "Medoc_baza=b.fdb\r\n";

#ifdef _WIN32
const QString ShortcutFile = QStringLiteral("Tamblin.lnk");
#else
const QString ShortcutFile = QStringLiteral("Tamblin.desktop");
#endif

// Points the user's desktop and Start menu programs folders into home for one case and back
// after it: on Linux through the XDG variables the desktop's own tools read; on Windows through
// the user's shell folders in the registry, where a user's folders are moved.
class RedirectedFolders
{
public:
    explicit RedirectedFolders(const QString &home);
    ~RedirectedFolders();
    RedirectedFolders(const RedirectedFolders &) = delete;
    RedirectedFolders &operator=(const RedirectedFolders &) = delete;

    bool isValid() const { return m_valid; }
    QString desktop() const { return m_home + QStringLiteral("/Desktop"); }
    QString programs() const;

private:
    QString m_home;
    bool m_valid = false;
#ifdef _WIN32
    struct Saved
    {
        const wchar_t *key = nullptr;
        const wchar_t *name = nullptr;
        bool present = false;
        DWORD type = REG_NONE;
        QByteArray data;
    };
    QList<Saved> m_saved;
#else
    EnvGuard m_desktopVariable{"XDG_DESKTOP_DIR"};
    EnvGuard m_dataVariable{"XDG_DATA_HOME"};
#endif
};

#ifdef _WIN32
const wchar_t UserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
// Kept by the shell from the values above; put back too, so the prefix is left as found.
const wchar_t ShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

RedirectedFolders::RedirectedFolders(const QString &home) : m_home(home)
{
    for (const wchar_t *key : {UserShellFolders, ShellFolders}) {
        for (const wchar_t *name : {L"Desktop", L"Programs"}) {
            Saved saved;
            saved.key = key;
            saved.name = name;
            DWORD size = 0;
            if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &saved.type, nullptr, &size)
                == ERROR_SUCCESS) {
                saved.data.resize(int(size));
                saved.present = RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &saved.type,
                                             saved.data.data(), &size)
                    == ERROR_SUCCESS;
                if (!saved.present)
                    return;
                saved.data.resize(int(size));
            }
            m_saved.append(saved);
        }
    }
    auto set = [](const wchar_t *name, const QString &folder) {
        const QString value = QDir::toNativeSeparators(folder);
        return RegSetKeyValueW(HKEY_CURRENT_USER, UserShellFolders, name, REG_SZ, value.utf16(),
                               DWORD((value.size() + 1) * sizeof(wchar_t)))
            == ERROR_SUCCESS;
    };
    m_valid = set(L"Desktop", desktop()) && set(L"Programs", programs());
}

RedirectedFolders::~RedirectedFolders()
{
    for (const Saved &saved : std::as_const(m_saved)) {
        const LSTATUS status = saved.present
            ? RegSetKeyValueW(HKEY_CURRENT_USER, saved.key, saved.name, saved.type, saved.data.constData(),
                              DWORD(saved.data.size()))
            : RegDeleteKeyValueW(HKEY_CURRENT_USER, saved.key, saved.name);
        if (status != ERROR_SUCCESS && !(status == ERROR_FILE_NOT_FOUND && !saved.present))
            qWarning("the user's shell folder %ls could not be put back after the test (error %ld)", saved.name,
                     long(status));
    }
}

QString RedirectedFolders::programs() const
{
    return m_home + QStringLiteral("/Programs");
}

// The arguments a shell link passes to its program.
QString shellLinkArguments(const QString &file)
{
    QString arguments = QStringLiteral("(unreadable)");
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return arguments;
    IShellLinkW *link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void **>(&link)))) {
        IPersistFile *persist = nullptr;
        wchar_t text[INFOTIPSIZE] = {};
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist)))) {
            if (SUCCEEDED(persist->Load(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(file).utf16()), STGM_READ))
                && SUCCEEDED(link->GetArguments(text, INFOTIPSIZE)))
                arguments = QString::fromWCharArray(text);
            persist->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return arguments;
}
#else
RedirectedFolders::RedirectedFolders(const QString &home) : m_home(home)
{
    m_valid = qputenv("XDG_DESKTOP_DIR", desktop().toUtf8())
        && qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
}

RedirectedFolders::~RedirectedFolders() = default;

QString RedirectedFolders::programs() const
{
    return m_home + QStringLiteral("/data/applications");
}
#endif
}

class TestFormSetting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultsForNetworkClient_data();
    void defaultsForNetworkClient();
    void unknownProgramNameFillsNothing_data();
    void unknownProgramNameFillsNothing();
    void localWithAutoClose();
    void stationHidesBrowse();
    void captionAndTexts();
    void speedButton2DoesNotMarkChanged();
    void unsavedQuestion_data();
    void unsavedQuestion();
    void saveWritesOnlyThreeKeys();
    void saveFailureKeepsEdits();
    void browseForFile();
    void editingMarksChanged();
    void resetRestoresDefaults();
    void geometryKept();
    void shortcuts();
    void shortcutFailureIsReported();
    void testConnectionSucceeds();
    void testConnectionReportsDatabaseError();

private:
    template<typename T> T *child(const char *name) const { return requireChild<T>(m_form.get(), name); }
    QString folder() const { return m_ctx->ProgramFolder; }
    void writeFirmFile(const QByteArray &data);

    std::unique_ptr<SessionFixture<SessionContext>> m_fx;
    SessionContext *m_ctx = nullptr;
    FakeInteraction *m_ui = nullptr;
    const MedocSettingsFacts m_medoc;
    std::unique_ptr<TFormSetting> m_form;
    bool m_remote = false;
};

void TestFormSetting::init()
{
    m_fx = std::make_unique<SessionFixture<SessionContext>>();
    QVERIFY(m_fx->isValid());
    m_ctx = &m_fx->ctx;
    m_ui = &m_fx->ui;
    m_ctx->settings.dbPassword = FirebirdFixture::password();
    m_ctx->firmName = QStringLiteral("Firm A");
    m_ctx->Connect.FirmName = QStringLiteral("Firm A");
    m_ctx->Connect.EDRPOU = QStringLiteral("12345678");
    m_ctx->Connect.Filiya_Medoc = QStringLiteral("0");
    m_remote = false;
    m_form = std::make_unique<TFormSetting>(*m_ctx, m_medoc);
    m_form->setRemoteSessionProbe([this] { return m_remote; });
    writeFirmFile(FirmFile);
}

void TestFormSetting::cleanup()
{
    m_form.reset();
    m_fx.reset();
}

void TestFormSetting::writeFirmFile(const QByteArray &data)
{
    QFile f(folder() + QStringLiteral("FIRM_SETTINGS.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

void TestFormSetting::defaultsForNetworkClient_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("remote");
    QTest::newRow("ezvitnet.exe") << "ezvitnet.exe" << false;
    QTest::newRow("ezvit.exe in a remote session") << "ezvit.exe" << true;
#ifdef _WIN32
    // Windows ignores letter case in file names, and so do the defaults there.
    QTest::newRow("EZVITNET.EXE") << "EZVITNET.EXE" << false;
    QTest::newRow("EZVIT.EXE in a remote session") << "EZVIT.EXE" << true;
#endif
}

void TestFormSetting::defaultsForNetworkClient()
{
    QFETCH(QString, program);
    QFETCH(bool, remote);
    m_remote = remote;
    const QString pathMedoc = QStringLiteral("/opt/Medoc/") + program;
    m_ctx->Connect.Path_Medoc = pathMedoc;
    m_ctx->Connect.Medoc_baza.clear();
    m_form->show();

    QCOMPARE(child<QLineEdit>("Edit1")->text(), medocLocalDatabase(pathMedoc));
    QVERIFY(child<QLineEdit>("Edit1")->text().startsWith(QStringLiteral("/opt/Medoc/")));
    QVERIFY(child<QLineEdit>("Edit1")->text().endsWith(QStringLiteral("Zvit.fdb")));
    QCOMPARE(child<QLineEdit>("Edit2")->text(), GetComputerNameText() + QStringLiteral("/3050"));
    QCOMPARE(child<QLineEdit>("Edit1")->toolTip(), m_ctx->lang.lngHintServerDbFile);
    QCOMPARE(child<QLineEdit>("Edit2")->toolTip(), m_ctx->lang.lngHintServer);
    QVERIFY(child<QPushButton>("Button2")->isEnabled());
    QVERIFY(!child<QCheckBox>("ChB1")->isEnabled());
    QVERIFY(m_form->changed());

    // Closing asks the unsaved-changes question.
    m_ui->answers.enqueue(DialogButton::Yes);
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs[0].caption, QStringLiteral("Попередження"));
    QCOMPARE(m_ui->dialogs[0].text, QStringLiteral("Дані налаштування були змінені.\r\n\r\nВи хочете вийти без збереження?"));
    QCOMPARE(m_ui->dialogs[0].kind, DialogKind::Confirmation);
    QCOMPARE(m_ui->dialogs[0].buttons, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(readAll(folder() + QStringLiteral("FIRM_SETTINGS.INI")), FirmFile);
    QVERIFY(m_ctx->Connect.Medoc_baza.isEmpty());
}

void TestFormSetting::unknownProgramNameFillsNothing_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("baza");
#ifdef _WIN32
    QTest::newRow("medoc.exe, no database") << "medoc.exe" << "";
    QTest::newRow("ezvit.exe.lnk with database") << "ezvit.exe.lnk" << "/srv/Zvit.fdb";
#else
    QTest::newRow("EZVIT.EXE, no database") << "EZVIT.EXE" << "";
    QTest::newRow("Ezvitnet.exe, no database") << "Ezvitnet.exe" << "";
    QTest::newRow("EZVIT.EXE with database") << "EZVIT.EXE" << "/srv/Zvit.fdb";
#endif
    QTest::newRow("empty path") << "" << "";
}

void TestFormSetting::unknownProgramNameFillsNothing()
{
    QFETCH(QString, program);
    QFETCH(QString, baza);
    m_ctx->Connect.Path_Medoc = program.isEmpty() ? QString() : QStringLiteral("/opt/Medoc/") + program;
    m_ctx->Connect.Medoc_baza = baza;
    m_ctx->Connect.Medoc_server = QStringLiteral("host/3050");
    m_form->show();
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QString());
    QCOMPARE(child<QLineEdit>("Edit2")->text(), QString());
    QCOMPARE(child<QLineEdit>("Edit1")->toolTip(), QString());
    QCOMPARE(child<QLineEdit>("Edit2")->toolTip(), QString());
    QVERIFY(!child<QPushButton>("Button2")->isEnabled());
    QVERIFY(!child<QCheckBox>("ChB1")->isEnabled());
    QVERIFY(!m_form->changed());
}

void TestFormSetting::localWithAutoClose()
{
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvit.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("/opt/Medoc/db/Zvit.fdb");
    m_ctx->Connect.Medoc_server = QString();
    m_ctx->Connect.AutoCloseMedoc = true;
    m_form->show();

    auto *chb1 = child<QCheckBox>("ChB1");
    auto *button2 = child<QPushButton>("Button2");
    QVERIFY(chb1->isEnabled());
    QVERIFY(chb1->isChecked());
    QVERIFY(!button2->isEnabled());
    QCOMPARE(m_form->rememberedAutoClose(), 1);
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QStringLiteral("/opt/Medoc/db/Zvit.fdb"));
    QCOMPARE(child<QLineEdit>("Edit2")->toolTip(), m_ctx->lang.lngHintLocalServer);
    QCOMPARE(child<QLineEdit>("Edit1")->toolTip(), QString());

    chb1->click();
    QVERIFY(!chb1->isChecked());
    QVERIFY(button2->isEnabled());
    QCOMPARE(m_form->rememberedAutoClose(), TFormSetting::AutoCloseChanged);
    chb1->click();
    QVERIFY(chb1->isChecked());
    QVERIFY(button2->isEnabled());
    QVERIFY(m_form->changed());

    // After saving, the saved state is the remembered one again.
    QTest::mouseClick(button2, Qt::LeftButton);
    QVERIFY(!button2->isEnabled());
    QCOMPARE(m_form->rememberedAutoClose(), 1);
    chb1->click();
    QVERIFY(button2->isEnabled());
}

void TestFormSetting::stationHidesBrowse()
{
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/station.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("C:\\Medoc\\db\\Zvit.fdb");
    m_ctx->Connect.Medoc_server = QStringLiteral("srv/3050");
    m_form->show();
    QVERIFY(child<QToolButton>("SpeedButton1")->isHidden());
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QStringLiteral("C:\\Medoc\\db\\Zvit.fdb"));
    QCOMPARE(child<QLineEdit>("Edit2")->text(), QStringLiteral("srv/3050"));
    QCOMPARE(child<QLineEdit>("Edit2")->toolTip(), m_ctx->lang.lngHintServer);
    QVERIFY(!child<QCheckBox>("ChB1")->isEnabled());
    QVERIFY(!child<QPushButton>("Button2")->isEnabled());
}

void TestFormSetting::captionAndTexts()
{
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvit.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("x.fdb");
    m_ctx->firmName = QStringLiteral("ТОВ Ромашка");
    m_ctx->Connect.Filiya_Medoc = QStringLiteral("2");
    m_form->show();
    QCOMPARE(m_form->objectName(), QStringLiteral("FormSetting"));
    QCOMPARE(m_form->windowTitle(),
             QStringLiteral("Налаштування для підприємства \"ТОВ Ромашка\", ЄДРПОУ - 12345678, філія - 2"));
    QCOMPARE(child<QPushButton>("Button1")->text(), QStringLiteral("Зачинити"));
    QCOMPARE(child<QPushButton>("Button2")->text(), QStringLiteral("Зберіги"));
    QCOMPARE(child<QLabel>("Label1")->text(), QStringLiteral("Файл бази даних"));
    QCOMPARE(child<QLabel>("Label2")->text(), QStringLiteral("Сервер"));
    QCOMPARE(child<QCheckBox>("ChB1")->text(), QStringLiteral("Зачиняти M.E.Doc автоматично"));
    QCOMPARE(child<QPushButton>("Button4")->text(), QStringLiteral("Створити піктограму на робочому столі"));
    QCOMPARE(child<QPushButton>("Button5")->text(), QStringLiteral("Створити іконку в меню \"Пуск\""));
    QCOMPARE(child<QPushButton>("Button3")->text(), QStringLiteral("Перевірити"));
    QCOMPARE(child<QPushButton>("Button6")->text(), QStringLiteral("Скинути"));
    QCOMPARE(child<QToolButton>("SpeedButton1")->text(), QStringLiteral("..."));
    QCOMPARE(child<QToolButton>("SpeedButton2")->text(), QStringLiteral("..."));
}

void TestFormSetting::speedButton2DoesNotMarkChanged()
{
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvitnet.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("/srv/Zvit.fdb");
    m_ctx->Connect.Medoc_server = QStringLiteral("oldhost/3050");
    m_form->show();
    QTest::mouseClick(child<QToolButton>("SpeedButton2"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>("Edit2")->text(), GetComputerNameText() + QStringLiteral("/3050"));
    QVERIFY(!child<QPushButton>("Button2")->isEnabled());
    QVERIFY(!m_form->changed());
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(m_ui->dialogs.isEmpty());
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_ctx->Connect.Medoc_server, QStringLiteral("oldhost/3050"));
}

void TestFormSetting::unsavedQuestion_data()
{
    QTest::addColumn<int>("closeBy");  // 0 Button1, 1 close box, 2 Escape
    QTest::newRow("Button1") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("Escape") << 2;
}

void TestFormSetting::unsavedQuestion()
{
    QFETCH(int, closeBy);
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvitnet.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("/srv/old/Zvit.fdb");
    m_ctx->Connect.Medoc_server = QStringLiteral("oldhost/3050");
    m_form->show();
    m_ui->fileChoices.enqueue(QStringLiteral("/srv/new/Zvit.fdb"));
    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QVERIFY(m_form->changed());

    auto closeWindow = [&] {
        if (closeBy == 0)
            QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
        else if (closeBy == 1)
            m_form->close();
        else
            QTest::keyClick(m_form.get(), Qt::Key_Escape);
    };
    m_ui->answers.enqueue(DialogButton::No);
    closeWindow();
    QCOMPARE(m_ui->dialogs.size(), 1);
    QVERIFY(m_form->isVisible());
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QDir::toNativeSeparators(QStringLiteral("/srv/new/Zvit.fdb")));

    m_ui->answers.enqueue(DialogButton::Yes);
    closeWindow();
    QCOMPARE(m_ui->dialogs.size(), 2);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(readAll(folder() + QStringLiteral("FIRM_SETTINGS.INI")), FirmFile);
    QCOMPARE(m_ctx->Connect.Medoc_baza, QStringLiteral("/srv/old/Zvit.fdb"));
}

void TestFormSetting::saveWritesOnlyThreeKeys()
{
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvit.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("/srv/old/Zvit.fdb");
    m_ctx->Connect.Medoc_server = QStringLiteral("oldhost/3050");
    m_ctx->Connect.AutoCloseMedoc = true;
    m_form->show();
    m_ui->fileChoices.enqueue(QStringLiteral("/srv/new/Zvit.fdb"));
    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    child<QLineEdit>("Edit2")->setText(QStringLiteral("newhost/3051"));
    child<QCheckBox>("ChB1")->click();
    QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);

    QByteArray expected = FirmFile;
    // The chosen file as the system writes paths (backslashes on Windows).
    const QString chosen = QDir::toNativeSeparators(QStringLiteral("/srv/new/Zvit.fdb"));
    expected.replace("Medoc_baza=/srv/old/Zvit.fdb", "Medoc_baza=" + chosen.toUtf8());
    expected.replace("Medoc_server=oldhost/3050", "Medoc_server=newhost/3051");
    expected.replace("AutoCloseMedoc=1", "AutoCloseMedoc=0");
    QCOMPARE(readAll(folder() + QStringLiteral("FIRM_SETTINGS.INI")), expected);
    QCOMPARE(m_ctx->Connect.Medoc_baza, chosen);
    QCOMPARE(m_ctx->Connect.Medoc_server, QStringLiteral("newhost/3051"));
    QCOMPARE(m_ctx->Connect.AutoCloseMedoc, false);
    QVERIFY(!m_form->changed());
    QVERIFY(!child<QPushButton>("Button2")->isEnabled());

    // Saved: closing asks nothing.
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(m_ui->dialogs.isEmpty());
    QVERIFY(!m_form->isVisible());
}

void TestFormSetting::saveFailureKeepsEdits()
{
    QVERIFY(QFile::remove(folder() + QStringLiteral("FIRM_SETTINGS.INI")));
    QVERIFY(QDir(folder()).mkdir(QStringLiteral("FIRM_SETTINGS.INI")));
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvitnet.exe");
    m_ctx->Connect.Medoc_baza.clear();
    m_form->show();
    QVERIFY(m_form->changed());
    // The handler's failure is reported by the window; nothing leaves the click.
    QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs.at(0).caption, m_ctx->lang.lngError);
    QCOMPARE(m_ui->dialogs.at(0).kind, DialogKind::Error);
    QCOMPARE(m_ui->dialogs.at(0).text,
             m_ctx->lang.lngCannotWriteFile + QDir::toNativeSeparators(folder() + QStringLiteral("FIRM_SETTINGS.INI")));
    QVERIFY(m_form->changed());
    QVERIFY(child<QPushButton>("Button2")->isEnabled());
    QVERIFY(m_ctx->Connect.Medoc_baza.isEmpty());
}

void TestFormSetting::browseForFile()
{
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvit.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("/srv/old/Zvit.fdb");
    m_form->show();
    // No choice queued: the user cancels.
    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QStringLiteral("/srv/old/Zvit.fdb"));
    QVERIFY(!m_form->changed());
    QCOMPARE(m_ui->fileRequests.size(), 1);
    QCOMPARE(m_ui->fileRequests.at(0).caption, QStringLiteral("Відкрити файл..."));
    QCOMPARE(m_ui->fileRequests.at(0).filter, QStringLiteral("База даних Firebird (*.fdb)"));

    m_ui->fileChoices.enqueue(QStringLiteral("/data/Зві т/Zvit.fdb"));
    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QDir::toNativeSeparators(QStringLiteral("/data/Зві т/Zvit.fdb")));
    QVERIFY(m_form->changed());
    QVERIFY(child<QPushButton>("Button2")->isEnabled());
}

void TestFormSetting::editingMarksChanged()
{
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvitnet.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("/srv/Zvit.fdb");
    m_ctx->Connect.Medoc_server = QStringLiteral("srv/3050");
    m_form->show();
    auto *edit2 = child<QLineEdit>("Edit2");
    // Leaving an edit that was not typed into changes nothing.
    emit edit2->editingFinished();
    QVERIFY(!m_form->changed());
    edit2->setFocus();
    QTest::keyClicks(edit2, QStringLiteral("1"));
    QVERIFY(!m_form->changed());
    QTest::keyClick(edit2, Qt::Key_Return);
    QVERIFY(m_form->changed());
    QVERIFY(child<QPushButton>("Button2")->isEnabled());
    QCOMPARE(edit2->text(), QStringLiteral("srv/30501"));
}

void TestFormSetting::resetRestoresDefaults()
{
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvit.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("/elsewhere/Zvit.fdb");
    m_ctx->Connect.Medoc_server = QStringLiteral("keep/3050");
    m_form->show();
    QVERIFY(!m_form->changed());
    QTest::mouseClick(child<QPushButton>("Button6"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>("Edit1")->text(), medocLocalDatabase(QStringLiteral("/opt/Medoc/ezvit.exe")));
    QCOMPARE(child<QLineEdit>("Edit2")->text(), QStringLiteral("keep/3050"));  // local: server untouched
    QVERIFY(child<QCheckBox>("ChB1")->isEnabled());
    QVERIFY(m_form->changed());
}

void TestFormSetting::geometryKept()
{
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvit.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("x.fdb");
    m_form->show();
    QCOMPARE(m_form->pos(), QPoint(0, 0));
    m_form->move(30, 40);
    m_form->resize(480, 280);
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    const QByteArray settings = readAll(folder() + QStringLiteral("SETTINGS.INI"));
    QVERIFY(settings.contains("[FormSetting]"));
    QVERIFY(settings.contains("Width=480"));
    QVERIFY(settings.contains("Height=280"));

    auto second = std::make_unique<TFormSetting>(*m_ctx, m_medoc);
    second->show();
    QCOMPARE(second->pos(), m_form->pos());
    QCOMPARE(second->size(), QSize(480, 280));
}

void TestFormSetting::shortcuts()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    RedirectedFolders folders(home.path());
    QVERIFY(folders.isValid());
    const QString desktop = folders.desktop();
    const QString programs = folders.programs();
    QVERIFY(QDir().mkpath(desktop));
    QVERIFY(QDir().mkpath(programs));

    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvit.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("x.fdb");
    m_form->show();
    QTest::mouseClick(child<QPushButton>("Button4"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Button4"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Button5"), Qt::LeftButton);

    // System: Qt lists a shell link whose target is missing (no program is installed here) only
    // as a system file.
    const auto files = QDir::Files | QDir::System;
    QCOMPARE(QDir(desktop).entryList(files), QStringList{ShortcutFile});
    QCOMPARE(QDir(programs).entryList(files), QStringList{ShortcutFile});
    // The settings folder here is not the executable's, as with TAMBLIN_PROGRAM_FOLDER set: the
    // shortcuts still start the installed program, with its icon beside it.
    const QString programDir = QCoreApplication::applicationDirPath();
    QVERIFY(QDir::cleanPath(programDir) != QDir::cleanPath(folder()));
#ifdef _WIN32
    for (const QString &link : {desktop + QLatin1Char('/') + ShortcutFile, programs + QLatin1Char('/') + ShortcutFile}) {
        const auto read = Desktop::win::readShellLink(link);
        QVERIFY2(read, qPrintable(link));
        QCOMPARE(read->target, QDir::toNativeSeparators(programDir + QStringLiteral("/tamblin.exe")));
        QCOMPARE(read->iconPath, QDir::toNativeSeparators(programDir + QStringLiteral("/logo.ico")));
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(read->workingFolder)), QDir::cleanPath(folder()));
        QCOMPARE(shellLinkArguments(link), QString());
    }
#else
    const QString entry = QString::fromUtf8(readAll(desktop + QStringLiteral("/Tamblin.desktop")));
    QVERIFY2(entry.contains(QStringLiteral("Name=Tamblin")), qPrintable(entry));
    QVERIFY2(entry.contains(QDir(programDir).filePath(QStringLiteral("tamblin"))), qPrintable(entry));
    QVERIFY2(entry.contains(QStringLiteral("Icon=") + QDir(programDir).filePath(QStringLiteral("logo.ico"))),
             qPrintable(entry));
    QVERIFY2(!entry.contains(folder() + QStringLiteral("logo.ico")), qPrintable(entry));
#endif
    QVERIFY(m_ui->dialogs.isEmpty());
}

void TestFormSetting::shortcutFailureIsReported()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    RedirectedFolders folders(home.path());
    QVERIFY(folders.isValid());
    // The desktop "folder" is a file, which no user, root included, can write into.
    QFile file(folders.desktop());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvit.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("x.fdb");
    m_form->show();
    QTest::mouseClick(child<QPushButton>("Button4"), Qt::LeftButton);
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs.at(0).caption, m_ctx->lang.lngError);
    QCOMPARE(m_ui->dialogs.at(0).text,
             m_ctx->lang.lngCannotWriteFile + QDir::toNativeSeparators(folders.desktop() + QLatin1Char('/') + ShortcutFile));
}

void TestFormSetting::testConnectionSucceeds()
{
#ifdef _WIN32
    // No embedded engine here: the stand-in installer's database on the run's server, reached as a
    // networked M.E.Doc reaches it, first by the server's address, then by its host name.
    TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
    SandboxRun medoc;
    QVERIFY2(medoc.install(), qPrintable(medoc.errorString()));
    QVERIFY(medoc.shareWithServer());
    const QString path = medoc.serverDatabasePath();
    const QString firstServer = FirebirdFixture::serverAddress();
    const QString secondServer = QStringLiteral("localhost/%1").arg(FirebirdFixture::serverPort());
#else
    FirebirdFixture fb;
    QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
    const QString path = fb.createDatabase();
    QVERIFY2(!path.isEmpty(), qPrintable(fb.errorString()));
    const QString firstServer;  // the embedded engine
    const QString secondServer = FirebirdFixture::serverAddress();
#endif

    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvitnet.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("/saved/elsewhere.fdb");
    m_ctx->Connect.Medoc_server = QStringLiteral("savedhost/3050");
    m_form->show();
    // The values being edited are tested, not the saved ones.
    child<QLineEdit>("Edit1")->setText(path);
    child<QLineEdit>("Edit2")->setText(firstServer);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs[0].caption, QStringLiteral("Інформація"));
    QCOMPARE(m_ui->dialogs[0].text, QStringLiteral("З`єднання встановлено."));
    QCOMPARE(m_ui->dialogs[0].kind, DialogKind::Information);
    QCOMPARE(m_ctx->Connect.Medoc_baza, QStringLiteral("/saved/elsewhere.fdb"));

    TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
    child<QLineEdit>("Edit2")->setText(secondServer);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    QCOMPARE(m_ui->dialogs.size(), 2);
    QCOMPARE(m_ui->dialogs[1].text, QStringLiteral("З`єднання встановлено."));
    QCOMPARE(readAll(folder() + QStringLiteral("FIRM_SETTINGS.INI")), FirmFile);
}

void TestFormSetting::testConnectionReportsDatabaseError()
{
#ifdef _WIN32
    // A folder the run's server reaches under its Linux path (drive Z: under wine), through the
    // server as a networked M.E.Doc does.
    TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
    QTemporaryDir dir(QStringLiteral("Z:/tmp/tamblin-formsetting-XXXXXX"));
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString database = dir.path().mid(2) + QStringLiteral("/no-such-file.fdb");
    const QString server = FirebirdFixture::serverAddress();
#else
    FirebirdFixture fb;
    QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
    const QString database = fb.folder() + QStringLiteral("no-such-file.fdb");
    const QString server;  // the embedded engine
#endif
    m_ctx->Connect.Path_Medoc = QStringLiteral("/opt/Medoc/ezvitnet.exe");
    m_ctx->Connect.Medoc_baza = QStringLiteral("x.fdb");
    m_form->show();
    child<QLineEdit>("Edit1")->setText(database);
    child<QLineEdit>("Edit2")->setText(server);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs[0].caption, QStringLiteral("Помилка"));
    QCOMPARE(m_ui->dialogs[0].kind, DialogKind::Error);
    const QString text = m_ui->dialogs[0].text;
    QVERIFY(!text.isEmpty());
    QVERIFY(text != QStringLiteral("З`єднання встановлено."));
    // The database's own words about the missing file, without the password.
    QVERIFY2(text.contains(QStringLiteral("no-such-file.fdb")) || text.contains(QStringLiteral("I/O"), Qt::CaseInsensitive),
             qPrintable(text));
    QVERIFY(!text.contains(FirebirdFixture::password()));
}

QTEST_MAIN(TestFormSetting)
#include "tst_formsetting.moc"
