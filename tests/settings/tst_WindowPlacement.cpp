#include "settings/WindowPlacement.h"

#include <QTest>

using Screens = QList<QRect>;

// Where a saved window opens among the screens there are now.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void keepOnScreens_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QRect>("placed");
        const QRect one(0, 0, 1280, 1024);
        const QRect right(1280, 0, 1920, 1080);
        QTest::newRow("inside the screen") << QRect(120, 90, 700, 400) << Screens{one} << QRect(120, 90, 700, 400);
        QTest::newRow("on the second monitor") << QRect(1500, 200, 700, 400) << Screens{one, right}
                                               << QRect(1500, 200, 700, 400);
        QTest::newRow("second monitor gone") << QRect(1500, 200, 700, 400) << Screens{one} << QRect(0, 0, 700, 400);
        QTest::newRow("far away") << QRect(-9000, 5000, 700, 400) << Screens{one} << QRect(0, 0, 700, 400);
        QTest::newRow("title bar above the screen") << QRect(100, -40, 700, 400) << Screens{one} << QRect(100, 0, 700, 400);
        QTest::newRow("hanging over the right edge") << QRect(1250, 100, 700, 400) << Screens{one}
                                                     << QRect(1180, 100, 700, 400);
        QTest::newRow("mostly off the left edge, grip kept") << QRect(-650, 100, 700, 400) << Screens{one}
                                                             << QRect(-600, 100, 700, 400);
        QTest::newRow("taller than the screen") << QRect(10, 10, 700, 3000) << Screens{one} << QRect(10, 10, 700, 3000);
        QTest::newRow("primary not at the origin") << QRect(-3000, 0, 700, 400) << Screens{QRect(0, 30, 1280, 994)}
                                                   << QRect(0, 30, 700, 400);
    }
    void keepOnScreens()
    {
        QFETCH(QRect, saved);
        QFETCH(Screens, screens);
        QFETCH(QRect, placed);
        QCOMPARE(::keepOnScreens(saved, screens, screens.first()), placed);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_WindowPlacement.moc"
