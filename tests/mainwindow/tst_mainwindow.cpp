#include "support/FakeInteraction.h"
#include "support/FileSizeLimit.h"
#include "settings/IniFile.h"
#include "shell/AppContext.h"
#include "shell/StringGridModel.h"
#include "shell/forms/TDateEdit.h"
#include "shell/forms/TFormGovQry.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The main window in a program folder of its own, with the test's Interaction.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeInteraction m_ui;
    AppContext m_ctx;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    void write(const QString &name, const QByteArray &content)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    std::unique_ptr<TFormGovQry> makeWindow()
    {
        m_ctx = AppContext();
        m_ui = FakeInteraction();
        m_ctx.ui = &m_ui;
        return std::make_unique<TFormGovQry>(m_ctx, QStringList());
    }
    IniFile settings() const { return IniFile(path(QStringLiteral("SETTINGS.INI"))); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("TAMBLIN_PROGRAM_FOLDER", m_dir->path().toUtf8());
        write(QStringLiteral("FIRM_SETTINGS.INI"),
              "[Перша]\nEDRPOU=11111111\n[Друга]\nEDRPOU=22222222\nFiliya_Medoc=3\n");
        write(QStringLiteral("Installing.INI"), "[Form1]\nGovQryProgram=2.5\n");
    }

    void firstStartWithoutSettings()
    {
        auto w = makeWindow();
        QCOMPARE(w->pos(), QPoint(0, 0));
        auto *cb1 = w->findChild<QComboBox *>(QStringLiteral("cb1"));
        QCOMPARE(cb1->count(), 2);
        QCOMPARE(cb1->itemText(0), QStringLiteral("Перша"));
        QCOMPARE(cb1->currentIndex(), -1);
        // No firm: the caption ends with " - ".
        QCOMPARE(w->windowTitle(), QStringLiteral("Tamblin v2.5 - "));
        auto *months = w->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        QCOMPARE(months->count(), 12);
        QCOMPARE(months->currentText(), QStringLiteral("Січень"));
        auto *years = w->findChild<QComboBox *>(QStringLiteral("ComboBox2"));
        QCOMPARE(years->currentText(), QString::number(QDate::currentDate().year()));
        QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->isChecked());
        QCOMPARE(w->findChild<TDateEdit *>(QStringLiteral("DateEdit1"))->text(), QStringLiteral("__.__.____"));
        QVERIFY(!w->findChild<TDateEdit *>(QStringLiteral("DateEdit1"))->isEnabled());
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Запит"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Інформаційні довідки"));
        QCOMPARE(w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->toolTip(),
                 QStringLiteral("Передати до M.E.Doc"));
        for (const char *name : {"Image1", "Image7", "SpeedButton2", "SpeedButton3", "SpeedButton4",
                                 "SpeedButton5", "SpeedButton6", "SpeedButton7", "SpeedButton8",
                                 "SBSinc1C", "SG1", "SG2", "DE1", "TreeView1", "Button1", "StatusBar1",
                                 "Panel1", "Panel4", "Panel5", "Panel7", "Panel10", "TabSheet1", "TabSheet2"})
            QVERIFY2(w->findChild<QWidget *>(QLatin1String(name)), name);
    }

    void restoresSavedStateInRussian()
    {
        write(QStringLiteral("SETTINGS.INI"),
              "[FormGovQry]\nLeft=30\nTop=40\nHeight=500\nWidth=900\nfirm_name=Друга\nSelectMons=2\n"
              "RB1=0\nRB2=1\nStartDate=01.03.2015\nsg1ColWidths1=123\n[Form1]\nLanguage=ru\n");
        auto w = makeWindow();
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cb1"))->currentText(), QStringLiteral("Друга"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Tamblin v2.5 - 22222222"));
        QCOMPARE(m_ctx.Connect.Filiya_Medoc, QStringLiteral("3"));
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("Март"));
        QCOMPARE(w->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->tabText(0), QStringLiteral("Запрос"));
        QVERIFY(w->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->isChecked());
        QVERIFY(w->findChild<TDateEdit *>(QStringLiteral("DateEdit1"))->isEnabled());
        QVERIFY(!w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->isEnabled());
        QCOMPARE(w->findChild<QTableView *>(QStringLiteral("SG1"))->columnWidth(1), 123);
        QCOMPARE(w->size(), QSize(900, 500));
    }

    void unknownLanguageLeavesTextsEmpty()
    {
        write(QStringLiteral("SETTINGS.INI"), "[FormGovQry]\nLeft=0\n[Form1]\nLanguage=RU\n");
        auto w = makeWindow();
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->count(), 0);
        QVERIFY(w->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->tabText(0).isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral(" v2.5 - "));
    }

    void savedFirmThatIsGoneLeavesSelectorEmpty()
    {
        write(QStringLiteral("SETTINGS.INI"), "[FormGovQry]\nLeft=0\nfirm_name=Стара\n");
        auto w = makeWindow();
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cb1"))->currentIndex(), -1);
        QVERIFY(m_ctx.Connect.EDRPOU.isEmpty());
        QVERIFY(m_ctx.Connect.AutoCloseMedoc);
    }

    void exitQuestion()
    {
        auto w = makeWindow();
        w->show();
        m_ui.answers.enqueue(DialogButton::No);
        QVERIFY(!w->close());
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs.at(0).text, QStringLiteral("Ви дійсно бажаєте вийти з програми?"));
        QCOMPARE(m_ui.dialogs.at(0).caption, QStringLiteral("Попередження"));
        QCOMPARE(m_ui.dialogs.at(0).buttons, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No));
        m_ui.answers.enqueue(DialogButton::Yes);
        QVERIFY(w->close());
    }

    void stateWrittenOnDestruction()
    {
        write(QStringLiteral("SETTINGS.INI"), "[Form1]\nLanguage=uk\nPassPhrase=copperlanternsdriftnow\n");
        {
            auto w = makeWindow();
            w->move(17, 19);
            w->resize(700, 400);
            w->findChild<QComboBox *>(QStringLiteral("cb1"))->setCurrentIndex(1);
            w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentIndex(5);
            w->findChild<QTableView *>(QStringLiteral("SG2"))->setColumnWidth(4, 44);
        }
        const IniFile ini = settings();
        const QString s = QStringLiteral("FormGovQry");
        QCOMPARE(ini.readInteger(s, QStringLiteral("Left"), -1), 17);
        QCOMPARE(ini.readInteger(s, QStringLiteral("Width"), -1), 700);
        QCOMPARE(ini.readBool(s, QStringLiteral("FullScreen"), true), false);
        QCOMPARE(ini.readString(s, QStringLiteral("firm_name"), {}), QStringLiteral("Друга"));
        QCOMPARE(ini.readInteger(s, QStringLiteral("SelectMons"), -1), 5);
        QCOMPARE(ini.readInteger(s, QStringLiteral("sg2ColWidths4"), -1), 44);
        QCOMPARE(ini.readString(s, QStringLiteral("StartDate"), {}), QStringLiteral("__.__.____"));
        QVERIFY(ini.readBool(s, QStringLiteral("RB1"), false));
        // The program-wide section is never written.
        QCOMPARE(ini.readString(QStringLiteral("Form1"), QStringLiteral("PassPhrase"), {}),
                 QStringLiteral("copperlanternsdriftnow"));
        QVERIFY(ini.readString(QStringLiteral("Form1"), QStringLiteral("firm_name"), {}).isEmpty());
    }

    void stateThatCannotBeWrittenIsReported()
    {
        write(QStringLiteral("SETTINGS.INI"), "[Form1]\nLanguage=uk\n; " + QByteArray(8000, 'z') + "\n");
        const QByteArray before = [this] {
            QFile f(path(QStringLiteral("SETTINGS.INI")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        auto w = makeWindow();
        w->show();
        m_ui.answers.enqueue(DialogButton::Yes);
        {
            FileSizeLimit limit(4096);
            QVERIFY(limit.active());
            QVERIFY(w->close());
        }
        QCOMPARE(m_ui.dialogs.size(), 2);
        QCOMPARE(m_ui.dialogs.at(1).kind, DialogKind::Error);
        QCOMPARE(m_ui.dialogs.at(1).caption, QStringLiteral("Помилка"));
        QCOMPARE(m_ui.dialogs.at(1).text, QStringLiteral("Не вдалося записати файл ")
                                              + QDir::toNativeSeparators(path(QStringLiteral("SETTINGS.INI"))));
        // Destruction tries no second time and the file stays as it was.
        w.reset();
        QCOMPARE(m_ui.dialogs.size(), 2);
        QFile f(path(QStringLiteral("SETTINGS.INI")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void maximizedWindowKeepsSavedGeometry()
    {
        write(QStringLiteral("SETTINGS.INI"), "[FormGovQry]\nLeft=5\nTop=6\nHeight=300\nWidth=400\n");
        {
            auto w = makeWindow();
            w->showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QTRY_VERIFY(w->isMaximized());
        }
        const IniFile ini = settings();
        QVERIFY(ini.readBool(QStringLiteral("FormGovQry"), QStringLiteral("FullScreen"), false));
        QCOMPARE(ini.readInteger(QStringLiteral("FormGovQry"), QStringLiteral("Left"), -1), 5);
        QCOMPARE(ini.readInteger(QStringLiteral("FormGovQry"), QStringLiteral("Width"), -1), 400);
    }

    void rowCommands()
    {
        auto w = makeWindow();
        StringGridModel &grid = w->queryGrid();
        auto *sg1 = w->findChild<QTableView *>(QStringLiteral("SG1"));
        w->SpeedButton3Click(); // nothing to delete
        QCOMPARE(grid.rowCount(), 0);
        w->SpeedButton2Click();
        w->SpeedButton2Click();
        w->SpeedButton2Click();
        QCOMPARE(grid.rowCount(), 3);
        grid.setCell(0, 0, QStringLiteral("a"));
        grid.setCell(1, 0, QStringLiteral("b"));
        grid.setCell(2, 0, QStringLiteral("c"));
        sg1->setCurrentIndex(grid.index(0, 0));
        w->SpeedButton3Click();
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.cell(0, 0), QStringLiteral("b"));
        QCOMPARE(grid.cell(1, 0), QStringLiteral("c"));
        w->SpeedButton7Click();
        QCOMPARE(grid.rowCount(), 0);
        QCOMPARE(sg1->columnWidth(0), 80);
    }

    void loadDispatchIsCaseSensitive_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        QTest::newRow("csv") << "rows.csv" << 2;
        QTest::newRow("txt") << "rows.txt" << 2;
        QTest::newRow("CSV") << "rows.CSV" << 0;
        QTest::newRow("TXT") << "rows.TXT" << 0;
        QTest::newRow("other") << "rows.dat" << 0;
    }

    void loadDispatchIsCaseSensitive()
    {
        QFETCH(QString, name);
        write(name, "12345678;1;2\n87654321\n");
        auto w = makeWindow();
        TFormGovQry::presetNextOpenFileName(path(name));
        w->SpeedButton4Click();
        QTEST(w->queryGrid().rowCount(), "rows");
    }

    void missingFileReportsAndKeepsGrid()
    {
        auto w = makeWindow();
        w->SpeedButton2Click();
        w->queryGrid().setCell(0, 0, QStringLiteral("keep"));
        QVERIFY_THROWS_EXCEPTION(std::exception, w->loadFile(path(QStringLiteral("missing.csv"))));
        QCOMPARE(w->queryGrid().cell(0, 0), QStringLiteral("keep"));
    }

    void dateEditorMasksTyping()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->SpeedButton2Click();
        auto *sg1 = w->findChild<QTableView *>(QStringLiteral("SG1"));
        const QModelIndex cell = w->queryGrid().index(0, 3);
        sg1->setCurrentIndex(cell);
        sg1->edit(cell);
        auto *de1 = w->findChild<TDateEdit *>(QStringLiteral("DE1"));
        QTRY_VERIFY(de1->isVisible());
        de1->setFocus();
        QCOMPARE(de1->text(), QStringLiteral("__.__.____"));
        QTest::keyClicks(de1, QStringLiteral("12"));
        QCOMPARE(de1->text(), QStringLiteral("12.__.____"));
        QCOMPARE(de1->cursorPosition(), 3);
        // Leaving the cell with an incomplete date stores nothing.
        QTest::keyClick(de1, Qt::Key_Return);
        QTRY_VERIFY(!de1->isVisible());
        QCOMPARE(w->queryGrid().cell(0, 3), QString());

        sg1->edit(cell);
        QTRY_VERIFY(de1->isVisible());
        de1->setFocus();
        QTest::keyClicks(de1, QStringLiteral("01022016"));
        QCOMPARE(de1->text(), QStringLiteral("01.02.2016"));
        QTest::keyClick(de1, Qt::Key_Return);
        QTRY_COMPARE(w->queryGrid().cell(0, 3), QStringLiteral("01.02.2016"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
