#include "shell/QueryTableOps.h"
#include "shell/StringGridModel.h"
#include "support/FakeInteraction.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(QueryRow)

namespace {

QStringList gridRow(const StringGridModel &m, int row)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.cell(row, c);
    return out;
}

QString printable(const QueryRow &r)
{
    return QStringList{r.edrpou, r.inn, r.certNumber, r.dateFrom, r.dateTo}.join(QLatin1Char('|'));
}

// What a line edit does when a key is typed (insert mode), followed by the mask pass that its
// change event runs.
MaskedDate typeInto(const MaskedDate &state, QChar key)
{
    QString text = state.text;
    text.insert(state.caret, key);
    return CheckDateMask(text, state.caret + 1);
}

} // namespace

class TestQueryTableOps : public QObject
{
    Q_OBJECT

private slots:
    void digitsOnly_data();
    void digitsOnly();
    void normaliseDate_data();
    void normaliseDate();
    void checkDateMask_data();
    void checkDateMask();
    void checkDateMaskIsIdempotent_data();
    void checkDateMaskIsIdempotent();
    void typingIntoDateEditor_data();
    void typingIntoDateEditor();
    void deleteGridRow_data();
    void deleteGridRow();
    void loadkg1ReplacesGridContent();
    void loadkg1WithEmptyListLeavesEmptyGrid();
    void loadkg1KeepsTextsUnchangedAndDuplicates();
    void loadkg1FillsLargeListInFewInsertions();
    void loadkg1IsSafeWhenListChangesDuringPump();
    void buildQueryTable_data();
    void buildQueryTable();
    void buildQueryTableOfEmptyGrid();
    void buildQueryTableReadsRemovedRowsAsEmpty();
    void pumpWhenDuePumpsFirstThenWaits();
};

void TestQueryTableOps::digitsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("digits") << "0123456789" << "0123456789";
    QTest::newRow("blank dash blank") << " 12-34 5" << "12345";
    QTest::newRow("cyrillic and dash") << "ЄДРПОУ 1234-5678" << "12345678";
    QTest::newRow("letters only") << "abcЖ" << "";
    QTest::newRow("tab and NUL") << QString(QStringLiteral("1\t2") + QChar(0) + QStringLiteral("3")) << "123";
    // Only ASCII digits count; other scripts' digits are not codes.
    QTest::newRow("arabic-indic digits") << QStringLiteral("1\u0662\u0663") << "1";
    QTest::newRow("fullwidth digit") << QStringLiteral("\uFF15 5") << "5";
}

void TestQueryTableOps::digitsOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DigitsOnly(text), expected);
}

void TestQueryTableOps::normaliseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("complete") << "05.01.2016" << "05.01.2016";
    QTest::newRow("slashes") << "01/02/2016" << "01.02.2016";
    QTest::newRow("short day and month") << "5.1.2016" << "";
    QTest::newRow("1.2.2016") << "1.2.2016" << "";
    QTest::newRow("impossible date passes") << "99.99.9999" << "99.99.9999";
    QTest::newRow("mask only") << "__.__.____" << "";
    QTest::newRow("partly typed") << "12.__.____" << "";
    QTest::newRow("longer text cut") << "01.02.20161234" << "01.02.2016";
    // The dots overwrite whatever stands at their places.
    QTest::newRow("digits without dots") << "0102201600" << "01.22.1600";
    QTest::newRow("other marks where dots go") << "01x02y2016" << "01.02.2016";
    QTest::newRow("cyrillic takes two places") << "Д1.02.2016" << "";
    QTest::newRow("blank") << " " << "";
    QTest::newRow("time appended") << "01.02.2016 10:00" << "01.02.2016";
}

void TestQueryTableOps::normaliseDate()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(NormaliseDate(text), expected);
}

void TestQueryTableOps::checkDateMask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");
    QTest::newRow("empty gets mask") << "" << 0 << "__.__.____" << 0;
    QTest::newRow("complete date") << "01.02.2016" << 10 << "01.02.2016" << 10;
    QTest::newRow("caret jumps first dot") << "12.__.____" << 2 << "12.__.____" << 3;
    QTest::newRow("caret jumps second dot") << "12.03.____" << 5 << "12.03.____" << 6;
    QTest::newRow("caret elsewhere stays") << "12.03.____" << 4 << "12.03.____" << 4;
    QTest::newRow("caret at 3 stays") << "12.03.____" << 3 << "12.03.____" << 3;
    QTest::newRow("inserted digit shifts and cuts") << "1__.__.____" << 1 << "1_.__.____" << 1;
    QTest::newRow("eleventh char cut") << "01.02.20167" << 11 << "01.02.2016" << 10;
    QTest::newRow("letters become blanks") << "ab.cd.efgh" << 0 << "__.__.____" << 0;
    QTest::newRow("short text padded") << "1" << 1 << "1_.__.____" << 1;
    QTest::newRow("dots forced") << "0102201612" << 0 << "01.22.1612" << 0;
    QTest::newRow("impossible date kept") << "99.99.9999" << 0 << "99.99.9999" << 0;
    // "Д" is two UTF-8 bytes: both places become "_" and what follows moves on by two.
    QTest::newRow("cyrillic takes two places") << "Д12.2016" << 0 << "__.2_.016_" << 0;
    QTest::newRow("digit after cyrillic") << "1Д2" << 0 << "1_.2_.____" << 0;
    QTest::newRow("three-byte char") << QStringLiteral("\u20AC01.2016") << 0 << "__.01.2016" << 0;
    QTest::newRow("negative caret clamped") << "01.02.2016" << -4 << "01.02.2016" << 0;
}

void TestQueryTableOps::checkDateMask()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    const MaskedDate result = CheckDateMask(text, caret);
    QCOMPARE(result.text, expected);
    QCOMPARE(result.caret, expectedCaret);
}

void TestQueryTableOps::checkDateMaskIsIdempotent_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("partial") << "1";
    QTest::newRow("complete") << "01.02.2016";
    QTest::newRow("cyrillic") << "Дата з 01.02.2016";
    QTest::newRow("long") << "123456789012345";
    QTest::newRow("symbols") << "/-/-/-/-/-";
}

void TestQueryTableOps::checkDateMaskIsIdempotent()
{
    QFETCH(QString, text);
    for (int caret = 0; caret <= 10; ++caret) {
        const MaskedDate once = CheckDateMask(text, caret);
        QCOMPARE(once.text.size(), 10);
        const MaskedDate twice = CheckDateMask(once.text, once.caret);
        QCOMPARE(twice.text, once.text);
        QCOMPARE(twice.caret, once.caret);
    }
}

void TestQueryTableOps::typingIntoDateEditor_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");
    QTest::addColumn<QString>("stored");
    QTest::newRow("1 then 2") << "12" << "12.__.____" << 3 << "";
    QTest::newRow("eight digits") << "01022016" << "01.02.2016" << 10 << "01.02.2016";
    QTest::newRow("four digits") << "0102" << "01.02.____" << 6 << "";
    QTest::newRow("letter typed") << "0a" << "0_.__.____" << 3 << "";
}

void TestQueryTableOps::typingIntoDateEditor()
{
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    QFETCH(QString, stored);
    MaskedDate state = CheckDateMask(QString(), 0);
    QCOMPARE(state.text, QStringLiteral("__.__.____"));
    for (QChar key : keys)
        state = typeInto(state, key);
    QCOMPARE(state.text, expected);
    QCOMPARE(state.caret, expectedCaret);
    // Leaving the editor keeps only a complete date.
    QCOMPARE(NormaliseDate(state.text), stored);
}

void TestQueryTableOps::deleteGridRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("remove");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no data rows") << 0 << 0 << QStringList{};
    QTest::newRow("first of three") << 3 << 0 << QStringList{"2", "3"};
    QTest::newRow("second of three") << 3 << 1 << QStringList{"1", "3"};
    QTest::newRow("last row") << 3 << 2 << QStringList{"1", "2"};
    QTest::newRow("only row") << 1 << 0 << QStringList{};
    QTest::newRow("row past end") << 2 << 5 << QStringList{"1", "2"};
    QTest::newRow("negative row") << 2 << -1 << QStringList{"1", "2"};
}

void TestQueryTableOps::deleteGridRow()
{
    QFETCH(int, rows);
    QFETCH(int, remove);
    QFETCH(QStringList, expected);
    StringGridModel grid({});
    QList<QStringList> content;
    for (int i = 1; i <= rows; ++i) {
        const QString n = QString::number(i);
        content.append({n, "inn" + n, "cert" + n, "from" + n, "to" + n});
    }
    grid.appendRows(content);
    DeleteGridRow(grid, remove);
    QCOMPARE(grid.rowCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QString &n = expected.at(i);
        QCOMPARE(gridRow(grid, i), (QStringList{n, "inn" + n, "cert" + n, "from" + n, "to" + n}));
    }
}

void TestQueryTableOps::loadkg1ReplacesGridContent()
{
    StringGridModel grid({});
    grid.appendRows({{"old1"}, {"old2"}, {"old3"}});
    FakeInteraction ui;
    const QList<QueryRow> loaded{{"111", "222", "333", "01.01.2016", "31.01.2016"},
                                 {"444", "", "", "", ""}};
    loadkg1(grid, loaded, ui);
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(gridRow(grid, 0), (QStringList{"111", "222", "333", "01.01.2016", "31.01.2016"}));
    QCOMPARE(gridRow(grid, 1), (QStringList{"444", "", "", "", ""}));
    QVERIFY(ui.pumps >= 1);
}

void TestQueryTableOps::loadkg1WithEmptyListLeavesEmptyGrid()
{
    StringGridModel grid({});
    grid.appendRows({{"old1"}, {"old2"}});
    FakeInteraction ui;
    loadkg1(grid, {}, ui);
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.cell(0, 0), QString());
}

void TestQueryTableOps::loadkg1KeepsTextsUnchangedAndDuplicates()
{
    StringGridModel grid({});
    FakeInteraction ui;
    const QueryRow odd{" 12-34 ", "x", "\"q\"", "5.1.2016", "__.__.____"};
    loadkg1(grid, {odd, odd}, ui);
    QCOMPARE(grid.rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        QCOMPARE(gridRow(grid, r), (QStringList{" 12-34 ", "x", "\"q\"", "5.1.2016", "__.__.____"}));
}

void TestQueryTableOps::loadkg1FillsLargeListInFewInsertions()
{
    StringGridModel grid({});
    grid.appendRows({{"old"}});
    QList<QueryRow> loaded;
    for (int i = 0; i < 100000; ++i)
        loaded.append({QString::number(10000000 + i), QString::number(i), {}, {}, {}});
    QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    FakeInteraction ui;
    loadkg1(grid, loaded, ui);
    QCOMPARE(grid.rowCount(), 100000);
    QCOMPARE(grid.cell(0, 0), QStringLiteral("10000000"));
    QCOMPARE(grid.cell(99999, 0), QStringLiteral("10099999"));
    QCOMPARE(grid.cell(99999, 1), QStringLiteral("99999"));
    QCOMPARE(reset.count(), 1);
    // Batches, not one insertion per row; every batch is followed by a pump.
    QVERIFY(inserted.count() >= 1);
    QVERIFY(inserted.count() < 1000);
    QVERIFY(ui.pumps >= inserted.count());
}

void TestQueryTableOps::loadkg1IsSafeWhenListChangesDuringPump()
{
    // A pump may run another load that replaces the caller's list; the running load keeps
    // the rows it was given.
    struct ReplacingInteraction : FakeInteraction
    {
        QList<QueryRow> *list = nullptr;
        void processEvents() override
        {
            FakeInteraction::processEvents();
            list->clear();
        }
    } ui;
    QList<QueryRow> loaded;
    for (int i = 0; i < 3; ++i)
        loaded.append({QString::number(i), {}, {}, {}, {}});
    ui.list = &loaded;
    StringGridModel grid({});
    loadkg1(grid, loaded, ui);
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.cell(2, 0), QStringLiteral("2"));
    QVERIFY(ui.pumps >= 1);
    QVERIFY(loaded.isEmpty());
}

void TestQueryTableOps::buildQueryTable_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QueryRow>("expected");
    QTest::newRow("clean row") << QStringList{"12345678", "123456789012", "100", "01.01.2016", "31.12.2016"}
                               << QueryRow{"12345678", "123456789012", "100", "01.01.2016", "31.12.2016"};
    QTest::newRow("edrpou with letters") << QStringList{"ЄДРПОУ 1234-5678", "", "", "", ""}
                                         << QueryRow{"12345678", "", "", "", ""};
    QTest::newRow("all empty") << QStringList{"", "", "", "", ""} << QueryRow{"", "", "", "", ""};
    QTest::newRow("short dates dropped") << QStringList{"1", "2", "3", "5.1.2016", "1.2.2016"}
                                         << QueryRow{"1", "2", "3", "", ""};
    QTest::newRow("leading zeros kept") << QStringList{"00123", "0", " 0 1", "05.01.2016", "01/02/2016"}
                                        << QueryRow{"00123", "0", "01", "05.01.2016", "01.02.2016"};
    QTest::newRow("incomplete mask dropped") << QStringList{"", "", "", "12.__.____", "__.__.____"}
                                             << QueryRow{"", "", "", "", ""};
    QTest::newRow("impossible date passes") << QStringList{"", "", "", "99.99.9999", "00.00.0000"}
                                            << QueryRow{"", "", "", "99.99.9999", "00.00.0000"};
}

void TestQueryTableOps::buildQueryTable()
{
    QFETCH(QStringList, cells);
    QFETCH(QueryRow, expected);
    StringGridModel grid({});
    grid.appendRows({QStringList{"", "", "", "", ""}, cells, QStringList{"9", "", "", "", ""}});
    FakeInteraction ui;
    const QueryTable table = BuildQueryTable(grid, ui);
    QCOMPARE(table.size(), 3);
    QCOMPARE(printable(table.at(0)), printable(QueryRow{"", "", "", "", ""}));
    QCOMPARE(printable(table.at(1)), printable(expected));
    QCOMPARE(printable(table.at(2)), printable(QueryRow{"9", "", "", "", ""}));
    // The grid itself is left as it was.
    QCOMPARE(gridRow(grid, 1), cells);
}

void TestQueryTableOps::buildQueryTableOfEmptyGrid()
{
    StringGridModel grid({});
    FakeInteraction ui;
    QVERIFY(BuildQueryTable(grid, ui).isEmpty());
    grid.setRowCountKeeping(1);
    const QueryTable one = BuildQueryTable(grid, ui);
    QCOMPARE(one.size(), 1);
    QCOMPARE(printable(one.at(0)), printable(QueryRow{"", "", "", "", ""}));
}

void TestQueryTableOps::buildQueryTableReadsRemovedRowsAsEmpty()
{
    // The user deletes rows while the table is being built: the count taken at the start
    // stands and the rows that are gone read as empty rows.
    struct DeletingInteraction : FakeInteraction
    {
        StringGridModel *grid = nullptr;
        void processEvents() override
        {
            FakeInteraction::processEvents();
            grid->setRowCountKeeping(0);
        }
    } ui;
    StringGridModel grid({});
    grid.appendRows({{"1"}, {"2"}, {"3"}});
    ui.grid = &grid;
    const QueryTable table = BuildQueryTable(grid, ui);
    QCOMPARE(ui.pumps, 1);
    QCOMPARE(table.size(), 3);
    QCOMPARE(printable(table.at(0)), printable(QueryRow{"1", "", "", "", ""}));
    QCOMPARE(printable(table.at(1)), printable(QueryRow{"", "", "", "", ""}));
    QCOMPARE(printable(table.at(2)), printable(QueryRow{"", "", "", "", ""}));
}

void TestQueryTableOps::pumpWhenDuePumpsFirstThenWaits()
{
    FakeInteraction ui;
    QElapsedTimer never;
    QVERIFY(pumpWhenDue(never, ui));
    QCOMPARE(ui.pumps, 1);
    QVERIFY(never.isValid());
    QElapsedTimer old;
    old.start();
    const qint64 started = old.msecsSinceReference();
    while (old.elapsed() < PumpIntervalMs)
        ;
    QVERIFY(pumpWhenDue(old, ui));
    QCOMPARE(ui.pumps, 2);
    // Restarted at the pump, which came at least one interval after the first start.
    QVERIFY(old.msecsSinceReference() >= started + PumpIntervalMs);
}

QTEST_GUILESS_MAIN(TestQueryTableOps)
#include "tst_QueryTableOps.moc"
