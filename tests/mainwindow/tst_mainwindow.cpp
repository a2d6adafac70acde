#include "support/TestFiles.h"
#include "support/FakeInteraction.h"
#include "support/FileRewriteBlock.h"
#include "dbserver/forms/TFormInputPathFBBase.h"
#include "dbserver/forms/TFormScanPort.h"
#include "medoc/MedocSettingsFacts.h"
#include "settings/IniFile.h"
#include "settings/forms/TFormSetting.h"
#include "shell/AppContext.h"
#include "shell/StringGridModel.h"
#include "ui/CodeCellData.h"
#include "core/CodeCheck.h"
#include "shell/forms/TDateEdit.h"
#include "shell/forms/TFormGovQry.h"
#include "ui/forms/TFormMarquee.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

// The main window in a program folder of its own, with the test's Interaction.
// Whether a button was disabled before or after the first paint of its window.
class PaintOrder : public QObject
{
public:
    bool painted = false;
    bool disabledBeforePaint = false;
    bool disabledAfterPaint = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget *>(watched)->isEnabled())
            (painted ? disabledAfterPaint : disabledBeforePaint) = true;
        return false;
    }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeInteraction m_ui;
    AppContext m_ctx;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    [[nodiscard]] bool write(const QString &name, const QByteArray &content)
    {
        return writeTestFile(path(name), content);
    }
    std::unique_ptr<TFormGovQry> makeWindow()
    {
        m_ctx = AppContext();
        m_ui = FakeInteraction();
        m_ctx.ui = &m_ui;
        return std::make_unique<TFormGovQry>(m_ctx, QStringList());
    }
    IniFile settings() const { return IniFile(path(QStringLiteral("SETTINGS.INI"))); }

    // Every text a window shows or hints: captions, labels, buttons, tool tips, list items,
    // tab and column titles, tree items, the grid's hints. Each prefixed by where it is.
    static QStringList visibleTexts(QWidget *window)
    {
        QStringList texts;
        const auto add = [&texts](const QObject *o, const QString &what, const QString &text) {
            if (!text.isEmpty())
                texts << o->objectName() + QLatin1Char('.') + what + QStringLiteral(": ") + text;
        };
        add(window, QStringLiteral("title"), window->windowTitle());
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (QWidget *w : widgets) {
            // Windows of their own that open only on demand (the file dialogs) are not shown;
            // the other tab's controls are.
            bool own = false;
            for (QWidget *p = w; p && p != window; p = p->parentWidget())
                own = own || p->isWindow();
            if (own)
                continue;
            add(w, QStringLiteral("tip"), w->toolTip());
            for (const QAction *a : w->actions())
                add(w, QStringLiteral("action tip"), a->toolTip());
            if (auto *l = qobject_cast<QLabel *>(w))
                add(w, QStringLiteral("text"), l->text());
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                add(w, QStringLiteral("text"), b->text());
            if (auto *e = qobject_cast<QLineEdit *>(w)) {
                add(w, QStringLiteral("text"), e->text());
                add(w, QStringLiteral("placeholder"), e->placeholderText());
            }
            if (auto *c = qobject_cast<QComboBox *>(w))
                for (int i = 0; i < c->count(); ++i)
                    add(w, QStringLiteral("item"), c->itemText(i));
            if (auto *t = qobject_cast<QTabWidget *>(w))
                for (int i = 0; i < t->count(); ++i)
                    add(w, QStringLiteral("tab"), t->tabText(i));
            if (auto *tree = qobject_cast<QTreeWidget *>(w))
                for (QTreeWidgetItem *i = tree->topLevelItem(0); i; i = tree->itemBelow(i))
                    add(w, QStringLiteral("node"), i->text(0));
            if (auto *v = qobject_cast<QTableView *>(w)) {
                const QAbstractItemModel *m = v->model();
                for (int c = 0; c < m->columnCount(); ++c)
                    add(w, QStringLiteral("column"), m->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < m->rowCount(); ++r)
                    for (int c = 0; c < m->columnCount(); ++c)
                        add(w, QStringLiteral("cell tip"), m->data(m->index(r, c), Qt::ToolTipRole).toString());
            }
        }
        return texts;
    }

    // Latin words other than names and file kinds are English interface text.
    static QStringList englishIn(const QStringList &texts)
    {
        static const QSet<QString> names{"M", "E", "Doc", "Tamblin", "v", "C", "Firebird", "TCP", "UDP", "FBServer",
                                         "Localhost", "Medoc", "db", "Zvit", "fdb", "xls", "ods", "csv", "txt"};
        static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
        QStringList found;
        for (const QString &t : texts) {
            const QString shown = t.mid(t.indexOf(QStringLiteral(": ")) + 2);
            for (auto m = word.globalMatch(shown); m.hasNext();) {
                const QString w = m.next().captured();
                if (!names.contains(w))
                    found << t;
            }
        }
        return found;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("TAMBLIN_PROGRAM_FOLDER", m_dir->path().toUtf8());
        QVERIFY(write(QStringLiteral("FIRM_SETTINGS.INI"),
              "[Перша]\nEDRPOU=11111111\n[Друга]\nEDRPOU=22222222\nFiliya_Medoc=3\n"));
        QVERIFY(write(QStringLiteral("Installing.INI"), "[Form1]\nGovQryProgram=2.5\n"));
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
        // No saved month: January.
        QCOMPARE(months->currentIndex(), 0);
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
        QVERIFY(write(QStringLiteral("SETTINGS.INI"),
              "[FormGovQry]\nLeft=30\nTop=40\nHeight=500\nWidth=900\nfirm_name=Друга\nSelectMons=2\n"
              "RB1=0\nRB2=1\nStartDate=01.03.2015\nsg1ColWidths1=123\n[Form1]\nLanguage=ru\n"));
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

    // The windows a user meets, in either language: no English interface text, and in Russian
    // no letter only Ukrainian has.
    void windowsSpeakOneLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("settingsTitle");
        QTest::newRow("uk") << "uk" << "Налаштування для підприємства \"Перша\", ЄДРПОУ - 11111111, філія - ";
        QTest::newRow("ru") << "ru" << "Настройки для предприятия \"Перша\", ЕГРПОУ - 11111111, филиал - ";
    }

    void windowsSpeakOneLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, settingsTitle);
        QVERIFY(write(QStringLiteral("SETTINGS.INI"),
              "[FormGovQry]\nLeft=0\nfirm_name=Перша\n[Form1]\nLanguage=" + code.toUtf8() + "\n"));
        auto w = makeWindow();
        w->queryGrid().appendRows({{"1436057", "2400404109", "1", "01.02.2016", ""}});
        w->buildTV();
        w->show();
        const MedocSettingsFacts medocFacts;
        TFormSetting settingsWindow(m_ctx, medocFacts, w.get());
        TFormScanPort scanPortWindow(m_ctx, w.get());
        TFormInputPathFBBase serverPathWindow(m_ctx, &scanPortWindow, w.get());
        TFormMarquee marquee(w.get(), &m_ctx.lang);
        settingsWindow.show();
        scanPortWindow.show();
        serverPathWindow.show();
        marquee.ShowMarquee(m_ctx.lang.lngCreatingQuery);
        QCOMPARE(settingsWindow.windowTitle(), settingsTitle);

        const QString shot = qEnvironmentVariable("TAMBLIN_SCREENSHOT");
        if (!shot.isEmpty()) {
            QVERIFY(w->grab().save(shot + QLatin1Char('-') + code + QStringLiteral(".png")));
            QVERIFY(settingsWindow.grab().save(shot + QStringLiteral("-settings-") + code + QStringLiteral(".png")));
        }

        QStringList texts;
        for (QWidget *window : std::initializer_list<QWidget *>{w.get(), &settingsWindow, &scanPortWindow,
                                                                 &serverPathWindow, &marquee})
            texts << visibleTexts(window);
        marquee.HideMarquee();
        // The walk sees what matters: the radio captions, column titles, the tree and a hint.
        const auto seen = [&texts](const QString &text) {
            return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.endsWith(text); });
        };
        QVERIFY(seen(m_ctx.lang.lngMonthMode) && seen(m_ctx.lang.lngPeriodMode));
        // Column titles and the tree's root are the same in both languages.
        QVERIFY(seen(QStringLiteral("№ свідоцтва")) && seen(QStringLiteral("Дата з")));
        QVERIFY(seen(QStringLiteral("TreeView1.node: Інформаційні довідки")));
        QVERIFY(seen(QStringLiteral("SG1.cell tip: ") + m_ctx.lang.lngCodeWrongCheckDigit));
        QVERIFY(seen(QStringLiteral("DateEdit1.action tip: ") + m_ctx.lang.lngCalendar));
        QVERIFY(seen(QStringLiteral("FormMarquee.title: Сообщение")));
        QVERIFY(texts.size() > 40);
        // Every column title fits its column, and so does the longest value of the column: a
        // 12-digit INN, a date.
        const QStringList widest{QStringLiteral("1234567890"), QStringLiteral("123456789012"), QStringLiteral("1234567890"),
                                 QStringLiteral("31.12.2026"), QStringLiteral("31.12.2026")};
        for (const char *name : {"SG1", "SG2"}) {
            auto *view = w->findChild<QTableView *>(QLatin1String(name));
            QVERIFY(view);
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
                QVERIFY2(view->columnWidth(c) >= view->horizontalHeader()->sectionSizeHint(c), qPrintable(title));
                QVERIFY2(view->columnWidth(c) > view->fontMetrics().horizontalAdvance(widest.value(c)), qPrintable(title));
            }
        }

        const QStringList english = englishIn(texts);
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));

        // Qt's own dialogs speak it too, once the main window has read the language.
        QFileDialog fileDialog;
        fileDialog.setOption(QFileDialog::DontUseNativeDialog, true);
        const auto *buttons = fileDialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons && buttons->button(QDialogButtonBox::Open) && buttons->button(QDialogButtonBox::Cancel));
        static const QRegularExpression cyrillicWord(QStringLiteral("^&?[\\x{0400}-\\x{04FF}]+$"));
        for (const QPushButton *button : {buttons->button(QDialogButtonBox::Open), buttons->button(QDialogButtonBox::Cancel)})
            QVERIFY2(cyrillicWord.match(button->text()).hasMatch(), qPrintable(button->text()));
        if (code == QLatin1String("ru")) {
            // Only the texts fixed in both languages (grid column titles, the tree's root) may
            // be Ukrainian.
            static const QRegularExpression ukrainianOnly(QStringLiteral("[іїєґІЇЄҐ]"));
            static const QRegularExpression fixed(QStringLiteral("^(SG1|SG2)\\.column: |^TreeView1\\.node: Інформаційні довідки$"));
            QStringList ukrainian = texts.filter(ukrainianOnly);
            ukrainian.removeIf([](const QString &t) { return fixed.match(t).hasMatch(); });
            QVERIFY2(ukrainian.isEmpty(), qPrintable(ukrainian.join(QLatin1Char('\n'))));
        }
    }

    void unknownLanguageLeavesTextsEmpty()
    {
        QVERIFY(write(QStringLiteral("SETTINGS.INI"), "[FormGovQry]\nLeft=0\n[Form1]\nLanguage=RU\n"));
        auto w = makeWindow();
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->count(), 0);
        QVERIFY(w->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->tabText(0).isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral(" v2.5 - "));
    }

    void savedFirmThatIsGoneLeavesSelectorEmpty()
    {
        QVERIFY(write(QStringLiteral("SETTINGS.INI"), "[FormGovQry]\nLeft=0\nfirm_name=Стара\n"));
        auto w = makeWindow();
        QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("cb1"))->currentIndex(), -1);
        QVERIFY(m_ctx.Connect.EDRPOU.isEmpty());
        QVERIFY(m_ctx.Connect.AutoCloseMedoc);
    }

    void startWorkComesAfterTheFirstPaint()
    {
        // FormShow's work (here: the 1C button disabled, the handle written) waits until the
        // window has been drawn once, so it never keeps the window blank.
        auto w = makeWindow();
        auto *sbSinc1C = w->findChild<QToolButton *>(QStringLiteral("SBSinc1C"));
        QVERIFY(sbSinc1C);
        PaintOrder order;
        w->installEventFilter(&order);
        sbSinc1C->installEventFilter(&order);
        w->show();
        QTRY_VERIFY(order.disabledAfterPaint || order.disabledBeforePaint);
        QVERIFY(!order.disabledBeforePaint);
        QTRY_VERIFY(settings().readInteger(QStringLiteral("FormGovQry"), QStringLiteral("AppHandle"), 0) != 0);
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
        QVERIFY(write(QStringLiteral("SETTINGS.INI"), "[Form1]\nLanguage=uk\nPassPhrase=copperlanternsdriftnow\n"));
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
        // Larger than a full disk's limit; on Windows the file is held open by another program.
        QVERIFY(write(QStringLiteral("SETTINGS.INI"), "[Form1]\nLanguage=uk\n; " + QByteArray(80000, 'z') + "\n"));
        const QByteArray before = [this] {
            QFile f(path(QStringLiteral("SETTINGS.INI")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        auto w = makeWindow();
        w->show();
        m_ui.answers.enqueue(DialogButton::Yes);
        {
            FileRewriteBlock limit(path(QStringLiteral("SETTINGS.INI")));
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
        QVERIFY(write(QStringLiteral("SETTINGS.INI"), "[FormGovQry]\nLeft=5\nTop=6\nHeight=300\nWidth=400\n"));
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
        sg1->setColumnWidth(0, 123);
        w->SpeedButton7Click();
        QCOMPARE(grid.rowCount(), 0);
        QCOMPARE(sg1->columnWidth(0), 123);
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
        QVERIFY(write(name, "12345678;1;2\n87654321\n"));
        auto w = makeWindow();
        m_ui.fileChoices.enqueue(path(name));
        w->SpeedButton4Click();
        QTEST(w->queryGrid().rowCount(), "rows");
    }

    // The load fails inside the button's handler: the window reports it as the general error
    // report and no exception leaves the click (the test's application catches none).
    void missingFileReportsAndKeepsGrid()
    {
        auto w = makeWindow();
        w->SpeedButton2Click();
        w->queryGrid().setCell(0, 0, QStringLiteral("keep"));
        m_ui.showMarquee(QStringLiteral("busy"));
        m_ui.fileChoices.enqueue(path(QStringLiteral("missing.csv")));
        w->findChild<QToolButton *>(QStringLiteral("SpeedButton4"))->click();
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs.at(0).caption, QStringLiteral("Помилка"));
        QCOMPARE(m_ui.dialogs.at(0).kind, DialogKind::Error);
        QVERIFY2(m_ui.dialogs.at(0).text.contains(QStringLiteral("missing.csv")), qPrintable(m_ui.dialogs.at(0).text));
        QVERIFY(!m_ui.marqueeVisible);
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

    // Ctrl+V pastes a block as a spreadsheet copies it, from the current cell on, rows added;
    // the texts are taken as typed. Ctrl+C gives the selected cells back the same way.
    void pasteAndCopyInTheQueryGrid()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        StringGridModel &grid = w->queryGrid();
        auto *sg1 = w->findChild<QTableView *>(QStringLiteral("SG1"));
        grid.appendRows({{"12345678", "", "", "", ""}});
        sg1->setFocus();
        sg1->setCurrentIndex(grid.index(0, 0));
        // As LibreOffice Calc puts three rows of a counterparty list on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral(
            "00032129\t3555125757\t\t01.02.2016\t5.1.2016\n14360571\t\t17\t\t\n14360570\t\t\t31/12/2016\t\n"));
        QTest::keyClick(sg1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.cell(0, 0), QStringLiteral("00032129"));
        QCOMPARE(grid.cell(0, 1), QStringLiteral("3555125757"));
        QCOMPARE(grid.cell(0, 3), QStringLiteral("01.02.2016"));
        QCOMPARE(grid.cell(0, 4), QString());  // incomplete date: as the date editor leaves it
        QCOMPARE(grid.cell(1, 2), QStringLiteral("17"));
        QCOMPARE(grid.cell(2, 3), QStringLiteral("31.12.2016"));
        QCOMPARE(grid.data(grid.index(1, 0), CodeProblemRole).toInt(), int(CodeProblem::WrongCheckDigit));
        QCOMPARE(grid.data(grid.index(0, 0), CodeProblemRole).toInt(), int(CodeProblem::None));
        // The pasted block is selected, its top-left cell current.
        QCOMPARE(sg1->currentIndex(), grid.index(0, 0));
        QCOMPARE(sg1->selectionModel()->selectedIndexes().size(), 15);

        // Copy the first two columns of rows 1 and 2, paste them below the last row.
        sg1->selectionModel()->select(QItemSelection(grid.index(1, 0), grid.index(2, 1)),
                                      QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(sg1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("14360571\t\n14360570\t\n"));
        sg1->setCurrentIndex(grid.index(2, 1));
        QTest::keyClick(sg1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(grid.cell(2, 1), QStringLiteral("14360571"));
        QCOMPARE(grid.cell(3, 1), QStringLiteral("14360570"));
        QCOMPARE(grid.cell(2, 0), QStringLiteral("14360570"));
    }

    // Once the grid has data rows it has a current row, so "delete row" always deletes one:
    // after a load, after an added row, after a paste.
    void deleteRowAfterLoadAddAndPaste()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        StringGridModel &grid = w->queryGrid();
        auto *sg1 = w->findChild<QTableView *>(QStringLiteral("SG1"));
        grid.appendRows({{"a", "", "", "", ""}, {"b", "", "", "", ""}});
        QVERIFY(sg1->currentIndex().isValid());
        w->SpeedButton3Click();
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.cell(0, 0), QStringLiteral("b"));
        w->SpeedButton7Click();
        w->SpeedButton2Click();
        QVERIFY(sg1->currentIndex().isValid());
        w->SpeedButton3Click();
        QCOMPARE(grid.rowCount(), 0);
        sg1->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("x\ny\n"));
        QTest::keyClick(sg1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid.rowCount(), 2);
        w->SpeedButton3Click();
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.cell(0, 0), QStringLiteral("y"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
