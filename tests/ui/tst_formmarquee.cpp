#include "ui/forms/TFormMarquee.h"
#include "ui/LanguageTable.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QtMath>

class TestFormMarquee : public QObject
{
    Q_OBJECT

private:
    QWidget *m_main = nullptr;
    TFormMarquee *m_marquee = nullptr;
    LanguageTable m_lang;

    QTimer *timer(const char *name) const { return m_marquee->findChild<QTimer *>(name); }
    QLabel *label(const char *name) const { return m_marquee->findChild<QLabel *>(name); }

private slots:
    void init()
    {
        m_main = new QWidget;
        m_main->setGeometry(50, 40, 1000, 700);
        m_main->show();
        m_lang.load(QStringLiteral("ru"));
        m_marquee = new TFormMarquee(m_main, &m_lang);
    }

    void cleanup()
    {
        delete m_main;
        m_main = nullptr;
        m_marquee = nullptr;
    }

    void createdHiddenAtFrameZero()
    {
        QCOMPARE(m_marquee->objectName(), QStringLiteral("FormMarquee"));
        QVERIFY(!m_marquee->isVisible());
        QCOMPARE(m_marquee->frame(), 0);
        QCOMPARE(m_marquee->size(), QSize(441, 86));
        QVERIFY(!timer("Timer1")->isActive());
        QVERIFY(!timer("Timer2")->isActive());
        QCOMPARE(timer("Timer1")->interval(), 10);
        QCOMPARE(label("Image1")->geometry(), QRect(8, 8, 70, 68));
        QCOMPARE(label("Label1")->pos(), QPoint(86, 34));
        QVERIFY(!(m_marquee->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(m_marquee->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!m_marquee->isModal());
    }

    void showThenHide_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("transfer") << QStringLiteral("Створення запита по контрагентам");
        QTest::newRow("russian fixed") << QStringLiteral("Создание запроса по контрагентам");
        QTest::newRow("short") << QStringLiteral("Побудова таблиці");
        QTest::newRow("empty") << QString();
    }

    void showThenHide()
    {
        QFETCH(QString, text);
        m_marquee->ShowMarquee(text);
        // Returns at once: nothing modal runs, the caller goes on.
        QVERIFY(m_marquee->isVisible());
        QCOMPARE(m_marquee->windowTitle(), QStringLiteral("Сообщение"));
        QCOMPARE(label("Label1")->text(), text);
        QVERIFY(timer("Timer1")->isActive());
        QVERIFY(timer("Timer2")->isActive());

        const int textWidth = qCeil(QFontMetricsF(label("Label1")->font()).horizontalAdvance(text));
        QCOMPARE(m_marquee->size(), QSize(textWidth + 94, 86));
        QCOMPARE(m_marquee->minimumSize(), m_marquee->maximumSize());
        const QRect mainRect = m_main->geometry();
        QCOMPARE(m_marquee->x(), mainRect.x() + mainRect.width() / 2 - m_marquee->width() / 2);
        QCOMPARE(m_marquee->y(), mainRect.y() + (mainRect.height() - 86) / 2);
        // The text fits in the window.
        QVERIFY(label("Label1")->geometry().right() < m_marquee->width());
        if (!text.isEmpty())
            QVERIFY(label("Label1")->width() >= label("Label1")->sizeHint().width());

        m_marquee->HideMarquee();
        QVERIFY(!m_marquee->isVisible());
        QVERIFY(!timer("Timer1")->isActive());
        QVERIFY(!timer("Timer2")->isActive());
    }

    void newTextWhileShown()
    {
        m_marquee->ShowMarquee(QStringLiteral("a"));
        const int narrow = m_marquee->width();
        m_marquee->ShowMarquee(QStringLiteral("Підключення до бази даних M.E.Doc, зачекайте"));
        QVERIFY(m_marquee->isVisible());
        QCOMPARE(label("Label1")->text(), QStringLiteral("Підключення до бази даних M.E.Doc, зачекайте"));
        QVERIFY(m_marquee->width() > narrow);
        m_marquee->HideMarquee();
        QVERIFY(!m_marquee->isVisible());
    }

    void hideWithoutShowIsHarmless()
    {
        m_marquee->HideMarquee();
        QVERIFY(!m_marquee->isVisible());
        QVERIFY(!timer("Timer2")->isActive());
    }

    void animationHas180Frames()
    {
        const QList<QImage> &frames = TFormMarquee::animationFrames();
        QCOMPARE(frames.size(), 180);
        for (const QImage &f : frames)
            QCOMPARE(f.size(), QSize(70, 70));
        // Consecutive frames differ, so every step shows movement.
        for (int i = 0; i < 180; ++i)
            QVERIFY2(frames.at(i) != frames.at((i + 1) % 180), qPrintable(QString::number(i)));
        // Drawn once: a second request hands back the same pictures.
        QCOMPARE(&TFormMarquee::animationFrames(), &frames);
    }

    void framesWrapAfter179()
    {
        QLabel *image = label("Image1");
        for (int step = 1; step <= 179; ++step) {
            m_marquee->Timer2Timer();
            QCOMPARE(m_marquee->frame(), step);
        }
        QCOMPARE(image->pixmap().toImage(), TFormMarquee::animationFrames().at(179));
        m_marquee->Timer2Timer();
        QCOMPARE(m_marquee->frame(), 0);
        QCOMPARE(image->pixmap().toImage(), TFormMarquee::animationFrames().at(0));
        m_marquee->Timer2Timer();
        QCOMPARE(m_marquee->frame(), 1);
    }

    void animationRunsFromTheEventLoop()
    {
        m_marquee->ShowMarquee(QStringLiteral("Побудова таблиці"));
        QTRY_VERIFY(m_marquee->frame() > 2);
        m_marquee->HideMarquee();
        const int stopped = m_marquee->frame();
        QTest::qWait(100);
        QCOMPARE(m_marquee->frame(), stopped);
    }

    void escapeAsksToCancel()
    {
        m_marquee->ShowMarquee(QStringLiteral("Підключення до бази"));
        QVERIFY(!m_marquee->cancelRequested());
        QTest::keyClick(m_marquee, Qt::Key_Escape);
        QVERIFY(m_marquee->cancelRequested());
        // The indicator stays until the operation closes it.
        QVERIFY(m_marquee->isVisible());
        QVERIFY(timer("Timer2")->isActive());
        m_marquee->HideMarquee();
        m_marquee->ShowMarquee(QStringLiteral("Підключення до бази"));
        QVERIFY(!m_marquee->cancelRequested());
        m_marquee->HideMarquee();
    }

    void withoutMainWindow()
    {
        TFormMarquee alone;
        alone.ShowMarquee(QStringLiteral("x"));
        QVERIFY(alone.isVisible());
        QVERIFY(alone.findChild<QTimer *>("Timer2")->isActive());
        alone.HideMarquee();
        QVERIFY(!alone.isVisible());
    }
};

QTEST_MAIN(TestFormMarquee)
#include "tst_formmarquee.moc"
