#include "SandboxRun.h"
#include "support/CodeMarks.h"
#include "support/FakeInteraction.h"

#include "app/TamblinApplication.h"
#include "selection/forms/TFormLoadFromIS.h"
#include "shell/AppContext.h"
#include "shell/QueryGridModel.h"
#include "shell/QueryTableOps.h"
#include "shell/StringGridModel.h"
#include "shell/forms/TFormGovQry.h"
#include "ui/forms/TDateEdit.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <memory>

// The selection window through its controls, against the stand-in as a real process
// (fixture: seed.sql of this folder); windows on the offscreen platform.
class TestFormLoadFromIS : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SandboxRun> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_program;
    FakeInteraction m_ui;
    AppContext m_ctx;

    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(m_program->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.write(content) == content.size());
    }
    template<typename T>
    static T *control(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    std::unique_ptr<TFormLoadFromIS> window(QWidget *parent = nullptr)
    {
        auto w = std::make_unique<TFormLoadFromIS>(m_ctx, parent);
        return w;
    }
    static QStringList column(QTableWidget *grid, int c)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (c == 1 ? (grid->item(r, 1)->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"))
                           : grid->item(r, c)->text());
        return out;
    }
    static void setPeriod(QWidget *w, const QString &from, const QString &to)
    {
        control<TDateEdit>(w, "DateEdit1")->setText(from);
        control<TDateEdit>(w, "DateEdit2")->setText(to);
    }
    int callsOf(const QString &member) const
    {
        int n = 0;
        for (const QJsonObject &call : m_sandbox->calls())
            n += call.value(QStringLiteral("member")).toString() == member;
        return n;
    }

private slots:
    void initTestCase()
    {
        qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());
        m_sandbox = std::make_unique<SandboxRun>();
        QVERIFY2(m_sandbox->install(), qPrintable(m_sandbox->errorString()));
        QVERIFY2(m_sandbox->start() && m_sandbox->waitForServer(), qPrintable(m_sandbox->errorString()));
    }

    void cleanupTestCase()
    {
        if (m_sandbox)
            QVERIFY(m_sandbox->quit());
    }

    void init()
    {
        m_program = std::make_unique<QTemporaryDir>();
        qputenv("TAMBLIN_PROGRAM_FOLDER", m_program->path().toUtf8());
        m_ctx = AppContext();
        m_ui = FakeInteraction();
        m_ctx.ui = &m_ui;
        m_ctx.ProgramFolder = m_program->path() + u'/';
        m_ctx.lang.load(QStringLiteral("uk"));
        m_ctx.Connect.EDRPOU = QStringLiteral("12345678");
        m_ctx.Connect.Path_Medoc = m_sandbox->folder() + QStringLiteral("/ezvit.exe");
        static_cast<TamblinApplication *>(QCoreApplication::instance())->setErrorReport(&m_ui, &m_ctx.lang);
    }

    // The main window's button opens the window; the user picks outgoing tax invoices of
    // October, unticks two rows and presses "Далі": the query table holds exactly the ticked
    // counterparties, each once.
    void pickCounterpartiesIntoTheQueryTable()
    {
        writeFile(QStringLiteral("FIRM_SETTINGS.INI"), "[Firm]\nEDRPOU=12345678\nFiliya_Medoc=0\nPath_Medoc="
                                                           + m_ctx.Connect.Path_Medoc.toUtf8() + "\n");
        writeFile(QStringLiteral("SETTINGS.INI"), "[FormGovQry]\nLeft=0\nfirm_name=Firm\n");
        TFormGovQry main(m_ctx, QStringList());
        main.queryGrid().appendRows({{"99999999", "1", "", "", ""}});
        TFormLoadFromIS selection(m_ctx, &main);
        // Wired as the program wires them.
        main.setShowSelectionWindow([&selection] { selection.exec(); });
        selection.setHandOver([&](const QList<QueryRow> &rows) {
            m_ctx.LoadedRows = rows;
            loadkg1(main.queryGrid(), m_ctx.LoadedRows, m_ui);
        });
        const int opened = callsOf(QStringLiteral("opendocumentbycode"));

        bool driven = false;
        QStringList listed;
        QStringList names;
        QString label;
        // Whatever happens inside, the window does not stay open.
        QTimer failSafe;
        failSafe.setSingleShot(true);
        connect(&failSafe, &QTimer::timeout, &selection, &QDialog::reject);
        failSafe.start(120000);
        QTimer::singleShot(0, &selection, [&] {
            const auto finish = qScopeGuard([&] {
                if (selection.isVisible())
                    selection.reject();
            });
            QVERIFY(selection.isVisible());
            QVERIFY(control<QToolButton>(&selection, "SBMed")->isChecked());
            // Designed state: incoming. The user switches to outgoing.
            QToolButton *mode = control<QToolButton>(&selection, "ButtonMode");
            QCOMPARE(mode->text(), QStringLiteral("Вхідні"));
            QTest::mouseClick(mode, Qt::LeftButton);
            QCOMPARE(mode->text(), QStringLiteral("Вихідні"));
            QComboBox *kinds = control<QComboBox>(&selection, "CB1");
            kinds->setCurrentIndex(kinds->findText(QStringLiteral("Податкова накладна")));
            setPeriod(&selection, QStringLiteral("01.10.2016"), QStringLiteral("31.10.2016"));
            label = control<QLabel>(&selection, "Label1")->text();
            QTest::mouseClick(control<QPushButton>(&selection, "Button1"), Qt::LeftButton);
            auto *grid = control<QTableWidget>(&selection, "sg1");
            listed = column(grid, 2);
            names = column(grid, 3);
            QCOMPARE(column(grid, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));
            QCOMPARE(column(grid, 1), QStringList(6, QStringLiteral("1")));
            QCOMPARE(column(grid, 4).first(), QStringLiteral("05.10.2016"));
            QCOMPARE(column(grid, 5).first(), QStringLiteral("11"));
            // Untick the fourth and the fifth row from the keyboard, as a user can.
            for (int row : {3, 4}) {
                grid->setCurrentCell(row, 1);
                QTest::keyClick(grid, Qt::Key_Space);
            }
            QCOMPARE(column(grid, 1), (QStringList{"1", "1", "1", "0", "0", "1"}));
            QTest::mouseClick(control<QPushButton>(&selection, "Button3"), Qt::LeftButton);
            QVERIFY(!selection.isVisible());
            driven = true;
        });
        control<QToolButton>(&main, "SpeedButton8")->click();
        QVERIFY2(driven, "the selection window was not driven to its end");
        QCOMPARE(label, QStringLiteral("Вибрати вихідні податкові накладні з M.E.Doc IS за період з 01.10.2016 по 31.10.2016."));
        QCOMPARE(listed, (QStringList{"30991664", "14360570", "30991664", "36425142", "33218467", "21560766"}));
        QCOMPARE(names.at(1), QStringLiteral("ПАТ \"Київхліб\""));
        QCOMPARE(names.at(3), QStringLiteral("ТОВ \"Будівельна\r\nкомпанія\""));
        QCOMPARE(callsOf(QStringLiteral("opendocumentbycode")) - opened, 6);

        // Exactly the ticked counterparties, each once, in text order, only the code filled.
        const QList<QStringList> expected{{"14360570", "", "", "", ""}, {"21560766", "", "", "", ""},
                                          {"30991664", "", "", "", ""}};
        QCOMPARE(main.queryGrid().rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 5; ++c)
                QCOMPARE(main.queryGrid().cell(r, c), expected.at(r).at(c));
        }
        QCOMPARE(m_ctx.LoadedRows.size(), 3);
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs.at(0).text, QStringLiteral("Повторні коди ЄДРПОУ пропущено: 1."));
        QVERIFY(m_ui.marquees.contains(QStringLiteral("Вибір даних")));
        QVERIFY(!m_ui.marqueeVisible);
    }

    // No saved state: top-left corner, designed size, M.E.Doc, incoming, empty dates.
    void designedStateWithoutSettings()
    {
        auto w = window();
        QCOMPARE(w->pos(), QPoint(0, 0));
        QCOMPARE(w->size(), QSize(785, 609));
        QVERIFY(!control<QToolButton>(w.get(), "ButtonMode")->isChecked());
        QComboBox *kinds = control<QComboBox>(w.get(), "CB1");
        QCOMPARE(kinds->count(), 5);
        QCOMPARE(kinds->currentText(), QStringLiteral("Вхідні податкові накладні"));
        QCOMPARE(control<TDateEdit>(w.get(), "DateEdit1")->text(), QStringLiteral("__.__.____"));
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("Вибір контрагентів з інформаційних систем"));
        QCOMPARE(control<QPushButton>(w.get(), "Button1")->text(), QStringLiteral("Показати"));
        QCOMPARE(control<QPushButton>(w.get(), "Button3")->text(), QStringLiteral("Далі"));
        QCOMPARE(control<QPushButton>(w.get(), "Button2")->text(), QStringLiteral("Зачинити"));
        QCOMPARE(control<QLabel>(w.get(), "Label1")->text(),
                 QStringLiteral("Вибрати вхідні податкові накладні з M.E.Doc IS за період з __.__.____ по __.__.____."));
        // No 1C connection in the firm's settings: the button says so and cannot be pressed.
        QToolButton *sb1c = control<QToolButton>(w.get(), "SB1C");
        QVERIFY(!sb1c->isEnabled());
        QCOMPARE(sb1c->toolTip(), QStringLiteral("Зв`язок з 1С не налаштовано."));
        // Switching the direction refills the kinds and the label follows.
        QTest::mouseClick(control<QToolButton>(w.get(), "ButtonMode"), Qt::LeftButton);
        QCOMPARE(kinds->currentText(), QStringLiteral("Податкова накладна"));
        QVERIFY(control<QLabel>(w.get(), "Label1")->text().startsWith(QStringLiteral("Вибрати вихідні податкові накладні")));
        // Pressing the pressed source releases it: no source, nothing listed.
        QTest::mouseClick(control<QToolButton>(w.get(), "SBMed"), Qt::LeftButton);
        QVERIFY(!control<QToolButton>(w.get(), "SBMed")->isChecked());
        QVERIFY(control<QLabel>(w.get(), "Label1")->text().contains(QStringLiteral(" з 1C за період")));
    }

    // The state is written when the window closes and restored by the next one; the kind
    // always starts as the direction's first.
    void stateSurvivesTheWindow()
    {
        {
            auto w = window();
            w->show();
            QTest::mouseClick(control<QToolButton>(w.get(), "ButtonMode"), Qt::LeftButton);
            control<QComboBox>(w.get(), "CB1")->setCurrentIndex(2);
            setPeriod(w.get(), QStringLiteral("01.10.2016"), QStringLiteral("31.10.2016"));
            w->move(40, 30);
            w->resize(812, 633);
            control<QTableWidget>(w.get(), "sg1")->setColumnWidth(3, 222);
            QTest::mouseClick(control<QPushButton>(w.get(), "Button2"), Qt::LeftButton);
            QVERIFY(!w->isVisible());
        }
        auto w = window();
        QVERIFY(control<QToolButton>(w.get(), "ButtonMode")->isChecked());
        QCOMPARE(control<QComboBox>(w.get(), "CB1")->currentText(), QStringLiteral("Податкова накладна"));
        QCOMPARE(control<TDateEdit>(w.get(), "DateEdit1")->text(), QStringLiteral("01.10.2016"));
        QCOMPARE(control<TDateEdit>(w.get(), "DateEdit2")->text(), QStringLiteral("31.10.2016"));
        QCOMPARE(control<QTableWidget>(w.get(), "sg1")->columnWidth(3), 222);
        QCOMPARE(w->size(), QSize(812, 633));
        QVERIFY(m_ui.dialogs.isEmpty());
    }

    void oneCSource_data()
    {
        QTest::addColumn<QString>("typ");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("not used") << "не использовать" << false;
        QTest::newRow("a file base") << "Файлова" << true;
    }

    // With 1C in the settings pressing the button makes 1C the source (M.E.Doc is released);
    // without, the button is off even when saved as pressed.
    void oneCSource()
    {
        QFETCH(QString, typ);
        QFETCH(bool, enabled);
        writeFile(QStringLiteral("SETTINGS.INI"), "[FormLoadFromIS]\nLeft=5\nSBMedDown=0\nSB1CDown=1\n");
        m_ctx.Connect.Typ_1C = typ;
        auto w = window();
        w->show();
        QToolButton *sb1c = control<QToolButton>(w.get(), "SB1C");
        QToolButton *sbmed = control<QToolButton>(w.get(), "SBMed");
        QCOMPARE(sb1c->isEnabled(), enabled);
        if (!enabled) {
            QVERIFY(!sb1c->isChecked());
            QVERIFY(sbmed->isChecked());
            return;
        }
        sbmed->setChecked(true);
        sb1c->setChecked(false);
        QTest::mouseClick(sb1c, Qt::LeftButton);
        QVERIFY(m_ui.dialogs.isEmpty());
        QVERIFY(sb1c->isChecked());
        QVERIFY(!sbmed->isChecked());
    }

    // The tick column's header ticks every row, or unticks every row when all are ticked.
    void tickAllFromTheHeader()
    {
        auto w = window();
        w->show();
        w->loadsg1({{"1", "a", "n1", "d1"}, {"2", "b", "n2", "d2"}, {"3", "c", "n3", "d3"}});
        auto *grid = control<QTableWidget>(w.get(), "sg1");
        QHeaderView *header = grid->horizontalHeader();
        const auto clickTickTitle = [&] {
            const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        };
        clickTickTitle();
        QCOMPARE(column(grid, 1), (QStringList{"0", "0", "0"}));
        grid->item(1, 1)->setCheckState(Qt::Checked);
        clickTickTitle();
        QCOMPARE(column(grid, 1), (QStringList{"1", "1", "1"}));
        // Other titles do nothing to the ticks.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
        QCOMPARE(column(grid, 1), (QStringList{"1", "1", "1"}));
        QCOMPARE(header->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Позначити всі / зняти всі позначки"));
    }

    // Listed codes are checked as the query table checks its EDRPOU column: a code the query
    // would refuse is red with a hint in the window's language; the others look as they are.
    void listedCodesAreChecked_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("hint");
        for (const EdrpouMarkCase &c : edrpouMarkCases())
            QTest::newRow(c.name) << "uk" << c.code << int(c.problem) << c.hint;
        QTest::newRow("Russian hint") << "ru" << "14360571" << int(CodeProblem::WrongCheckDigit)
                                      << QStringLiteral("Неправильная контрольная цифра: код набран с ошибкой.");
    }

    void listedCodesAreChecked()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(int, problem);
        QFETCH(QString, hint);
        m_ctx.lang.load(language);
        auto w = window();
        w->show();
        // The checked code between two right ones: marks stay on their own row.
        w->loadsg1({{"14360570", "a", "1", "01.10.2016"}, {code, "b", "2", "02.10.2016"},
                    {"14360570", "c", "3", "03.10.2016"}});
        auto *grid = control<QTableWidget>(w.get(), "sg1");
        QCOMPARE(grid->rowCount(), 3);
        const QModelIndex at = grid->model()->index(1, 2);
        QCOMPARE(at.data(Qt::DisplayRole).toString(), code);
        QCOMPARE(at.data(CodeProblemRole).toInt(), problem);
        const QString mismatch = codeMarkMismatch(at, hint);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        for (const int row : {0, 2}) {
            QCOMPARE(grid->model()->index(row, 2).data(CodeProblemRole).toInt(), int(CodeProblem::None));
            QVERIFY(!grid->model()->index(row, 2).data(Qt::ToolTipRole).isValid());
        }
        // Only the code column is checked.
        QVERIFY(!grid->model()->index(1, 5).data(Qt::ToolTipRole).isValid());
    }

    // A date left partly empty: a message, nothing started or read, the list as it was.
    void partlyEmptyDateIsRefused()
    {
        auto w = window();
        w->show();
        w->loadsg1({{"1", "a", "n1", "d1"}});
        setPeriod(w.get(), QStringLiteral("01.10.____"), QStringLiteral("31.10.2016"));
        const qsizetype calls = m_sandbox->calls().size();
        QTest::mouseClick(control<QPushButton>(w.get(), "Button1"), Qt::LeftButton);
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs.at(0).text,
                 QStringLiteral("Дата періоду заповнена не повністю або неправильна: \"01.10.____\". Вкажіть дату як дд.мм.рррр."));
        QVERIFY(m_ui.marquees.isEmpty());
        QCOMPARE(m_sandbox->calls().size(), calls);
        QCOMPARE(control<QTableWidget>(w.get(), "sg1")->rowCount(), 1);
    }

    // M.E.Doc fails on the second document: the first is listed and the failure reaches the
    // general error report.
    void errorMidRegisterReachesTheReport()
    {
        auto w = window();
        w->show();
        QTest::mouseClick(control<QToolButton>(w.get(), "ButtonMode"), Qt::LeftButton);
        setPeriod(w.get(), QStringLiteral("01.11.2016"), QStringLiteral("30.11.2016"));
        QTest::mouseClick(control<QPushButton>(w.get(), "Button1"), Qt::LeftButton);
        QCOMPARE(m_ui.dialogs.size(), 1);
        QCOMPARE(m_ui.dialogs.at(0).caption, QStringLiteral("Помилка"));
        QCOMPARE(m_ui.dialogs.at(0).kind, DialogKind::Error);
        QVERIFY2(m_ui.dialogs.at(0).text.contains(QStringLiteral("699")), qPrintable(m_ui.dialogs.at(0).text));
        QVERIFY(!m_ui.marqueeVisible);
        auto *grid = control<QTableWidget>(w.get(), "sg1");
        QCOMPARE(column(grid, 2), QStringList{QStringLiteral("14360570")});
        // The window goes on working.
        setPeriod(w.get(), QStringLiteral("01.10.2016"), QStringLiteral("31.10.2016"));
        QTest::mouseClick(control<QPushButton>(w.get(), "Button1"), Qt::LeftButton);
        QCOMPARE(grid->rowCount(), 6);
    }
};

int main(int argc, char *argv[])
{
    TamblinApplication app(argc, argv);
    TestFormLoadFromIS test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_formloadfromis.moc"
