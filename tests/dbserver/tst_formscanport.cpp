#include "dbserver/forms/TFormScanPort.h"
#include "dbserver/forms/TNewThread.h"
#include "settings/SessionContext.h"
#include "support/RequireService.h"
#include "support/RequireChild.h"
#include "support/FakeInteraction.h"
#include "support/FirebirdFixture.h"
#include "support/SessionFixture.h"
#include "support/LoopbackPorts.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

// The scanner window against real sockets on 127.0.0.1 only.

class TestFormScanPort : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showingSetsTexts();
    void scanListsOpenPorts();
    void selectTakesChosenPort_data();
    void selectTakesChosenPort();
    void badServer();
    void firstAboveLast();
    void closingRefusedWhileScanning();
    void stopAnsweredNo();
    void stopAnsweredYes();
    void starMovesAndJumpsBack();
    void destroyedMidScan();
    void findsFirebirdServer();

private:
    template<typename T> T *child(const char *name) const { return requireChild<T>(m_form.get(), name); }
    QStringList listed() const;
    void waitForIdle();

    std::unique_ptr<SessionFixture<SessionContext>> m_fx;
    SessionContext *m_ctx = nullptr;
    FakeInteraction *m_ui = nullptr;
    std::unique_ptr<TFormScanPort> m_form;
};

void TestFormScanPort::init()
{
    m_fx = std::make_unique<SessionFixture<SessionContext>>();
    QVERIFY(m_fx->isValid());
    m_ctx = &m_fx->ctx;
    m_ui = &m_fx->ui;
    m_ctx->Connect.Medoc_server = QStringLiteral("127.0.0.1/3050");
    m_form = std::make_unique<TFormScanPort>(*m_ctx);
}

void TestFormScanPort::cleanup()
{
    m_form.reset();
    m_fx.reset();
}

QStringList TestFormScanPort::listed() const
{
    auto *sg1 = child<QTableWidget>("SG1");
    QStringList result;
    for (int r = 0; r < sg1->rowCount(); ++r)
        result.append(sg1->item(r, 0)->text());
    return result;
}

void TestFormScanPort::waitForIdle()
{
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("Button3")->isEnabled(), 60000);
}

void TestFormScanPort::showingSetsTexts()
{
    m_ctx->Connect.Medoc_server = QStringLiteral("FBServer/3050");
    m_form->show();
    QCOMPARE(m_form->objectName(), QStringLiteral("FormScanPort"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Сканер портів"));
    QCOMPARE(child<QLabel>("Label1")->text(), QStringLiteral("Відкриті порти на \"FBServer\""));
    QCOMPARE(child<QLabel>("Label2")->text(), QStringLiteral("З"));
    QCOMPARE(child<QLabel>("Label3")->text(), QStringLiteral("По"));
    QCOMPARE(child<QLabel>("Label4")->text(), QStringLiteral("Скануємо порт"));
    QCOMPARE(child<QPushButton>("Button3")->text(), QStringLiteral("Старт"));
    QCOMPARE(child<QPushButton>("Button4")->text(), QStringLiteral("Стоп"));
    QCOMPARE(child<QPushButton>("Button2")->text(), QStringLiteral("Вибрати"));
    QCOMPARE(child<QPushButton>("Button1")->text(), QStringLiteral("Закрити"));
    QCOMPARE(child<QSpinBox>("SpinEdit1")->value(), 3048);
    QCOMPARE(child<QSpinBox>("SpinEdit2")->value(), 3052);
    QCOMPARE(child<QSpinBox>("SpinEdit2")->maximum(), 65535);
    QCOMPARE(child<QSpinBox>("SpinEdit1")->minimum(), 0);
    QVERIFY(!child<QPushButton>("Button2")->isEnabled());
    QVERIFY(!child<QPushButton>("Button4")->isEnabled());
    QVERIFY(child<QPushButton>("Button3")->isEnabled());
    QVERIFY(!child<QLineEdit>("Edit1")->isEnabled());
    QCOMPARE(child<QTableWidget>("SG1")->width(), 200);
}

void TestFormScanPort::scanListsOpenPorts()
{
    PortBlock net;
    QVERIFY(net.open(6, {1, 4}));
    m_form->show();
    child<QSpinBox>("SpinEdit1")->setValue(net.base);
    child<QSpinBox>("SpinEdit2")->setValue(net.base + 5);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);

    QVERIFY(m_form->isScanning());
    QVERIFY(!child<QPushButton>("Button3")->isEnabled());
    QVERIFY(!child<QPushButton>("Button2")->isEnabled());
    QVERIFY(child<QPushButton>("Button4")->isEnabled());
    QVERIFY(child<QTimer>("Timer1")->isActive());
    waitForIdle();

    QCOMPARE(listed(), (QStringList{QString::number(net.base + 1), QString::number(net.base + 4)}));
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs[0].caption, QStringLiteral("Попередження"));
    QCOMPARE(m_ui->dialogs[0].text, QStringLiteral("Сканування закінчено."));
    QCOMPARE(m_ui->dialogs[0].kind, DialogKind::Information);
    QCOMPARE(m_ui->dialogs[0].buttons, buttonBit(DialogButton::OK));
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QString::number(net.base + 5));
    QVERIFY(child<QPushButton>("Button2")->isEnabled());
    QVERIFY(!child<QPushButton>("Button4")->isEnabled());
    QVERIFY(!child<QTimer>("Timer1")->isActive());
    QCOMPARE(child<QProgressBar>("psb1")->value(), 0);
    QCOMPARE(child<QLabel>("Panels0")->text(), QString());

    // A closed listener disappears from the next scan.
    net.servers.front()->close();
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(listed(), QStringList{QString::number(net.base + 4)});

    // Showing the window again starts from an empty list; the port boxes keep their values.
    m_form->hide();
    m_form->show();
    QVERIFY(listed().isEmpty());
    QVERIFY(!child<QPushButton>("Button2")->isEnabled());
    QCOMPARE(child<QSpinBox>("SpinEdit1")->value(), net.base);
}

void TestFormScanPort::selectTakesChosenPort_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("offset");

    QTest::newRow("first row by default") << "127.0.0.1/3050" << -1 << 0;
    QTest::newRow("second row chosen") << "127.0.0.1/3050" << 1 << 2;
    QTest::newRow("server without port") << "127.0.0.1" << 1 << 2;
}

void TestFormScanPort::selectTakesChosenPort()
{
    QFETCH(QString, server);
    QFETCH(int, row);
    QFETCH(int, offset);

    PortBlock net;
    QVERIFY(net.open(3, {0, 2}));
    m_ctx->Connect.Medoc_server = server;
    m_form->show();
    child<QSpinBox>("SpinEdit1")->setValue(net.base);
    child<QSpinBox>("SpinEdit2")->setValue(net.base + 2);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(listed().size(), 2);

    if (row >= 0)
        child<QTableWidget>("SG1")->setCurrentCell(row, 0);
    QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
    QCOMPARE(m_ctx->Connect.Medoc_server, QStringLiteral("127.0.0.1/") + QString::number(net.base + offset));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
}

void TestFormScanPort::badServer()
{
    m_ctx->Connect.Medoc_server = QStringLiteral("no.such.host.invalid/3050");
    m_form->show();
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs[0].caption, QStringLiteral("Попередження"));
    QCOMPARE(m_ui->dialogs[0].text, QStringLiteral("Неправильна адреса сервера або сервер відключений."));
    QCOMPARE(m_ui->dialogs[0].kind, DialogKind::Error);
    QCOMPARE(m_ui->dialogs[0].buttons, buttonBit(DialogButton::OK));
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QString());  // no port tried
    QVERIFY(!child<QPushButton>("Button2")->isEnabled());
    QVERIFY(!child<QPushButton>("Button4")->isEnabled());
    QVERIFY(!child<QTimer>("Timer1")->isActive());
    QCOMPARE(m_ctx->Connect.Medoc_server, QStringLiteral("no.such.host.invalid/3050"));
}

void TestFormScanPort::firstAboveLast()
{
    m_form->show();
    child<QSpinBox>("SpinEdit1")->setValue(3052);
    child<QSpinBox>("SpinEdit2")->setValue(3048);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    waitForIdle();
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs[0].text, QStringLiteral("Сканування закінчено."));
    QVERIFY(listed().isEmpty());
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QString());
    QVERIFY(!child<QPushButton>("Button2")->isEnabled());
}

void TestFormScanPort::closingRefusedWhileScanning()
{
    m_ui->answers.enqueue(DialogButton::Yes);
    m_form->show();
    child<QSpinBox>("SpinEdit1")->setValue(1);
    child<QSpinBox>("SpinEdit2")->setValue(65535);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    QTRY_VERIFY(!child<QLineEdit>("Edit1")->text().isEmpty());

    QVERIFY(!m_form->close());
    QVERIFY(m_form->isVisible());
    m_form->reject();
    QVERIFY(m_form->isVisible());
    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    QVERIFY(m_form->isVisible());
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(m_form->isVisible());

    QTest::mouseClick(child<QPushButton>("Button4"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>("Button4")->isEnabled());
    waitForIdle();
    QVERIFY(child<QLineEdit>("Edit1")->text().toInt() < 65535);

    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
}

void TestFormScanPort::stopAnsweredNo()
{
    const int first = 43000;
    const int last = 43060;
    m_ui->answers.enqueue(DialogButton::No);
    bool stopEnabledAgain = false;
    auto *edit1 = child<QLineEdit>("Edit1");
    auto *button4 = child<QPushButton>("Button4");
    connect(edit1, &QLineEdit::textChanged, this, [&](const QString &text) {
        if (text == QString::number(first + 10))
            QTest::mouseClick(button4, Qt::LeftButton);
        if (text == QString::number(first + 12))
            stopEnabledAgain = button4->isEnabled();
    });
    m_form->show();
    child<QSpinBox>("SpinEdit1")->setValue(first);
    child<QSpinBox>("SpinEdit2")->setValue(last);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    waitForIdle();

    QCOMPARE(m_ui->dialogs.size(), 2);
    QCOMPARE(m_ui->dialogs[0].caption, QStringLiteral("Попередження"));
    QCOMPARE(m_ui->dialogs[0].text, QStringLiteral("Зупинити сканування?"));
    QCOMPARE(m_ui->dialogs[0].kind, DialogKind::Information);
    QCOMPARE(m_ui->dialogs[0].buttons, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No));
    QCOMPARE(m_ui->dialogs[1].text, QStringLiteral("Сканування закінчено."));
    QVERIFY(stopEnabledAgain);
    QCOMPARE(edit1->text(), QString::number(last));  // the scan went on to the end
}

void TestFormScanPort::stopAnsweredYes()
{
    PortBlock net;
    QVERIFY(net.open(3, {1}));
    m_ui->answers.enqueue(DialogButton::Yes);
    auto *edit1 = child<QLineEdit>("Edit1");
    auto *button4 = child<QPushButton>("Button4");
    QStringList tried;
    connect(edit1, &QLineEdit::textChanged, this, [&](const QString &text) {
        tried.append(text);
        if (text == QString::number(net.base + 2))
            QTest::mouseClick(button4, Qt::LeftButton);
    });
    m_form->show();
    child<QSpinBox>("SpinEdit1")->setValue(net.base);
    child<QSpinBox>("SpinEdit2")->setValue(net.base + 2000);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    waitForIdle();

    // The port in progress when stop was pressed is finished; the next one is not started.
    QCOMPARE(tried, (QStringList{QString::number(net.base), QString::number(net.base + 1),
                                 QString::number(net.base + 2)}));
    QCOMPARE(m_ui->dialogs.size(), 2);
    QCOMPARE(m_ui->dialogs[0].text, QStringLiteral("Зупинити сканування?"));
    QCOMPARE(m_ui->dialogs[1].text, QStringLiteral("Сканування закінчено."));
    QCOMPARE(listed(), QStringList{QString::number(net.base + 1)});
    QVERIFY(child<QPushButton>("Button2")->isEnabled());
    QVERIFY(!button4->isEnabled());
}

void TestFormScanPort::starMovesAndJumpsBack()
{
    m_form->setStarPosition(0);
    auto *panel = child<QLabel>("Panels0");
    QStringList shown;
    for (int i = 0; i < 13; ++i) {
        m_form->Timer1Timer();
        shown.append(panel->text());
    }
    QCOMPARE(shown[0], QStringLiteral(" *"));
    QCOMPARE(shown[1], QStringLiteral("  *"));
    QCOMPARE(shown[10], QString(11, QLatin1Char(' ')) + QLatin1Char('*'));
    QCOMPARE(shown[11], QStringLiteral(" *"));
    QCOMPARE(shown[12], QStringLiteral("  *"));
    QCOMPARE(m_form->starPosition(), 2);
    QCOMPARE(child<QTimer>("Timer1")->interval(), 1000);
}

void TestFormScanPort::destroyedMidScan()
{
    m_form->show();
    child<QSpinBox>("SpinEdit1")->setValue(1);
    child<QSpinBox>("SpinEdit2")->setValue(65535);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    QTRY_VERIFY(!child<QLineEdit>("Edit1")->text().isEmpty());
    m_form.reset();
    // The abandoned worker ends without handing anything off: no question, no message.
    QVERIFY(m_ui->dialogs.isEmpty());
}

void TestFormScanPort::findsFirebirdServer()
{
    const int port = FirebirdFixture::serverPort();
    const QString portText = QString::number(port);
    TAMBLIN_REQUIRE_SERVICE(loopbackPortOpen(port), FirebirdFixture::serverMissingMessage());
    m_ctx->Connect.Medoc_server = QStringLiteral("127.0.0.1/%1").arg(port + 1);
    m_form->show();
    child<QSpinBox>("SpinEdit1")->setValue(port - 2);
    child<QSpinBox>("SpinEdit2")->setValue(port + 2);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    waitForIdle();
    QVERIFY(listed().contains(portText));
    child<QTableWidget>("SG1")->setCurrentCell(int(listed().indexOf(portText)), 0);
    QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
    QCOMPARE(m_ctx->Connect.Medoc_server, QStringLiteral("127.0.0.1/") + portText);
}

QTEST_MAIN(TestFormScanPort)
#include "tst_formscanport.moc"
