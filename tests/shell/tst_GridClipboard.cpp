#include "shell/GridClipboard.h"
#include "shell/QueryGridModel.h"
#include "shell/QueryTableOps.h"
#include "ui/LanguageTable.h"

#include <QTest>

using Block = QList<QStringList>;

namespace {

Block gridRows(const StringGridModel &grid)
{
    Block rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.columnCount(); ++c)
            row << grid.cell(r, c);
        rows << row;
    }
    return rows;
}

} // namespace

// Blocks of cells between the query grid and the clipboard, as spreadsheets and browsers copy
// them.
class TestGridClipboard : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Block>("rows");
        // LibreOffice: line feeds, a final line feed, an empty cell kept.
        QTest::newRow("LibreOffice block") << QStringLiteral("00032129\t\t01.02.2016\n14360570\t3555125757\t\n")
                                           << Block{{"00032129", "", "01.02.2016"}, {"14360570", "3555125757", ""}};
        // Excel: CR LF, and a cell holding a line break, a tab and quotes comes quoted.
        QTest::newRow("Excel block, quoted cell")
            << QStringLiteral("\"Київ, \"\"Центр\"\"\n2\"\tx\r\n\"a\tb\"\t\r\n")
            << Block{{"Київ, \"Центр\"\n2", "x"}, {"a\tb", ""}};
        QTest::newRow("one cell, no line break") << QStringLiteral("00032129") << Block{{"00032129"}};
        QTest::newRow("a quote inside a cell is kept") << QStringLiteral("12\"3\t4\n") << Block{{"12\"3", "4"}};
        QTest::newRow("empty line in the middle") << QStringLiteral("1\n\n2\n") << Block{{"1"}, {""}, {"2"}};
        QTest::newRow("nothing") << QString() << Block{};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Block, rows);
        QCOMPARE(ParseClipboardTable(text), rows);
    }

    // The block lands from the current cell on, rows are added, texts are taken as typed.
    void paste_data()
    {
        QTest::addColumn<Block>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<Block>("block");
        QTest::addColumn<Block>("after");
        QTest::addColumn<int>("pastedRows");
        QTest::addColumn<int>("pastedColumns");
        QTest::newRow("into an empty grid, rows added")
            << Block{} << 0 << 0 << Block{{"00032129", "3555125757"}, {"14360571"}}
            << Block{{"00032129", "3555125757", "", "", ""}, {"14360571", "", "", "", ""}} << 2 << 2;
        QTest::newRow("dates through the mask: complete kept, incomplete emptied")
            << Block{{"1", "", "", "", ""}} << 0 << 3 << Block{{"01.02.2016", "5.1.2016"}, {"01/02/2016", ""}}
            << Block{{"1", "", "", "01.02.2016", ""}, {"", "", "", "01.02.2016", ""}} << 2 << 2;
        QTest::newRow("cells beyond the last column left out, rows below kept")
            << Block{{"a", "", "", "", ""}, {"b", "", "", "", ""}, {"c", "", "", "", ""}} << 0 << 2
            << Block{{"1", "2", "3", "4"}}
            << Block{{"a", "", "1", "", ""}, {"b", "", "", "", ""}, {"c", "", "", "", ""}} << 1 << 3;
        QTest::newRow("a block growing past the end")
            << Block{{"a", "", "", "", ""}, {"b", "", "", "", ""}} << 1 << 0 << Block{{"x"}, {"y"}, {"z"}}
            << Block{{"a", "", "", "", ""}, {"x", "", "", "", ""}, {"y", "", "", "", ""}, {"z", "", "", "", ""}} << 3 << 1;
        QTest::newRow("nothing to paste") << Block{{"a", "", "", "", ""}} << 0 << 0 << Block{}
                                          << Block{{"a", "", "", "", ""}} << 0 << 0;
    }
    void paste()
    {
        QFETCH(Block, before);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(Block, block);
        QFETCH(Block, after);
        QFETCH(int, pastedRows);
        QFETCH(int, pastedColumns);
        LanguageTable lang;
        lang.load(QStringLiteral("uk"));
        QueryGridModel grid(QueryGridColumnTitles(), lang);
        grid.appendRows(before);
        const PastedArea area = PasteIntoQueryGrid(grid, row, column, block);
        QCOMPARE(gridRows(grid), after);
        QCOMPARE(area.rows, pastedRows);
        QCOMPARE(area.columns, pastedColumns);
    }

    // A pasted code is checked as a typed one.
    void pastedCodesAreMarked()
    {
        LanguageTable lang;
        lang.load(QStringLiteral("uk"));
        QueryGridModel grid(QueryGridColumnTitles(), lang);
        PasteIntoQueryGrid(grid, 0, 0, ParseClipboardTable(QStringLiteral("00032129\n14360571\n")));
        QCOMPARE(grid.data(grid.index(0, 0), QueryGridModel::CodeProblemRole).toInt(), int(CodeProblem::None));
        QCOMPARE(grid.data(grid.index(1, 0), QueryGridModel::CodeProblemRole).toInt(), int(CodeProblem::WrongCheckDigit));
    }

    // What is copied reads back as the same cells, quoted where a spreadsheet needs it.
    void copyReadsBack()
    {
        StringGridModel grid(QueryGridColumnTitles());
        grid.appendRows({{"00032129", "a\tb", "", "01.02.2016", ""}, {"x", "два\nрядки", "\"q\"", "", "end"}});
        const QString text = CopyGridCells(grid, 0, 0, 1, 4);
        QCOMPARE(text, QStringLiteral("00032129\t\"a\tb\"\t\t01.02.2016\t\nx\t\"два\nрядки\"\t\"\"\"q\"\"\"\t\tend\n"));
        QCOMPARE(ParseClipboardTable(text), gridRows(grid));
        QCOMPARE(CopyGridCells(grid, 1, 4, 1, 4), QStringLiteral("end\n"));
    }
};

QTEST_GUILESS_MAIN(TestGridClipboard)
#include "tst_GridClipboard.moc"
