#include "shell/QueryGridModel.h"
#include "support/CodeMarks.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

// The query grid's code check as views and the transfer see it: roles of the model, the
// question before a transfer and the report of the command-line run.
Q_DECLARE_METATYPE(DialogButton)

class TestQueryGridModel : public QObject
{
    Q_OBJECT

private:
    static QStringList titles()
    {
        return {QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("№ свідоцтва"),
                QStringLiteral("Дата з"), QStringLiteral("Дата по")};
    }
    static LanguageTable language(const char *code)
    {
        LanguageTable t;
        t.load(QString::fromLatin1(code));
        return t;
    }

private slots:
    void roles_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("hint");
        const LanguageTable uk = language("uk");
        const int none = int(CodeProblem::None);
        const int length = int(CodeProblem::WrongLength);
        const int digit = int(CodeProblem::WrongCheckDigit);
        // The EDRPOU column is marked as in every grid of codes; the others are this grid's own.
        for (const EdrpouMarkCase &c : edrpouMarkCases())
            QTest::newRow(c.name) << 0 << c.code << int(c.problem) << c.hint;
        QTest::newRow("INN valid") << 1 << "2400404102" << none << "";
        QTest::newRow("INN VAT number unchecked") << 1 << "123456789012" << none << "";
        QTest::newRow("INN check digit") << 1 << "2400404109" << digit << uk.lngCodeWrongCheckDigit;
        QTest::newRow("INN 8 digits") << 1 << "14360570" << length << uk.lngCodeWrongLengthInn;
        QTest::newRow("certificate number unchecked") << 2 << "1" << none << "";
        QTest::newRow("date unchecked") << 3 << "5.1.2016" << none << "";
    }

    void roles()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(int, problem);
        QFETCH(QString, hint);
        const LanguageTable uk = language("uk");
        QueryGridModel model(titles(), uk);
        model.setRowCountKeeping(1);
        model.setCell(0, column, text);
        const QModelIndex at = model.index(0, column);
        QCOMPARE(model.data(at, QueryGridModel::CodeProblemRole).toInt(), problem);
        QCOMPARE(model.data(at, Qt::DisplayRole).toString(), text);
        const QString mismatch = codeMarkMismatch(at, hint);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void hintsFollowTheLanguage()
    {
        const LanguageTable ru = language("ru");
        QueryGridModel model(titles(), ru);
        model.appendRows({{"1436057", "2400404109"}});
        QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), ru.lngCodeWrongLengthEdrpou);
        QCOMPARE(model.data(model.index(0, 1), Qt::ToolTipRole).toString(),
                 QStringLiteral("Неправильная контрольная цифра: код набран с ошибкой."));
    }

    // Views repaint and re-ask the hint when a cell's text changes.
    void editingAnnouncesTheCheckRoles()
    {
        const LanguageTable uk = language("uk");
        QueryGridModel model(titles(), uk);
        model.appendRows({{"14360571"}});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(0, 0), QStringLiteral("14360570")));
        QCOMPARE(changed.size(), 1);
        const auto roles = changed.at(0).at(2).value<QList<int>>();
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::ForegroundRole),
                         int(Qt::BackgroundRole), QueryGridModel::CodeProblemRole})
            QVERIFY2(roles.contains(role), qPrintable(QString::number(role)));
        QVERIFY(!model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    }

    void invalidRowsAndReport()
    {
        const LanguageTable uk = language("uk");
        QueryGridModel model(titles(), uk);
        model.appendRows({{"14360570", "2400404102"},   // right
                          {"14360571", "2400404109"},   // both wrong: one row
                          {"", ""},                     // empty
                          {"00032129", "123"},          // INN too short
                          {" 0003 2129", "123456789012"}});
        QCOMPARE(InvalidCodeRows(model), QList<int>({1, 3}));
        const QStringList expected{
            QStringLiteral("Рядок 2, ЄДРПОУ \"14360571\": ") + uk.lngCodeWrongCheckDigit,
            QStringLiteral("Рядок 2, ІНН \"2400404109\": ") + uk.lngCodeWrongCheckDigit,
            QStringLiteral("Рядок 4, ІНН \"123\": ") + uk.lngCodeWrongLengthInn};
        QCOMPARE(InvalidCodeReport(model, uk), expected);

        QTemporaryFile file;
        QVERIFY(file.open());
        std::FILE *stream = std::fopen(QFile::encodeName(file.fileName()).constData(), "w");
        QVERIFY(stream);
        QVERIFY(WriteInvalidCodeReport(model, uk, stream));
        std::fclose(stream);
        // Read back as text: a text stream ends its lines the system's way ("\r\n" on Windows).
        QFile written(file.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(QString::fromLocal8Bit(written.readAll()), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));

        // A stream that takes nothing is reported.
        std::FILE *readOnly = std::fopen(QFile::encodeName(file.fileName()).constData(), "r");
        QVERIFY(readOnly);
        QVERIFY(!WriteInvalidCodeReport(model, uk, readOnly));
        std::fclose(readOnly);
    }

    void questionBeforeTransfer_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<DialogButton>("answer");
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("text");
        const QString uk = QStringLiteral("Рядків з неправильними кодами: 2.\r\n\r\nПередати все одно?");
        const QString ru = QStringLiteral("Строк с неправильными кодами: 2.\r\n\r\nПередать все равно?");
        QTest::newRow("uk yes") << "uk" << DialogButton::Yes << true << uk;
        QTest::newRow("uk no") << "uk" << DialogButton::No << false << uk;
        QTest::newRow("ru no") << "ru" << DialogButton::No << false << ru;
        QTest::newRow("ru closed") << "ru" << DialogButton::Close << false << ru;
    }

    void questionBeforeTransfer()
    {
        QFETCH(QString, code);
        QFETCH(DialogButton, answer);
        QFETCH(bool, send);
        QFETCH(QString, text);
        LanguageTable lang;
        lang.load(code);
        QueryGridModel model(titles(), lang);
        model.appendRows({{"14360571"}, {"14360570"}, {"1", "1"}});
        FakeInteraction ui;
        ui.answers.enqueue(answer);
        QCOMPARE(ConfirmInvalidCodes(model, lang, ui), send);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.at(0).text, text);
        QCOMPARE(ui.dialogs.at(0).caption, lang.lngWarning);
        QCOMPARE(ui.dialogs.at(0).buttons, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No));
    }

    void noQuestionWhenAllCodesAreRight()
    {
        const LanguageTable uk = language("uk");
        QueryGridModel model(titles(), uk);
        model.appendRows({{"14360570", "2400404102"}, {}, {"3555125757", "123456789012"}});
        FakeInteraction ui;
        ui.answers.enqueue(DialogButton::No);
        QVERIFY(ConfirmInvalidCodes(model, uk, ui));
        QVERIFY(ui.dialogs.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestQueryGridModel)
#include "tst_QueryGridModel.moc"
