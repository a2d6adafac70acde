#include "support/FakeInteraction.h"

#include "selection/SelectionOps.h"
#include "settings/IniFile.h"
#include "settings/TConnect.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

LanguageTable language(const QString &code)
{
    LanguageTable lng;
    lng.load(code);
    return lng;
}

QStringList codes(const QList<QueryRow> &rows)
{
    QStringList out;
    for (const QueryRow &r : rows) {
        out << r.edrpou;
        if (!r.inn.isEmpty() || !r.certNumber.isEmpty() || !r.dateFrom.isEmpty() || !r.dateTo.isEmpty())
            out << QStringLiteral("<more than the code>");
    }
    return out;
}

}

// The selection window's operations, without widgets.
class TestSelectionOps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No M.E.Doc answers in this scope, and none can be started.
        qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());
    }

    void kindsPerDirection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("uk outgoing") << "uk" << true
                                     << QStringList{"Податкова накладна", "Акт виконаних робіт", "Рахунок",
                                                    "Видаткова накладна", "Додаток 2"};
        QTest::newRow("uk incoming") << "uk" << false
                                     << QStringList{"Вхідні податкові накладні", "Додаток 2 вхідні податкові накладні",
                                                    "Рахунки", "Прибуткова накладна", "Акти виконаних робіт"};
        QTest::newRow("ru incoming") << "ru" << false
                                     << QStringList{"Входящие налоговые накладные", "Д2 входящие налоговые накладные",
                                                    "Счета", "Приходная накладная", "Акты выполненных работ"};
    }

    void kindsPerDirection()
    {
        QFETCH(QString, language);
        QFETCH(bool, outgoing);
        QFETCH(QStringList, kinds);
        QCOMPARE(DocumentKinds(outgoing, ::language(language)), kinds);
    }

    void label_data()
    {
        QTest::addColumn<bool>("medoc");
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("outgoing tax invoices") << true << true << "Податкова накладна"
            << "Вибрати вихідні податкові накладні з M.E.Doc IS за період з 01.01.2016 по 31.01.2016.";
        QTest::newRow("incoming annexes from 1C") << false << false << "Додаток 2 вхідні податкові накладні"
            << "Вибрати вхідні додатки №2 з 1C за період з 01.01.2016 по 31.01.2016.";
        QTest::newRow("waybills") << true << true << "Видаткова накладна"
            << "Вибрати вихідні видаткові накладні з M.E.Doc IS за період з 01.01.2016 по 31.01.2016.";
        QTest::newRow("typed kind: no word") << true << false << "Договори"
            << "Вибрати вхідні  з M.E.Doc IS за період з 01.01.2016 по 31.01.2016.";
    }

    void label()
    {
        QFETCH(bool, medoc);
        QFETCH(bool, outgoing);
        QFETCH(QString, kind);
        QFETCH(QString, label);
        SelectionChoice c{medoc, !medoc, outgoing, kind, QStringLiteral("01.01.2016"), QStringLiteral("31.01.2016")};
        QCOMPARE(SelectionLabel(c, language(QStringLiteral("uk"))), label);
    }

    void stateDefaultsAndRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SETTINGS.INI"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Without "Left" nothing else counts.
            f.write("[FormLoadFromIS]\nTop=50\nButtonModeDown=0\n");
        }
        const SelectionWindowState defaults = ReadSelectionWindowState(IniFile(path), 6);
        QVERIFY(!defaults.geometrySaved);
        QCOMPARE(defaults.geometry, QRect(0, 0, 10, 10));
        QVERIFY(defaults.buttonModeDown);
        QCOMPARE(defaults.sg1ColWidths, QList<int>(6, 80));
        QCOMPARE(defaults.startDate, QStringLiteral("__.__.____"));

        SelectionWindowState s;
        s.geometry = QRect(12, 34, 700, 500);
        s.sg1ColWidths = {30, 20, 90, 200, 70, 60};
        s.cb1Text = QStringLiteral("Рахунок");
        s.cb1ItemIndex = 2;
        s.sbMedDown = false;
        s.sb1CDown = true;
        s.buttonModeDown = false;
        s.startDate = QStringLiteral("01.10.2016");
        s.finishDate = QStringLiteral("31.10.2016");
        FakeInteraction ui;
        SaveSelectionWindowState(dir.path() + u'/', s, language(QStringLiteral("uk")), ui);
        QVERIFY(ui.dialogs.isEmpty());
        const SelectionWindowState back = ReadSelectionWindowState(IniFile(path), 6);
        QVERIFY(back.geometrySaved);
        QCOMPARE(back.geometry, QRect(12, 34, 700, 500));
        QCOMPARE(back.sg1ColWidths, s.sg1ColWidths);
        QCOMPARE(back.cb1Text, s.cb1Text);
        QCOMPARE(back.cb1ItemIndex, 2);
        QVERIFY(!back.sbMedDown && back.sb1CDown && !back.buttonModeDown);
        QCOMPARE(back.startDate, s.startDate);
        QCOMPARE(back.finishDate, s.finishDate);
    }

    void unwritableStateIsSaid()
    {
        QTemporaryDir dir;
        FakeInteraction ui;
        // The program folder is a file: nothing can be written below it.
        const QString notAFolder = dir.filePath(QStringLiteral("file"));
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SaveSelectionWindowState(notAFolder + u'/', SelectionWindowState(), language(QStringLiteral("uk")), ui);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.at(0).caption, QStringLiteral("Помилка"));
        QVERIFY2(ui.dialogs.at(0).text.startsWith(QStringLiteral("Не вдалося записати файл ")), qPrintable(ui.dialogs.at(0).text));
    }

    void handOver_data()
    {
        QTest::addColumn<QList<QStringList>>("grid");  // tick, EDRPOU
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("duplicates");
        QTest::newRow("text order, each code once")
            << QList<QStringList>{{"1", "2345678"}, {"1", "12345678"}, {"1", "2345678"}}
            << QStringList{"12345678", "2345678"} << 1;
        QTest::newRow("unticked rows left out")
            << QList<QStringList>{{"1", "30991664"}, {"0", "14360570"}, {"", "21560766"}, {"1", "00032129"}}
            << QStringList{"00032129", "30991664"} << 0;
        QTest::newRow("nothing ticked") << QList<QStringList>{{"0", "30991664"}} << QStringList{} << 0;
        QTest::newRow("empty code") << QList<QStringList>{{"1", ""}} << QStringList{""} << 0;
        QTest::newRow("same digits, the first kept")
            << QList<QStringList>{{"1", "3099 1664"}, {"1", "30991664"}, {"1", " 30991664"}, {"1", "14360570"}}
            << QStringList{"14360570", "3099 1664"} << 2;
        QTest::newRow("codes without digits differ by text")
            << QList<QStringList>{{"1", "н/д"}, {"1", "н/д"}, {"1", "—"}} << QStringList{"н/д", "—"} << 1;
    }

    void handOver()
    {
        QFETCH(QList<QStringList>, grid);
        QFETCH(QStringList, expected);
        QFETCH(int, duplicates);
        QList<TickedCell> cells;
        for (const QStringList &row : grid)
            cells.append({row.at(0), row.at(1)});
        const HandOver h = TickedCounterparties(cells);
        QCOMPARE(codes(h.rows), expected);
        QCOMPARE(h.duplicates, duplicates);

        FakeInteraction ui;
        QList<QueryRow> loaded{QueryRow{QStringLiteral("old"), {}, {}, {}, {}}};
        HandOverTicked(cells, loaded, language(QStringLiteral("uk")), ui, nullptr);
        QCOMPARE(codes(loaded), expected);
        if (duplicates == 0) {
            QVERIFY(ui.dialogs.isEmpty());
        } else {
            QCOMPARE(ui.dialogs.size(), 1);
            QCOMPARE(ui.dialogs.at(0).caption, QStringLiteral("Інформація"));
            QCOMPARE(ui.dialogs.at(0).text, QStringLiteral("Повторні коди ЄДРПОУ пропущено: %1.").arg(duplicates));
        }
    }

    // Nothing is started or read when the period or the kind cannot be used.
    void refusedBeforeMedocIsAsked_data()
    {
        QTest::addColumn<bool>("medoc");
        QTest::addColumn<bool>("onec");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");  // empty: nothing is said
        QTest::newRow("start empty") << true << false << "Рахунок" << "__.__.____" << "31.10.2016" << "";
        QTest::newRow("end empty") << true << false << "Рахунок" << "01.10.2016" << "" << "";
        QTest::newRow("start partly empty") << true << false << "Рахунок" << "01.10.20__" << "31.10.2016"
            << "Дата періоду заповнена не повністю або неправильна: \"01.10.20__\". Вкажіть дату як дд.мм.рррр.";
        QTest::newRow("end no such day") << true << false << "Рахунок" << "01.10.2016" << "31.11.2016"
            << "Дата періоду заповнена не повністю або неправильна: \"31.11.2016\". Вкажіть дату як дд.мм.рррр.";
        QTest::newRow("kind typed in") << true << false << "Договори" << "01.10.2016" << "31.10.2016"
            << "Невідомий вид документів: \"Договори\". Виберіть вид зі списку.";
        QTest::newRow("1C") << false << true << "Рахунок" << "01.10.2016" << "31.10.2016"
            << "Зв`язок з 1С не налаштовано.";
    }

    void refusedBeforeMedocIsAsked()
    {
        QFETCH(bool, medoc);
        QFETCH(bool, onec);
        QFETCH(QString, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        FakeInteraction ui;
        TConnect c;
        c.EDRPOU = QStringLiteral("12345678");
        c.Path_Medoc = QStringLiteral("/nonexistent/ezvit.exe");
        TSelectDokum rows;
        const ListOutcome outcome = ListDocuments(SelectionChoice{medoc, onec, true, kind, from, to}, c, 500,
                                                  language(QStringLiteral("uk")), ui, rows, nullptr);
        QCOMPARE(outcome, ListOutcome::NotAsked);
        QVERIFY(ui.marquees.isEmpty());
        QVERIFY(rows.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(ui.dialogs.isEmpty());
        } else {
            QCOMPARE(ui.dialogs.size(), 1);
            QCOMPARE(ui.dialogs.at(0).caption, QStringLiteral("Попередження"));
            QCOMPARE(ui.dialogs.at(0).text, message);
        }
    }

    void medocThatCannotStart()
    {
        FakeInteraction ui;
        TConnect c;
        c.EDRPOU = QStringLiteral("12345678");
        c.Path_Medoc = QStringLiteral("/nonexistent/ezvit.exe");
        TSelectDokum rows;
        const SelectionChoice choice{true, false, true, QStringLiteral("Рахунок"), QStringLiteral("01.10.2016"),
                                     QStringLiteral("31.10.2016")};
        QCOMPARE(ListDocuments(choice, c, 500, language(QStringLiteral("uk")), ui, rows, nullptr),
                 ListOutcome::MedocNotStarted);
        QCOMPARE(ui.marquees, QList<QString>{QStringLiteral("Вибір даних")});
        QVERIFY(!ui.marqueeVisible);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.at(0).text, QStringLiteral("Не вдалося запустити M.E.Doc. Перевірте налаштування."));
        QCOMPARE(ui.dialogs.at(0).kind, DialogKind::Confirmation);
        QCOMPARE(ui.dialogs.at(0).buttons, buttonBit(DialogButton::OK));
    }

    // Neither source chosen: the list is empty, M.E.Doc is not started.
    void noSourceListsNothing()
    {
        FakeInteraction ui;
        TConnect c;
        c.Path_Medoc = QStringLiteral("/nonexistent/ezvit.exe");
        TSelectDokum rows;
        const SelectionChoice choice{false, false, false, QStringLiteral("Рахунки"), QStringLiteral("01.10.2016"),
                                     QStringLiteral("31.10.2016")};
        QCOMPARE(ListDocuments(choice, c, 500, language(QStringLiteral("uk")), ui, rows, nullptr), ListOutcome::Listed);
        QVERIFY(rows.isEmpty());
        QVERIFY(ui.dialogs.isEmpty());
        QVERIFY(!ui.marqueeVisible);
    }
};

QTEST_GUILESS_MAIN(TestSelectionOps)
#include "tst_selectionops.moc"
