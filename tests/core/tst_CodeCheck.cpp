#include "core/CodeCheck.h"

#include <QTest>

Q_DECLARE_METATYPE(CodeColumn)
Q_DECLARE_METATYPE(CodeProblem)

class TestCodeCheck : public QObject
{
    Q_OBJECT

private slots:
    void edrpou_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // Valid codes, computed by the rule.
        QTest::newRow("bank, weights 1..7") << "14360570" << true;
        QTest::newRow("leading zeros") << "00032129" << true;
        QTest::newRow("first digit 6") << "66240390" << true;
        QTest::newRow("first digit 3, weights 7,1..6") << "36020372" << true;
        QTest::newRow("first digit 4") << "40376552" << true;
        QTest::newRow("first digit 4, weights differ") << "49077962" << true;
        QTest::newRow("first digit 5") << "54330125" << true;
        QTest::newRow("10, then weights + 2") << "09730605" << true;
        QTest::newRow("10, then weights + 2, first digit 4") << "42250870" << true;
        QTest::newRow("10 twice counts as 0") << "17144230" << true;
        QTest::newRow("10 twice counts as 0, first digit 3") << "32840500" << true;
        // Invalid ones.
        QTest::newRow("check digit off by one") << "14360571" << false;
        QTest::newRow("weights 1..7 used for first digit 4") << "49077965" << false;
        QTest::newRow("10 taken as the digit 0 without weights + 2") << "09730600" << false;
        QTest::newRow("swapped digits") << "14306570" << false;
        QTest::newRow("7 digits") << "1436057" << false;
        QTest::newRow("9 digits") << "143605700" << false;
        QTest::newRow("10 digits (RNOKPP)") << "3555125757" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letter O for zero") << "1436O57O" << false;
        QTest::newRow("blank inside") << "1436 570" << false;
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٤٣٦٠٥٧٠") << false;
    }

    void edrpou()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEdrpou(code), valid);
    }

    void rnokpp_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid 1") << "3555125757" << true;
        QTest::newRow("valid 2") << "2400404102" << true;
        QTest::newRow("valid 3") << "7484542079" << true;
        QTest::newRow("sum mod 11 is 10, check digit 0") << "9992255780" << true;
        QTest::newRow("negative sum, taken mod 11 from below") << "9000000002" << true;
        QTest::newRow("check digit off by one") << "3555125758" << false;
        QTest::newRow("sum mod 11 is 10 but check digit 1") << "9992255781" << false;
        QTest::newRow("negative sum, absolute remainder") << "9000000009" << false;
        QTest::newRow("swapped digits") << "3551525757" << false;
        QTest::newRow("9 digits") << "355512575" << false;
        QTest::newRow("12 digits (VAT number)") << "355512575712" << false;
        QTest::newRow("8 digits (EDRPOU)") << "14360570" << false;
        QTest::newRow("letter") << "35551257a7" << false;
        QTest::newRow("dash") << "3555-125757" << false;
    }

    void rnokpp()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(IsValidRnokpp(code), valid);
    }

    void cellOfColumn_data()
    {
        QTest::addColumn<CodeColumn>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<CodeProblem>("problem");
        const auto E = CodeColumn::Edrpou;
        const auto I = CodeColumn::Inn;
        QTest::newRow("EDRPOU: empty") << E << "" << CodeProblem::None;
        QTest::newRow("EDRPOU: blanks") << E << "  " << CodeProblem::None;
        QTest::newRow("EDRPOU: 8 digits valid") << E << "14360570" << CodeProblem::None;
        QTest::newRow("EDRPOU: 8 digits, dash and blanks dropped") << E << " 1436-0570 " << CodeProblem::None;
        QTest::newRow("EDRPOU: 8 digits wrong") << E << "14360571" << CodeProblem::WrongCheckDigit;
        QTest::newRow("EDRPOU: 10 digits, RNOKPP valid") << E << "3555125757" << CodeProblem::None;
        QTest::newRow("EDRPOU: 10 digits, RNOKPP wrong") << E << "3555125758" << CodeProblem::WrongCheckDigit;
        QTest::newRow("EDRPOU: 7 digits") << E << "1436057" << CodeProblem::WrongLength;
        QTest::newRow("EDRPOU: 9 digits") << E << "143605701" << CodeProblem::WrongLength;
        QTest::newRow("EDRPOU: 12 digits") << E << "143605701234" << CodeProblem::WrongLength;
        QTest::newRow("EDRPOU: letter O makes 7 digits") << E << "1436O570" << CodeProblem::WrongLength;
        QTest::newRow("EDRPOU: no digit at all") << E << "н/д" << CodeProblem::WrongLength;
        QTest::newRow("INN: empty") << I << "" << CodeProblem::None;
        QTest::newRow("INN: 10 digits valid") << I << "2400404102" << CodeProblem::None;
        QTest::newRow("INN: 10 digits wrong") << I << "2400404103" << CodeProblem::WrongCheckDigit;
        QTest::newRow("INN: 12 digits unchecked") << I << "123456789012" << CodeProblem::None;
        QTest::newRow("INN: 8 digits") << I << "14360570" << CodeProblem::WrongLength;
        QTest::newRow("INN: 11 digits") << I << "24004041021" << CodeProblem::WrongLength;
    }

    void cellOfColumn()
    {
        QFETCH(CodeColumn, column);
        QFETCH(QString, text);
        QFETCH(CodeProblem, problem);
        QCOMPARE(CheckCode(column, text), problem);
    }
};

QTEST_APPLESS_MAIN(TestCodeCheck)
#include "tst_CodeCheck.moc"
