#include "ui/DialogLayout.h"

#include <QTest>

class TestDialogLayout : public QObject
{
    Q_OBJECT

private slots:
    void compute_data()
    {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("lineHeight");
        QTest::addColumn<int>("lines");
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("buttonTop");
        QTest::addColumn<int>("labelWidth");
        QTest::addColumn<QList<int>>("lefts");

        const uint ok = buttonBit(DialogButton::OK);
        const uint yesNo = buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No);
        QTest::newRow("query created, OK") << 96 << 15 << 1 << ok << 213 << 77 << 41 << 96 << QList<int>{56};
        QTest::newRow("text 171 wide still minimum") << 171 << 15 << 1 << ok << 213 << 77 << 41 << 171 << QList<int>{56};
        QTest::newRow("text 172 wide grows") << 172 << 15 << 1 << ok << 214 << 77 << 41 << 172 << QList<int>{57};
        QTest::newRow("odd width truncates") << 173 << 15 << 1 << ok << 215 << 77 << 41 << 173 << QList<int>{57};
        QTest::newRow("yes no widen short text") << 120 << 15 << 1 << yesNo << 230 << 77 << 41 << 188 << QList<int>{10, 120};
        QTest::newRow("yes no wide text") << 300 << 15 << 1 << yesNo << 342 << 77 << 41 << 300 << QList<int>{66, 176};
        QTest::newRow("yes no exactly fits") << 188 << 15 << 1 << yesNo << 230 << 77 << 41 << 188 << QList<int>{10, 120};
        QTest::newRow("three lines") << 260 << 17 << 3 << yesNo << 302 << 106 << 70 << 260 << QList<int>{46, 156};
        QTest::newRow("two lines stay minimum") << 100 << 11 << 2 << ok << 213 << 77 << 41 << 100 << QList<int>{56};
        QTest::newRow("twelve lines") << 100 << 16 << 12 << ok << 213 << 247 << 211 << 100 << QList<int>{56};
        QTest::newRow("empty text") << 0 << 0 << 0 << ok << 213 << 77 << 41 << 0 << QList<int>{56};
        QTest::newRow("no buttons") << 50 << 15 << 1 << 0u << 213 << 77 << 41 << 50 << QList<int>{};
        QTest::newRow("three buttons") << 50 << 15 << 1 << (buttonBit(DialogButton::Abort) | buttonBit(DialogButton::Retry) | buttonBit(DialogButton::Ignore))
                                       << 340 << 77 << 41 << 298 << QList<int>{10, 120, 230};
        QTest::newRow("all twelve") << 50 << 15 << 1 << 0xFFFu << 1330 << 77 << 41 << 1288
                                    << QList<int>{10, 120, 230, 340, 450, 560, 670, 780, 890, 1000, 1110, 1220};
        QTest::newRow("bits beyond twelve ignored") << 50 << 15 << 1 << (ok | 0x1000u | 0x80000000u)
                                                    << 213 << 77 << 41 << 50 << QList<int>{56};
    }

    void compute()
    {
        QFETCH(int, textWidth);
        QFETCH(int, lineHeight);
        QFETCH(int, lines);
        QFETCH(uint, buttons);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, buttonTop);
        QFETCH(int, labelWidth);
        QFETCH(QList<int>, lefts);

        const DialogLayout l = DialogLayout::compute(textWidth, lineHeight, lines, buttons, QRect(0, 0, 1000, 800));
        QCOMPARE(l.width, width);
        QCOMPARE(l.height, height);
        QCOMPARE(l.buttonTop, buttonTop);
        QCOMPARE(l.labelWidth, labelWidth);
        QCOMPARE(l.labelHeight, lineHeight * lines);
        QCOMPARE(l.buttonLefts, lefts);
        QCOMPARE(l.shownButtons.size(), lefts.size());
        // Every shown button lies inside the window.
        for (int left : lefts) {
            QVERIFY(left >= 0);
            QVERIFY(left + DialogLayout::ButtonWidth <= l.width);
        }
        QVERIFY(l.buttonTop + DialogLayout::ButtonHeight <= l.height);
    }

    void shownButtonsInOrder()
    {
        const DialogLayout l = DialogLayout::compute(10, 10, 1, buttonBit(DialogButton::Close) | buttonBit(DialogButton::Yes) | buttonBit(DialogButton::Help),
                                                     QRect());
        QCOMPARE(l.shownButtons, (QList<DialogButton>{DialogButton::Yes, DialogButton::Help, DialogButton::Close}));
    }

    void centredOverOwner_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("even owner") << QRect(100, 50, 800, 600) << 10 << 100 + 293 << 50 + 261;
        QTest::newRow("odd owner") << QRect(0, 0, 801, 601) << 10 << 294 << 262;
        QTest::newRow("owner at negative position") << QRect(-1000, -20, 400, 300) << 10 << -1000 + 93 << -20 + 111;
        // Halves of negative differences round toward zero, not down.
        QTest::newRow("owner smaller than dialog") << QRect(10, 10, 100, 50) << 10 << 10 - 56 << 10 - 13;
        QTest::newRow("no owner rectangle") << QRect() << 10 << -106 << -38;
        QTest::newRow("wide text") << QRect(0, 0, 1024, 768) << 400 << 291 << 345;
    }

    void centredOverOwner()
    {
        QFETCH(QRect, owner);
        QFETCH(int, textWidth);
        QFETCH(int, left);
        QFETCH(int, top);
        const DialogLayout l = DialogLayout::compute(textWidth, 15, 1, buttonBit(DialogButton::OK), owner);
        QCOMPARE(l.left, left);
        QCOMPARE(l.top, top);
    }

    void closeResult_data()
    {
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<int>("result");
        QTest::newRow("yes no") << (buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No)) << int(DialogButton::No);
        QTest::newRow("ok") << buttonBit(DialogButton::OK) << int(DialogButton::OK);
        QTest::newRow("ok cancel") << (buttonBit(DialogButton::OK) | buttonBit(DialogButton::Cancel)) << int(DialogButton::Cancel);
        QTest::newRow("yes no cancel") << (buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No) | buttonBit(DialogButton::Cancel)) << int(DialogButton::Cancel);
        QTest::newRow("abort retry ignore") << (buttonBit(DialogButton::Abort) | buttonBit(DialogButton::Retry) | buttonBit(DialogButton::Ignore)) << int(DialogButton::Ignore);
        QTest::newRow("no ignore: last wins") << (buttonBit(DialogButton::No) | buttonBit(DialogButton::Ignore)) << int(DialogButton::Ignore);
        QTest::newRow("no and close") << (buttonBit(DialogButton::No) | buttonBit(DialogButton::Close)) << int(DialogButton::No);
        QTest::newRow("yes alone never yes") << buttonBit(DialogButton::Yes) << int(DialogButton::Cancel);
        QTest::newRow("yes to all never yes") << (buttonBit(DialogButton::Yes) | buttonBit(DialogButton::YesToAll) | buttonBit(DialogButton::All)) << int(DialogButton::Cancel);
        QTest::newRow("abort retry") << (buttonBit(DialogButton::Abort) | buttonBit(DialogButton::Retry)) << int(DialogButton::Abort);
        QTest::newRow("close help") << (buttonBit(DialogButton::Close) | buttonBit(DialogButton::Help)) << int(DialogButton::Close);
        QTest::newRow("close abort") << (buttonBit(DialogButton::Close) | buttonBit(DialogButton::Abort)) << int(DialogButton::Close);
        QTest::newRow("none") << 0u << int(DialogButton::Cancel);
    }

    void closeResult()
    {
        QFETCH(uint, buttons);
        QFETCH(int, result);
        QCOMPARE(int(DialogLayout::closeResultFor(buttons)), result);
        QCOMPARE(int(DialogLayout::compute(10, 10, 1, buttons, QRect()).closeResult), result);
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one") << "Запит створений." << QStringList{"Запит створений."};
        QTest::newRow("crlf") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("blank line kept") << "Дані налаштування були змінені.\r\n\r\nВи хочете вийти без збереження?"
                                         << QStringList{"Дані налаштування були змінені.", "", "Ви хочете вийти без збереження?"};
        QTest::newRow("lf and cr") << "a\nb\rc" << QStringList{"a", "b", "c"};
        QTest::newRow("trailing break") << "a\r\n" << QStringList{"a"};
        QTest::newRow("only a break") << "\r\n" << QStringList{""};
        QTest::newRow("leading break") << "\r\nb" << QStringList{"", "b"};
    }

    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(DialogLayout::splitLines(text), lines);
    }

    void measureText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("lineCount");
        // Widths below: 'i' 3 px, 'W' 12 px, anything else 7 px; line height 16.
        QTest::newRow("empty") << QString() << 0 << 0 << 0;
        QTest::newRow("single") << "abc" << 21 << 16 << 1;
        QTest::newRow("three lines") << "ab\r\n\r\nabcd" << 28 << 48 << 3;
        QTest::newRow("fewer but wider characters win") << "iiiiiiii\r\nWWWW" << 48 << 32 << 2;
        QTest::newRow("wide first line") << "WWWW\r\niiiiiiii" << 48 << 32 << 2;
    }

    void measureText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, lineCount);
        const auto size = DialogLayout::measureText(text, 16, [](const QString &line) {
            int w = 0;
            for (QChar c : line)
                w += c == QLatin1Char('i') ? 3 : c == QLatin1Char('W') ? 12 : 7;
            return w;
        });
        QCOMPARE(size.width, width);
        QCOMPARE(size.height, height);
        QCOMPARE(size.lineCount, lineCount);
    }

    void marqueeGeometry_data()
    {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<QRect>("mainWindow");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("design size") << 347 << QRect(0, 0, 1024, 768) << QRect(292, 341, 441, 86);
        QTest::newRow("odd main width") << 347 << QRect(0, 0, 1025, 769) << QRect(292, 341, 441, 86);
        QTest::newRow("even indicator width") << 346 << QRect(100, 100, 800, 600) << QRect(100 + 400 - 220, 100 + 257, 440, 86);
        QTest::newRow("empty text") << 0 << QRect(0, 0, 200, 100) << QRect(53, 7, 94, 86);
        QTest::newRow("main left of screen") << 100 << QRect(-100, 0, 101, 86) << QRect(-100 + 50 - 97, 0, 194, 86);
        QTest::newRow("main smaller than indicator") << 500 << QRect(0, 0, 300, 40) << QRect(150 - 297, -23, 594, 86);
    }

    void marqueeGeometry()
    {
        QFETCH(int, textWidth);
        QFETCH(QRect, mainWindow);
        QFETCH(QRect, expected);
        QCOMPARE(DialogLayout::marqueeGeometry(textWidth, mainWindow), expected);
    }
};

QTEST_APPLESS_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
