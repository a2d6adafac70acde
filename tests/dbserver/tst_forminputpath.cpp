#include "dbserver/forms/TFormInputPathFBBase.h"
#include "dbserver/forms/TFormScanPort.h"
#include "settings/IniFile.h"
#include "settings/SessionContext.h"
#include "support/RequireService.h"
#include "support/RequireChild.h"
#include "support/FakeInteraction.h"
#include "support/SessionFixture.h"
#include "support/FileSizeLimit.h"
#include "support/FirebirdFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestFormInputPath : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsServerParts_data();
    void showsServerParts();
    void portRulesOnClose_data();
    void portRulesOnClose();
    void scannerChoiceShownAndKept();
    void statusAtOpening_data();
    void statusAtOpening();
    void textsOfTheWindow();
    void geometry();
    void unwritableGeometryIsReportedAndPathKept();
    void testUsesStoredPath();
    void testFailsForWrongFile();

private:
    template<typename T> T *child(const char *name) const { return requireChild<T>(m_form.get(), name); }
    QColor statusColor() const { return child<QLineEdit>("Edit3")->palette().color(QPalette::Base); }

    std::unique_ptr<SessionFixture<SessionContext>> m_fx;
    SessionContext *m_ctx = nullptr;
    FakeInteraction *m_ui = nullptr;
    std::unique_ptr<TFormInputPathFBBase> m_form;
};

void TestFormInputPath::init()
{
    m_fx = std::make_unique<SessionFixture<SessionContext>>();
    QVERIFY(m_fx->isValid());
    m_ctx = &m_fx->ctx;
    m_ui = &m_fx->ui;
    m_ctx->settings.dbPassword = FirebirdFixture::password();
    m_ctx->Connect.Medoc_baza = QStringLiteral("C:\\Medoc\\db\\Zvit.fdb");
    m_ctx->Connect.Medoc_server = QStringLiteral("FBServer/3050");
    m_form = std::make_unique<TFormInputPathFBBase>(*m_ctx);
}

void TestFormInputPath::cleanup()
{
    m_form.reset();
    m_fx.reset();
}

void TestFormInputPath::showsServerParts_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("usual") << "FBServer/3050" << "FBServer" << 3050;
    QTest::newRow("other port") << "db-host/3055" << "db-host" << 3055;
    QTest::newRow("no slash") << "FBServer" << "FBServer" << 3050;
    QTest::newRow("port text not a number") << "FBServer/30a" << "FBServer" << 3050;
    QTest::newRow("port from the scanner above 9999") << "FBServer/40000" << "FBServer" << 40000;
}

void TestFormInputPath::showsServerParts()
{
    QFETCH(QString, server);
    QFETCH(QString, host);
    QFETCH(int, port);
    m_ctx->Connect.Medoc_server = server;
    m_form->show();
    QCOMPARE(child<QLineEdit>("Edit2")->text(), host);
    QVERIFY(!child<QLineEdit>("Edit2")->isEnabled());
    QCOMPARE(child<QSpinBox>("SpinEdit1")->value(), port);
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QStringLiteral("C:\\Medoc\\db\\Zvit.fdb"));
    // Closing without changes keeps the text exactly as it was.
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_ctx->Connect.Medoc_server, server);
    QCOMPARE(m_ctx->Connect.Medoc_baza, QStringLiteral("C:\\Medoc\\db\\Zvit.fdb"));
}

void TestFormInputPath::portRulesOnClose_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("closeBy");  // 0 Button1, 1 close box, 2 Escape
    QTest::addColumn<QString>("expected");
    QTest::newRow("3051 by button") << "FBServer/3050" << 3051 << 0 << "FBServer/3051";
    QTest::newRow("3051 by close box") << "FBServer/3050" << 3051 << 1 << "FBServer/3051";
    QTest::newRow("3051 by Escape") << "FBServer/3050" << 3051 << 2 << "FBServer/3051";
    QTest::newRow("back to 3050 keeps text") << "FBServer/3052" << 3050 << 0 << "FBServer/3052";
    QTest::newRow("no slash gets one") << "FBServer" << 3060 << 0 << "FBServer/3060";
}

void TestFormInputPath::portRulesOnClose()
{
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(int, closeBy);
    QFETCH(QString, expected);
    m_ctx->Connect.Medoc_server = server;
    m_form->show();
    child<QSpinBox>("SpinEdit1")->setValue(port);
    child<QLineEdit>("Edit1")->setText(QStringLiteral("D:\\Новий шлях\\Zvit.fdb"));
    if (closeBy == 0)
        QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    else if (closeBy == 1)
        m_form->close();
    else
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_ctx->Connect.Medoc_server, expected);
    QCOMPARE(m_ctx->Connect.Medoc_baza, QStringLiteral("D:\\Новий шлях\\Zvit.fdb"));
}

void TestFormInputPath::scannerChoiceShownAndKept()
{
    m_form->show();
    TFormScanPort *scanner = m_form->scanPortWindow();
    QVERIFY(scanner);
    bool scannerWasShown = false;
    // Stands in for a user who picks port 3052 in the scanner.
    QTimer::singleShot(0, scanner, [&] {
        scannerWasShown = scanner->isVisible();
        m_ctx->Connect.Medoc_server = QStringLiteral("FBServer/3052");
        scanner->accept();
    });
    QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(scannerWasShown);
    QCOMPARE(child<QSpinBox>("SpinEdit1")->value(), 3052);

    child<QSpinBox>("SpinEdit1")->setValue(3050);
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(m_ctx->Connect.Medoc_server, QStringLiteral("FBServer/3052"));
}

void TestFormInputPath::statusAtOpening_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("uk unreachable") << "uk" << true << "Не підключено" << QColor(255, 204, 204);
    QTest::newRow("uk reached") << "uk" << false << "Підключено" << QColor(204, 255, 204);
    QTest::newRow("ru unreachable") << "ru" << true << "Не подключено" << QColor(255, 204, 204);
    QTest::newRow("ru reached") << "ru" << false << "Подключено" << QColor(204, 255, 204);
}

void TestFormInputPath::statusAtOpening()
{
    QFETCH(QString, lang);
    QFETCH(bool, unreachable);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    m_ctx->lang.load(lang);
    m_ctx->DatabaseUnreachable = unreachable;
    m_form->show();
    QCOMPARE(child<QLineEdit>("Edit3")->text(), text);
    QCOMPARE(statusColor(), color);
    QVERIFY(child<QLineEdit>("Edit3")->font().bold());
}

void TestFormInputPath::textsOfTheWindow()
{
    m_form->show();
    QCOMPARE(m_form->objectName(), QStringLiteral("FormInputPathFBBase"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Підключення до БД M.E.Doc"));
    QVERIFY(child<QLabel>("Label1")->text().startsWith(QStringLiteral("Виберіть файл бази даних на сервері.")));
    QVERIFY(child<QLabel>("Label1")->wordWrap());
    QCOMPARE(child<QLabel>("Label3")->text(), QStringLiteral("Шлях до бази даних на сервері"));
    QCOMPARE(child<QLabel>("Label4")->text(), QStringLiteral("Сервер"));
    QCOMPARE(child<QLabel>("Label2")->text(), QStringLiteral("Порт"));
    QCOMPARE(child<QPushButton>("Button2")->text(), QStringLiteral("Сканувати"));
    QCOMPARE(child<QPushButton>("Button3")->text(), QStringLiteral("Перевірити"));
    QCOMPARE(child<QPushButton>("Button1")->text(), QStringLiteral("Закрити"));
}

void TestFormInputPath::geometry()
{
    const QString settings = m_ctx->ProgramFolder + QStringLiteral("SETTINGS.INI");
    m_form->show();
    QCOMPARE(m_form->pos(), QPoint(0, 0));
    QCOMPARE(m_form->size(), QSize(TFormInputPathFBBase::DesignedWidth, TFormInputPathFBBase::DesignedHeight));
    m_form->move(40, 50);
    m_form->resize(500, 320);
    m_form->close();
    {
        IniFile ini(settings);
        QCOMPARE(ini.readInteger(QStringLiteral("FormInputPathFBBase"), QStringLiteral("Left"), -1), m_form->x());
        QCOMPARE(ini.readInteger(QStringLiteral("FormInputPathFBBase"), QStringLiteral("Top"), -1), m_form->y());
        QCOMPARE(ini.readInteger(QStringLiteral("FormInputPathFBBase"), QStringLiteral("Width"), -1), 500);
        QCOMPARE(ini.readInteger(QStringLiteral("FormInputPathFBBase"), QStringLiteral("Height"), -1), 320);
    }
    {
        IniFile ini(settings);
        ini.writeInteger(QStringLiteral("FormInputPathFBBase"), QStringLiteral("Left"), 70);
        ini.writeInteger(QStringLiteral("FormInputPathFBBase"), QStringLiteral("Top"), 80);
        ini.writeInteger(QStringLiteral("FormInputPathFBBase"), QStringLiteral("Width"), 520);
        ini.writeInteger(QStringLiteral("FormInputPathFBBase"), QStringLiteral("Height"), 330);
        QVERIFY(ini.save());
    }
    m_form->show();
    QCOMPARE(m_form->pos(), QPoint(70, 80));
    QCOMPARE(m_form->size(), QSize(520, 330));
}

void TestFormInputPath::unwritableGeometryIsReportedAndPathKept()
{
    const QString settings = m_ctx->ProgramFolder + QStringLiteral("SETTINGS.INI");
    QFile filler(settings);
    QVERIFY(filler.open(QIODevice::WriteOnly));
    filler.write("; " + QByteArray(8000, 'z') + "\n");
    filler.close();
    m_form->show();
    child<QLineEdit>("Edit1")->setText(QStringLiteral("D:\\Data\\Zvit.fdb"));
    child<QSpinBox>("SpinEdit1")->setValue(3051);
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        m_form->close();
    }
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs.at(0).kind, DialogKind::Error);
    QCOMPARE(m_ui->dialogs.at(0).text,
             QStringLiteral("Не вдалося записати файл ") + QDir::toNativeSeparators(settings));
    QCOMPARE(IniFile(settings).readInteger(QStringLiteral("FormInputPathFBBase"), QStringLiteral("Left"), -1), -1);
    // The edited path and port still reach the firm's settings in memory.
    QCOMPARE(m_ctx->Connect.Medoc_baza, QStringLiteral("D:\\Data\\Zvit.fdb"));
    QCOMPARE(m_ctx->Connect.Medoc_server, QStringLiteral("FBServer/3051"));
}

void TestFormInputPath::testUsesStoredPath()
{
    TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
    FirebirdFixture fb;
    QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
    const QString path = fb.createDatabase();
    QVERIFY2(!path.isEmpty(), qPrintable(fb.errorString()));

    m_ctx->Connect.Medoc_baza = path;
    m_ctx->Connect.Medoc_server = FirebirdFixture::serverAddress();
    m_ctx->DatabaseUnreachable = true;
    m_form->show();
    QCOMPARE(child<QLineEdit>("Edit3")->text(), QStringLiteral("Не підключено"));

    const QString wrong = fb.folder() + QStringLiteral("missing/Zvit.fdb");
    child<QLineEdit>("Edit1")->setText(wrong);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    // The stored path was tried, not the one being typed.
    QVERIFY(!m_ctx->DatabaseUnreachable);
    QCOMPARE(child<QLineEdit>("Edit3")->text(), QStringLiteral("Підключено"));
    QCOMPARE(statusColor(), QColor(204, 255, 204));
    QCOMPARE(m_ctx->Connect.Medoc_baza, path);
    QCOMPARE(m_ui->marquees, QList<QString>{QStringLiteral("Підключення до бази")});

    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(m_ctx->Connect.Medoc_baza, wrong);
    QCOMPARE(m_ctx->Connect.Medoc_server, FirebirdFixture::serverAddress());
}

void TestFormInputPath::testFailsForWrongFile()
{
    TAMBLIN_REQUIRE_SERVICE(FirebirdFixture::serverRunning(), FirebirdFixture::serverMissingMessage());
    FirebirdFixture fb;
    QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
    m_ctx->Connect.Medoc_baza = fb.folder() + QStringLiteral("no-such.fdb");
    m_ctx->Connect.Medoc_server = FirebirdFixture::serverAddress();
    m_ctx->DatabaseUnreachable = false;
    m_form->show();
    QCOMPARE(child<QLineEdit>("Edit3")->text(), QStringLiteral("Підключено"));
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(m_ctx->DatabaseUnreachable);
    // The Russian words appear after Test in the Ukrainian interface too.
    QCOMPARE(child<QLineEdit>("Edit3")->text(), QStringLiteral("Не підключено"));
    QCOMPARE(statusColor(), QColor(255, 204, 204));
    QVERIFY(m_ui->dialogs.isEmpty());
}

QTEST_MAIN(TestFormInputPath)
#include "tst_forminputpath.moc"
