#include "ui/LanguageTable.h"
#include "ui/forms/TFormMarquee.h"
#include "ui/forms/TFormMyDialog.h"
#include "ui/forms/WidgetInteraction.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

class TestWidgetInteraction : public QObject
{
    Q_OBJECT

private:
    LanguageTable m_lang;
    std::unique_ptr<QWidget> m_main;
    TFormMyDialog *m_dialog = nullptr;
    TFormMarquee *m_marquee = nullptr;
    std::unique_ptr<WidgetInteraction> m_ui;

    // Runs action once a modal window is on screen (its loop is then running), as a user would.
    static void whenModalShown(std::function<void(QWidget *)> action)
    {
        auto check = std::make_shared<std::function<void()>>();
        *check = [action, check] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible())
                action(modal);
            else
                QTimer::singleShot(5, *check);
        };
        QTimer::singleShot(0, *check);
    }
    void whenShown(std::function<void()> action)
    {
        whenModalShown([action](QWidget *) { action(); });
    }

private slots:
    void init()
    {
        m_lang.load(QStringLiteral("uk"));
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(0, 0, 900, 500);
        m_main->show();
        m_dialog = new TFormMyDialog(m_lang, m_main.get());
        m_marquee = new TFormMarquee(m_main.get());
        m_ui = std::make_unique<WidgetInteraction>(m_dialog, m_marquee, m_main.get());
    }

    void cleanup()
    {
        m_ui.reset();
        m_main.reset();
    }

    void dialogCentresOverTheRightWindow_data()
    {
        QTest::addColumn<int>("ownerKind");  // 0 none, 1 other window, 2 an object that is no window
        QTest::newRow("no owner: main window") << 0;
        QTest::newRow("another window") << 1;
        QTest::newRow("not a window: main window") << 2;
    }

    void dialogCentresOverTheRightWindow()
    {
        QFETCH(int, ownerKind);
        QWidget other;
        other.setGeometry(500, 400, 300, 200);
        other.show();
        QObject plain;
        QObject *owner = ownerKind == 0 ? nullptr : ownerKind == 1 ? static_cast<QObject *>(&other) : &plain;
        const QRect expected = ownerKind == 1 ? other.geometry() : m_main->geometry();

        whenShown([this] { m_dialog->findChild<QPushButton *>(QStringLiteral("SpeedButtonYes"))->click(); });
        QCOMPARE(m_ui->showMyDialog(m_lang.lngWarning, m_lang.lngAskExit, DialogKind::Confirmation,
                                    buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), owner),
                 DialogButton::Yes);
        const DialogLayout &l = m_dialog->lastLayout();
        QCOMPARE(l.left, expected.x() + (expected.width() - l.width) / 2);
        QCOMPARE(l.top, expected.y() + (expected.height() - l.height) / 2);
        QCOMPARE(m_dialog->windowTitle(), m_lang.lngWarning);
    }

    void realDialogThroughTheSeam()
    {
        auto closeWhenShown = std::make_shared<std::function<void()>>();
        *closeWhenShown = [this, closeWhenShown] {
            if (m_dialog->isVisible())
                m_dialog->close();
            else
                QTimer::singleShot(5, m_dialog, *closeWhenShown);
        };
        QTimer::singleShot(0, m_dialog, *closeWhenShown);
        QCOMPARE(m_ui->showMyDialog(m_lang.lngInformation, m_lang.lngQueryCreated, DialogKind::Information,
                                    buttonBit(DialogButton::OK)),
                 DialogButton::OK);
    }

    // The file choice is the system's file dialog over the owner: the user's pick comes back,
    // a cancel gives nothing.
    void fileChoiceThroughTheSeam()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rows.csv"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QString title;
        QStringList filters;
        whenModalShown([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept();  // the file dialog checks the choice first
        });
        QCOMPARE(m_ui->chooseFileToOpen(QStringLiteral("Відкрити файл..."), QStringLiteral("Таблиці (*.csv)")), file);
        QCOMPARE(title, QStringLiteral("Відкрити файл..."));
        QCOMPARE(filters, QStringList{QStringLiteral("Таблиці (*.csv)")});

        whenModalShown([](QWidget *modal) { modal->close(); });
        QCOMPARE(m_ui->chooseFileToOpen(QString(), QStringLiteral("*.csv")), QString());
    }

    void marqueeThroughTheSeam()
    {
        m_ui->showMarquee(m_lang.lngCreatingQuery);
        QVERIFY(m_marquee->isVisible());
        QCOMPARE(m_marquee->text(), m_lang.lngCreatingQuery);
        QVERIFY(!m_ui->cancelRequested());
        QTest::keyClick(m_marquee, Qt::Key_Escape);
        QVERIFY(m_ui->cancelRequested());
        m_ui->hideMarquee();
        QVERIFY(!m_marquee->isVisible());
        QVERIFY(!m_marquee->findChild<QTimer *>("Timer2")->isActive());
    }

    void processEventsDeliversPendingWork()
    {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        m_ui->processEvents();
        QVERIFY(ran);
    }

    void sleepServesTheWindows()
    {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        m_ui->showMarquee(QStringLiteral("Підключення до бази"));
        const int before = m_marquee->frame();
        m_ui->sleep(300);
        QVERIFY(ran);
        // The indicator kept turning during the wait.
        QVERIFY(m_marquee->frame() != before);
        m_ui->hideMarquee();
    }

    void zeroAndNegativeSleepReturn()
    {
        m_ui->sleep(0);
        m_ui->sleep(-5);
        QVERIFY(!m_marquee->isVisible());
    }

    void missingWindowsAreHarmless()
    {
        WidgetInteraction bare(nullptr, nullptr, nullptr);
        QCOMPARE(bare.showMyDialog("c", "t", DialogKind::Warning, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No)), DialogButton::No);
        bare.showMarquee(QStringLiteral("x"));
        bare.hideMarquee();
        QVERIFY(!bare.cancelRequested());
    }
};

QTEST_MAIN(TestWidgetInteraction)
#include "tst_widgetinteraction.moc"
