#include "shell/StringGridModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
const QStringList Titles{QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"),
                         QStringLiteral("№ свідоцтва"), QStringLiteral("Дата з"),
                         QStringLiteral("Дата по")};

QStringList rowTexts(const StringGridModel &m, int row)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.cell(row, c);
    return out;
}
} // namespace

class TestStringGridModel : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyWithTitles();
    void emptyTitleListGivesFiveColumns();
    void headerNumbersDataRowsFromOne();
    void cellOutsideGridIsEmpty_data();
    void cellOutsideGridIsEmpty();
    void setCellStoresAndSignals();
    void setCellOutsideGridIsIgnored();
    void setDataFollowsEditRoleOnly();
    void flagsFollowEditable();
    void rowCountGrowsWithEmptyRowsAndShrinksFromEnd();
    void appendRowsFitsColumnsInOneInsertion();
    void removeRowCopyingUp_data();
    void removeRowCopyingUp();
    void removeRowKeepsCurrentPlace();
    void clearDropsAllRows();
    void passesModelTester();
};

void TestStringGridModel::startsEmptyWithTitles()
{
    StringGridModel m(Titles);
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(m.headerData(c, Qt::Horizontal).toString(), Titles.at(c));
        QCOMPARE(m.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignCenter));
    }
    QVERIFY(!m.headerData(5, Qt::Horizontal).isValid());
    QVERIFY(!m.isEditable());
}

void TestStringGridModel::emptyTitleListGivesFiveColumns()
{
    StringGridModel m({});
    QCOMPARE(m.columnCount(), 5);
    QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QString());
}

void TestStringGridModel::headerNumbersDataRowsFromOne()
{
    StringGridModel m(Titles);
    m.setRowCountKeeping(3);
    QCOMPARE(m.headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(m.headerData(2, Qt::Vertical).toInt(), 3);
    QVERIFY(!m.headerData(3, Qt::Vertical).isValid());
}

void TestStringGridModel::cellOutsideGridIsEmpty_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("row past end") << 2 << 0;
    QTest::newRow("negative row") << -1 << 0;
    QTest::newRow("column past end") << 0 << 5;
    QTest::newRow("negative column") << 0 << -1;
    QTest::newRow("far away") << 100000 << 100000;
}

void TestStringGridModel::cellOutsideGridIsEmpty()
{
    QFETCH(int, row);
    QFETCH(int, column);
    StringGridModel m(Titles);
    m.appendRows({{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}});
    QCOMPARE(m.cell(row, column), QString());
    QCOMPARE(m.data(m.index(row, column)).toString(), QString());
}

void TestStringGridModel::setCellStoresAndSignals()
{
    StringGridModel m(Titles);
    m.setRowCountKeeping(2);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.setCell(1, 3, QStringLiteral("01.02.2016"));
    QCOMPARE(m.cell(1, 3), QStringLiteral("01.02.2016"));
    QCOMPARE(m.data(m.index(1, 3)).toString(), QStringLiteral("01.02.2016"));
    QCOMPARE(m.data(m.index(1, 3), Qt::EditRole).toString(), QStringLiteral("01.02.2016"));
    QCOMPARE(m.cell(0, 3), QString());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), m.index(1, 3));
    // Writing the same text again is no change.
    m.setCell(1, 3, QStringLiteral("01.02.2016"));
    QCOMPARE(changed.count(), 1);
}

void TestStringGridModel::setCellOutsideGridIsIgnored()
{
    StringGridModel m(Titles);
    m.setRowCountKeeping(1);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.setCell(1, 0, QStringLiteral("x"));
    m.setCell(0, 5, QStringLiteral("x"));
    m.setCell(-1, 0, QStringLiteral("x"));
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(rowTexts(m, 0), QStringList(5, QString()));
    QCOMPARE(changed.count(), 0);
}

void TestStringGridModel::setDataFollowsEditRoleOnly()
{
    StringGridModel m(Titles);
    m.setRowCountKeeping(1);
    QVERIFY(m.setData(m.index(0, 1), QStringLiteral("123")));
    QCOMPARE(m.cell(0, 1), QStringLiteral("123"));
    QVERIFY(!m.setData(m.index(0, 1), QStringLiteral("456"), Qt::ToolTipRole));
    QCOMPARE(m.cell(0, 1), QStringLiteral("123"));
    QVERIFY(!m.setData(QModelIndex(), QStringLiteral("456")));
}

void TestStringGridModel::flagsFollowEditable()
{
    StringGridModel m(Titles);
    m.setRowCountKeeping(1);
    QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(m.flags(m.index(0, 0)) & Qt::ItemIsSelectable);
    m.setEditable(true);
    QVERIFY(m.isEditable());
    QVERIFY(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    m.setEditable(false);
    QVERIFY(!(m.flags(m.index(0, 4)) & Qt::ItemIsEditable));
    QCOMPARE(m.flags(QModelIndex()), Qt::NoItemFlags);
}

void TestStringGridModel::rowCountGrowsWithEmptyRowsAndShrinksFromEnd()
{
    StringGridModel m(Titles);
    m.appendRows({{"1"}, {"2"}, {"3"}});
    m.setRowCountKeeping(5);
    QCOMPARE(m.rowCount(), 5);
    QCOMPARE(m.cell(2, 0), QStringLiteral("3"));
    QCOMPARE(rowTexts(m, 4), QStringList(5, QString()));
    m.setRowCountKeeping(2);
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.cell(0, 0), QStringLiteral("1"));
    QCOMPARE(m.cell(1, 0), QStringLiteral("2"));
    QCOMPARE(m.cell(2, 0), QString());
    m.setRowCountKeeping(-3);
    QCOMPARE(m.rowCount(), 0);
}

void TestStringGridModel::appendRowsFitsColumnsInOneInsertion()
{
    StringGridModel m(Titles);
    m.setRowCountKeeping(1);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.appendRows({QStringList{"a"}, QStringList{"1", "2", "3", "4", "5", "6", "7"}, QStringList{}});
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(inserted.at(0).at(2).toInt(), 3);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(m.rowCount(), 4);
    QCOMPARE(rowTexts(m, 1), (QStringList{"a", "", "", "", ""}));
    QCOMPARE(rowTexts(m, 2), (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(rowTexts(m, 3), QStringList(5, QString()));
    m.appendRows({});
    QCOMPARE(inserted.count(), 1);
}

void TestStringGridModel::removeRowCopyingUp_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("remove");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("first of three") << 3 << 0 << QStringList{"1", "2"};
    QTest::newRow("middle of three") << 3 << 1 << QStringList{"0", "2"};
    QTest::newRow("last of three") << 3 << 2 << QStringList{"0", "1"};
    QTest::newRow("only row") << 1 << 0 << QStringList{};
    QTest::newRow("past end") << 2 << 2 << QStringList{"0", "1"};
    QTest::newRow("negative") << 2 << -1 << QStringList{"0", "1"};
    QTest::newRow("empty grid") << 0 << 0 << QStringList{};
}

void TestStringGridModel::removeRowCopyingUp()
{
    QFETCH(int, rows);
    QFETCH(int, remove);
    QFETCH(QStringList, expected);
    StringGridModel m(Titles);
    QList<QStringList> content;
    for (int i = 0; i < rows; ++i)
        content.append({QString::number(i), QStringLiteral("inn%1").arg(i)});
    m.appendRows(content);
    m.removeRowCopyingUp(remove);
    QCOMPARE(m.rowCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(m.cell(i, 0), expected.at(i));
        QCOMPARE(m.cell(i, 1), QStringLiteral("inn") + expected.at(i));
    }
}

void TestStringGridModel::removeRowKeepsCurrentPlace()
{
    StringGridModel m(Titles);
    m.appendRows({{"a"}, {"b"}, {"c"}, {"d"}});
    QPersistentModelIndex current(m.index(1, 2));
    QPersistentModelIndex last(m.index(3, 0));
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.removeRowCopyingUp(1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 3);
    QCOMPARE(changed.count(), 1);
    QVERIFY(current.isValid());
    QCOMPARE(current.row(), 1);
    QCOMPARE(m.cell(current.row(), 0), QStringLiteral("c"));
    QVERIFY(!last.isValid());
}

void TestStringGridModel::clearDropsAllRows()
{
    StringGridModel m(Titles);
    m.appendRows({{"a"}, {"b"}});
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.columnCount(), 5);
    QCOMPARE(m.cell(0, 0), QString());
}

void TestStringGridModel::passesModelTester()
{
    StringGridModel m(Titles);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setEditable(true);
    m.appendRows({QStringList{"a", "b"}, QStringList{"c"}});
    m.setRowCountKeeping(6);
    m.setCell(4, 4, QStringLiteral("x"));
    QVERIFY(m.setData(m.index(5, 0), QStringLiteral("y")));
    m.removeRowCopyingUp(0);
    m.removeRowCopyingUp(4);
    QCOMPARE(m.rowCount(), 4);
    QCOMPARE(m.cell(3, 4), QStringLiteral("x"));
    m.setRowCountKeeping(2);
    m.clear();
    m.appendRows({{"z"}});
    QCOMPARE(m.rowCount(), 1);
}

QTEST_GUILESS_MAIN(TestStringGridModel)
#include "tst_StringGridModel.moc"
