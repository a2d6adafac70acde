#include "shell/QueryTableOps.h"
#include "shell/StringGridModel.h"
#include "support/FakeInteraction.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Pumps the real event loop, as the main window's interaction does.
class PumpingInteraction : public FakeInteraction
{
public:
    void processEvents() override
    {
        FakeInteraction::processEvents();
        QCoreApplication::processEvents();
    }
};

const QStringList Titles{QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"),
                         QStringLiteral("№ свідоцтва"), QStringLiteral("Дата з"),
                         QStringLiteral("Дата по")};

QList<QueryRow> numberedRows(int count)
{
    QList<QueryRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString::number(i), {}, {}, {}, {}});
    return rows;
}

} // namespace

// The grid model under a real table view, with the user acting while rows come in.
class TestGridView : public QObject
{
    Q_OBJECT

private slots:
    void viewShowsTitlesAndRows();
    void userDeletesRowWhileLoading();
    void userEditsCellWhileBuildingQueryTable();
    void deleteKeepsCurrentRow();
};

void TestGridView::viewShowsTitlesAndRows()
{
    StringGridModel grid(Titles);
    QTableView view;
    view.setModel(&grid);
    view.show();
    PumpingInteraction ui;
    loadkg1(grid, numberedRows(1000), ui);
    QCOMPARE(view.model()->rowCount(), 1000);
    QCOMPARE(view.horizontalHeader()->count(), 5);
    QCOMPARE(view.verticalHeader()->count(), 1000);
    QCOMPARE(view.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ІНН"));
    QCOMPARE(view.model()->index(999, 0).data().toString(), QStringLiteral("999"));
}

void TestGridView::userDeletesRowWhileLoading()
{
    StringGridModel grid(Titles);
    QTableView view;
    view.setModel(&grid);
    view.show();
    PumpingInteraction ui;
    bool deleted = false;
    // Runs at the first pass of the event loop inside the load, whenever that comes.
    QTimer::singleShot(0, &grid, [&] {
        DeleteGridRow(grid, 0);
        deleted = true;
    });
    loadkg1(grid, numberedRows(50000), ui);
    QVERIFY(deleted);
    QCOMPARE(grid.rowCount(), 49999);
    QCOMPARE(grid.cell(0, 0), QStringLiteral("1"));
    QCOMPARE(grid.cell(49998, 0), QStringLiteral("49999"));
}

void TestGridView::userEditsCellWhileBuildingQueryTable()
{
    StringGridModel grid(Titles);
    grid.setEditable(true);
    grid.appendRows({{"111"}, {"222"}, {"333"}});
    PumpingInteraction ui;
    // An edit that lands after the first row was read changes what the later rows give.
    QTimer::singleShot(0, &grid, [&] { grid.setCell(2, 0, QStringLiteral("3-4-5")); });
    const QueryTable table = BuildQueryTable(grid, ui);
    QCOMPARE(table.size(), 3);
    QCOMPARE(table.at(0).edrpou, QStringLiteral("111"));
    QCOMPARE(table.at(2).edrpou, QStringLiteral("345"));
}

void TestGridView::deleteKeepsCurrentRow()
{
    StringGridModel grid(Titles);
    grid.appendRows({{"a"}, {"b"}, {"c"}});
    QTableView view;
    view.setModel(&grid);
    view.show();
    view.setCurrentIndex(grid.index(1, 3));
    DeleteGridRow(grid, 1);
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(view.currentIndex().column(), 3);
    QCOMPARE(view.currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("c"));
    // Deleting the last row moves the current cell up to the new last row.
    DeleteGridRow(grid, 1);
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.cell(0, 0), QStringLiteral("a"));
    QCOMPARE(view.currentIndex().row(), 0);
}

QTEST_MAIN(TestGridView)
#include "tst_GridView.moc"
