#include "ui/LanguageTable.h"
#include "ui/forms/TFormMyDialog.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include <functional>
#include <memory>

namespace {

const char *const kButtonNames[] = {
    "SpeedButtonYes", "SpeedButtonNo", "SpeedButtonOK", "SpeedButtonCancel",
    "SpeedButtonAbort", "SpeedButtonRetry", "SpeedButtonIgnore", "SpeedButtonAll",
    "SpeedButtonNoToAll", "SpeedButtonYesToAll", "SpeedButtonHelp", "SpeedButtonClose"};

// Runs action once the dialog is on screen (the modal loop is then running).
void whenShown(QWidget *dialog, std::function<void()> action)
{
    auto check = std::make_shared<std::function<void()>>();
    *check = [dialog, action, check] {
        if (dialog->isVisible())
            action();
        else
            QTimer::singleShot(5, dialog, *check);
    };
    QTimer::singleShot(0, dialog, *check);
}

// Answers the dialog as a user does once it is on screen: a click on the button.
void answerWhenShown(QWidget *dialog, DialogButton answer)
{
    whenShown(dialog, [dialog, answer] {
        dialog->findChild<QPushButton *>(QLatin1String(kButtonNames[int(answer)]))->click();
    });
}

int lineHeightOf(const QLabel *label)
{
    return qCeil(QFontMetricsF(label->font()).lineSpacing());
}

int textWidthOf(const QLabel *label, const QString &line)
{
    return qCeil(QFontMetricsF(label->font()).horizontalAdvance(line));
}

} // namespace

class TestFormMyDialog : public QObject
{
    Q_OBJECT

private:
    LanguageTable m_lang;
    QWidget *m_main = nullptr;
    TFormMyDialog *m_dialog = nullptr;

    QPushButton *button(const char *name) const { return m_dialog->findChild<QPushButton *>(name); }
    QLabel *label() const { return m_dialog->findChild<QLabel *>("Label1"); }

private slots:
    void init()
    {
        m_lang = LanguageTable();
        m_lang.load(QStringLiteral("uk"));
        m_main = new QWidget;
        m_main->setWindowTitle(QStringLiteral("main"));
        m_main->setGeometry(100, 80, 800, 600);
        m_main->show();
        m_dialog = new TFormMyDialog(m_lang, m_main);
    }

    void cleanup()
    {
        delete m_main;  // owns the dialog
        m_main = nullptr;
        m_dialog = nullptr;
    }

    void controlsCarryDesignerNames()
    {
        QCOMPARE(m_dialog->objectName(), QStringLiteral("FormMyDialog"));
        QVERIFY(m_dialog->findChild<QLabel *>("Image1"));
        QVERIFY(m_dialog->findChild<QLabel *>("Label1"));
        QVERIFY(m_dialog->findChild<QTimer *>("Timer1"));
        QCOMPARE(m_dialog->findChild<QTimer *>("Timer1")->interval(), 10);
        // The pictures come with the first message.
        answerWhenShown(m_dialog, DialogButton::OK);
        m_dialog->ShowMyDialog("a", "b", DialogKind::Information, buttonBit(DialogButton::OK), m_main);
        for (const char *name : kButtonNames) {
            QPushButton *b = button(name);
            QVERIFY2(b, name);
            QCOMPARE(b->size(), QSize(100, 25));
            QVERIFY2(!b->icon().isNull(), name);
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
        QVERIFY(!(m_dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(m_dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(m_dialog->windowFlags() & Qt::WindowCloseButtonHint);
    }

    void answerIsReturned_data()
    {
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes of yes no") << (buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No)) << int(DialogButton::Yes);
        QTest::newRow("no of yes no") << (buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No)) << int(DialogButton::No);
        QTest::newRow("ok") << buttonBit(DialogButton::OK) << int(DialogButton::OK);
        QTest::newRow("retry") << (buttonBit(DialogButton::Abort) | buttonBit(DialogButton::Retry) | buttonBit(DialogButton::Ignore)) << int(DialogButton::Retry);
    }

    void answerIsReturned()
    {
        QFETCH(uint, buttons);
        QFETCH(int, answer);
        answerWhenShown(m_dialog, static_cast<DialogButton>(answer));
        const DialogButton got = m_dialog->ShowMyDialog(m_lang.lngWarning, QStringLiteral("Текст"),
                                                        DialogKind::Confirmation, buttons, m_main);
        QCOMPARE(int(got), answer);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Попередження"));
        for (int b = 0; b < 12; ++b)
            QCOMPARE(button(kButtonNames[b])->isVisibleTo(m_dialog), bool(buttons & (1u << b)));
    }

    void answersInTurn()
    {
        const DialogButtons yesNo = buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No);
        answerWhenShown(m_dialog, DialogButton::Yes);
        QCOMPARE(m_dialog->ShowMyDialog("a", "b", DialogKind::Confirmation, yesNo, m_main), DialogButton::Yes);
        answerWhenShown(m_dialog, DialogButton::No);
        QCOMPARE(m_dialog->ShowMyDialog("a", "b", DialogKind::Confirmation, yesNo, m_main), DialogButton::No);
        // The same window once more, closed through its close box.
        whenShown(m_dialog, [this] { m_dialog->close(); });
        QCOMPARE(m_dialog->ShowMyDialog("a", "b", DialogKind::Confirmation, yesNo, m_main), DialogButton::No);
    }

    void queryCreatedLayout()
    {
        const QString text = QStringLiteral("Запит створений.");
        answerWhenShown(m_dialog, DialogButton::OK);
        m_dialog->ShowMyDialog(m_lang.lngInformation, text, DialogKind::Information, buttonBit(DialogButton::OK), m_main);

        const int w = textWidthOf(label(), text);
        const int h = lineHeightOf(label());
        const int width = qMax(213, w + 42);
        QCOMPARE(m_dialog->size(), QSize(width, qMax(77, h + 55)));
        QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
        QCOMPARE(button("SpeedButtonOK")->geometry(),
                 QRect((width - 110 + 10) / 2, m_dialog->height() - 36, 100, 25));
        QCOMPARE(label()->geometry(), QRect(37, 5, w, h));
        QCOMPARE(label()->text(), text);
        QCOMPARE(button("SpeedButtonOK")->text(), m_lang.lngOK);
        if (w <= 171) {
            QCOMPARE(m_dialog->size(), QSize(213, 77));
            QCOMPARE(button("SpeedButtonOK")->pos(), QPoint(56, 41));
        }
        QVERIFY(!m_dialog->findChild<QLabel *>("Image1")->pixmap().isNull());
    }

    void yesNoIsAtLeast230Wide()
    {
        answerWhenShown(m_dialog, DialogButton::Yes);
        m_dialog->ShowMyDialog(m_lang.lngWarning, QStringLiteral("?"), DialogKind::Confirmation,
                               buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), m_main);
        QVERIFY(m_dialog->width() >= 230);
        QCOMPARE(button("SpeedButtonNo")->x() - button("SpeedButtonYes")->x(), 110);
        QCOMPARE(button("SpeedButtonYes")->text(), QStringLiteral("Так"));
        QCOMPARE(button("SpeedButtonNo")->text(), QStringLiteral("Ні"));
    }

    void textIsNeverCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        LanguageTable uk;
        uk.load(QStringLiteral("uk"));
        QTest::newRow("short") << uk.lngQueryCreated << 1;
        QTest::newRow("settings changed") << uk.lngSettingsChanged << 3;
        QTest::newRow("five line hint") << uk.lngHintServer << 5;
        QTest::newRow("long line") << uk.lngTerminalNotSupported << 1;
        QTest::newRow("narrow letters long, wide letters short")
            << QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiii\r\nWWWWWWWWWWWWWWWWWWW") << 2;
    }

    void textIsNeverCut()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        answerWhenShown(m_dialog, DialogButton::OK);
        m_dialog->ShowMyDialog(m_lang.lngWarning, text, DialogKind::Warning, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), m_main);
        const int h = lineHeightOf(label());
        QCOMPARE(label()->height(), lines * h);
        QCOMPARE(m_dialog->height(), qMax(77, lines * h + 55));
        // The word-wrapped label needs no more height than it was given.
        QVERIFY2(label()->heightForWidth(label()->width()) <= label()->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(label()->heightForWidth(label()->width()))
                                .arg(label()->height())));
        QVERIFY(label()->geometry().right() < m_dialog->width());
    }

    void centredOverOwner()
    {
        QWidget other;
        other.setGeometry(400, 300, 301, 201);
        other.show();
        answerWhenShown(m_dialog, DialogButton::OK);
        m_dialog->ShowMyDialog("c", "t", DialogKind::Information, buttonBit(DialogButton::OK), &other);
        // The place asked for: once shown, the platform may shift a window by its frame.
        const QRect o = other.geometry();
        const DialogLayout &l = m_dialog->lastLayout();
        QCOMPARE(l.left, o.x() + (o.width() - l.width) / 2);
        QCOMPARE(l.top, o.y() + (o.height() - l.height) / 2);
        QCOMPARE(m_dialog->size(), QSize(l.width, l.height));

        // Without an owner the dialog centres over its parent, the main window.
        answerWhenShown(m_dialog, DialogButton::OK);
        m_dialog->ShowMyDialog("c", "t", DialogKind::Information, buttonBit(DialogButton::OK), nullptr);
        const QRect m = m_main->geometry();
        QCOMPARE(m_dialog->lastLayout().left, m.x() + (m.width() - m_dialog->width()) / 2);
        QCOMPARE(m_dialog->lastLayout().top, m.y() + (m.height() - m_dialog->height()) / 2);
    }

    void closeBoxGivesPresetResult_data()
    {
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes no") << (buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No)) << int(DialogButton::No);
        QTest::newRow("ok") << buttonBit(DialogButton::OK) << int(DialogButton::OK);
        QTest::newRow("ok cancel") << (buttonBit(DialogButton::OK) | buttonBit(DialogButton::Cancel)) << int(DialogButton::Cancel);
        QTest::newRow("yes alone") << buttonBit(DialogButton::Yes) << int(DialogButton::Cancel);
    }

    void closeBoxGivesPresetResult()
    {
        QFETCH(uint, buttons);
        QFETCH(int, expected);
        bool timerRan = false;
        whenShown(m_dialog, [&] {
            timerRan = m_dialog->findChild<QTimer *>("Timer1")->isActive();
            m_dialog->close();
        });
        const DialogButton got = m_dialog->ShowMyDialog(m_lang.lngWarning, QStringLiteral("Закрити?"),
                                                        DialogKind::Confirmation, buttons, m_main);
        QCOMPARE(int(got), expected);
        QVERIFY(timerRan);
        QVERIFY(!m_dialog->findChild<QTimer *>("Timer1")->isActive());
        QVERIFY(!m_dialog->isVisible());
    }

    void escapeActsLikeTheCloseBox()
    {
        whenShown(m_dialog, [this] { QTest::keyClick(m_dialog, Qt::Key_Escape); });
        QCOMPARE(m_dialog->ShowMyDialog("c", "t", DialogKind::Confirmation, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), m_main), DialogButton::No);
    }

    void enterDoesNotAnswer()
    {
        // A question must not be answered Yes by a key meant for another window.
        whenShown(m_dialog, [this] {
            QTest::keyClick(m_dialog, Qt::Key_Return);
            QTest::keyClick(m_dialog, Qt::Key_Space);
            QTimer::singleShot(0, m_dialog, [this] {
                if (m_dialog->isVisible())
                    m_dialog->close();
            });
        });
        QCOMPARE(m_dialog->ShowMyDialog("c", "t", DialogKind::Confirmation, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), m_main), DialogButton::No);
    }

    void clickingAButtonReturnsItsNumber_data()
    {
        QTest::addColumn<int>("number");
        for (int b = 0; b < 12; ++b)
            QTest::newRow(kButtonNames[b]) << b;
    }

    void clickingAButtonReturnsItsNumber()
    {
        QFETCH(int, number);
        const char *name = kButtonNames[number];
        whenShown(m_dialog, [this, name] { QTest::mouseClick(button(name), Qt::LeftButton); });
        const DialogButton got = m_dialog->ShowMyDialog("c", "t", DialogKind::Custom, 0xFFFu, m_main);
        QCOMPARE(int(got), number);
        QCOMPARE(int(m_dialog->result()), number);
        QVERIFY(!m_dialog->findChild<QTimer *>("Timer1")->isActive());
    }

    void clickingAfterEarlierAnswerGivesNewAnswer()
    {
        const DialogButtons yesNo = buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No);
        whenShown(m_dialog, [this] { button("SpeedButtonYes")->click(); });
        QCOMPARE(m_dialog->ShowMyDialog("c", "t", DialogKind::Confirmation, yesNo, m_main), DialogButton::Yes);
        // A later dialog closed without a button must not repeat the earlier Yes.
        whenShown(m_dialog, [this] { m_dialog->close(); });
        QCOMPARE(m_dialog->ShowMyDialog("c", "t", DialogKind::Confirmation, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::All), m_main), DialogButton::Cancel);
    }

    void russianCaptions()
    {
        m_lang.load(QStringLiteral("ru"));
        answerWhenShown(m_dialog, DialogButton::OK);
        m_dialog->ShowMyDialog(m_lang.lngWarning, "t", DialogKind::Warning, 0xFFFu, m_main);
        QCOMPARE(button("SpeedButtonYes")->text(), QStringLiteral("Да"));
        QCOMPARE(button("SpeedButtonNo")->text(), QStringLiteral("Нет"));
        QCOMPARE(button("SpeedButtonOK")->text(), QStringView(u"\u041E\u041A").toString());
        QCOMPARE(button("SpeedButtonClose")->text(), QStringLiteral("Закрыть"));
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Предупреждение"));
    }

    void emptyLanguageTableGivesBlankButtons()
    {
        LanguageTable empty;
        TFormMyDialog dialog(empty, m_main);
        answerWhenShown(&dialog, DialogButton::Yes);
        QCOMPARE(dialog.ShowMyDialog(QString(), QString(), DialogKind::Confirmation, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), m_main), DialogButton::Yes);
        QVERIFY(dialog.findChild<QPushButton *>("SpeedButtonYes")->text().isEmpty());
        QCOMPARE(dialog.size(), QSize(230, 77));
    }

    void kindOutsideRangeKeepsIcon()
    {
        QLabel *image = m_dialog->findChild<QLabel *>("Image1");
        answerWhenShown(m_dialog, DialogButton::OK);
        m_dialog->ShowMyDialog("c", "t", DialogKind::Error, buttonBit(DialogButton::OK), m_main);
        const QImage errorIcon = image->pixmap().toImage();
        QVERIFY(!errorIcon.isNull());

        answerWhenShown(m_dialog, DialogButton::OK);
        m_dialog->ShowMyDialog("c", "t", static_cast<DialogKind>(7), buttonBit(DialogButton::OK), m_main);
        QCOMPARE(image->pixmap().toImage(), errorIcon);
        answerWhenShown(m_dialog, DialogButton::OK);
        m_dialog->ShowMyDialog("c", "t", static_cast<DialogKind>(-1), buttonBit(DialogButton::OK), m_main);
        QCOMPARE(image->pixmap().toImage(), errorIcon);

        answerWhenShown(m_dialog, DialogButton::OK);
        m_dialog->ShowMyDialog("c", "t", DialogKind::Custom, buttonBit(DialogButton::OK), m_main);
        QVERIFY(image->pixmap().toImage() != errorIcon);
    }

    void fiveDistinctIcons()
    {
        const QList<QIcon> icons = TFormMyDialog::dialogIcons();
        QCOMPARE(icons.size(), 5);
        QList<QImage> images;
        for (const QIcon &icon : icons) {
            const QImage img = icon.pixmap(32, 32).toImage();
            QVERIFY(!img.isNull());
            QVERIFY(!images.contains(img));
            images.append(img);
        }
    }

    void messageDuringOpenDialogGetsItsOwnWindow()
    {
        DialogButton inner = DialogButton::Help;
        QString titleAfter;
        QString textAfter;
        whenShown(m_dialog, [&] {
            // The second message gets a window of its own: answer whichever opens over this one.
            auto answerInner = std::make_shared<std::function<void()>>();
            *answerInner = [this, answerInner] {
                QWidget *top = QApplication::activeModalWidget();
                if (top && top != m_dialog && top->isVisible())
                    top->findChild<QPushButton *>(QStringLiteral("SpeedButtonRetry"))->click();
                else
                    QTimer::singleShot(5, m_dialog, *answerInner);
            };
            QTimer::singleShot(0, m_dialog, *answerInner);
            inner = m_dialog->ShowMyDialog("inner", "second", DialogKind::Error, buttonBit(DialogButton::Abort) | buttonBit(DialogButton::Retry), m_main);
            titleAfter = m_dialog->windowTitle();
            textAfter = label()->text();
            m_dialog->close();
        });
        QCOMPARE(m_dialog->ShowMyDialog("outer", "first", DialogKind::Confirmation, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), m_main), DialogButton::No);
        QCOMPARE(inner, DialogButton::Retry);
        // The open dialog keeps what it shows.
        QCOMPARE(titleAfter, QStringLiteral("outer"));
        QCOMPARE(textAfter, QStringLiteral("first"));
    }
};

QTEST_MAIN(TestFormMyDialog)
#include "tst_formmydialog.moc"
