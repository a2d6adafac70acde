#include "SandboxRun.h"
#include "support/FakeInteraction.h"

#include "medoc/MedocRegister.h"
#include "platform/base/CodePage.h"
#include "platform/base/TamblinError.h"
#include "settings/TConnect.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

TConnect firm(const QString &edrpou = QStringLiteral("12345678"), const QString &dept = QString())
{
    TConnect c;
    c.EDRPOU = edrpou;
    c.Filiya_Medoc = dept;
    return c;
}

LanguageTable language(const QString &code)
{
    LanguageTable lng;
    lng.load(code);
    return lng;
}

QString describe(const TSelectDokum &rows)
{
    QStringList parts;
    for (const TTSelectDokum &r : rows)
        parts << QStringLiteral("%1|%2|%3|%4").arg(r.Edrpou, r.Name, r.DocNumber, r.DocDate);
    return parts.join(QStringLiteral("; "));
}

const TTSelectDokum earlier{QStringLiteral("99999999"), QStringLiteral("read before"), QStringLiteral("1"),
                            QStringLiteral("01.01.2016")};

}

// The register reader against the stand-in as a real process (fixture: register-seed.sql).
class TestMedocRegister : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void typeCodeOfEveryKind_data();
    void typeCodeOfEveryKind();
    void ansiFieldText_data();
    void ansiFieldText();

    void headerFieldsPerTypeAndDirection_data();
    void headerFieldsPerTypeAndDirection();
    void emptyRegisterOpensNoDocument();
    void unknownFirmGivesNoRows_data();
    void unknownFirmGivesNoRows();
    void refusedBeforeMedocIsAsked_data();
    void refusedBeforeMedocIsAsked();
    void errorMidRegisterKeepsRowsRead();
    void silentMedocIsNamedInTheLanguage_data();
    void silentMedocIsNamedInTheLanguage();

private:
    QList<QJsonObject> callsSince(qsizetype mark) const { return m_run->calls().mid(mark); }
    static QStringList members(const QList<QJsonObject> &calls)
    {
        QStringList names;
        for (const QJsonObject &call : calls)
            names << call.value("member").toString();
        return names;
    }

    std::unique_ptr<SandboxRun> m_run;
};

void TestMedocRegister::initTestCase()
{
    qputenv("TAMBLIN_AUTOMATION_SCOPE",
            QByteArray("tst-medocregister-") + QByteArray::number(QCoreApplication::applicationPid()));
    m_run = std::make_unique<SandboxRun>();
    QVERIFY2(m_run->install(QStringLiteral(REGISTER_SEED)), qPrintable(m_run->errorString()));
    QVERIFY2(m_run->start() && m_run->waitForServer(), qPrintable(m_run->errorString()));
}

void TestMedocRegister::cleanupTestCase()
{
    if (m_run)
        QVERIFY(m_run->quit());
    m_run.reset();
}

void TestMedocRegister::typeCodeOfEveryKind_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    const QList<std::pair<const char *, int>> uk = {
        {"Податкова накладна", 10100}, {"Вхідні податкові накладні", 10100},
        {"Додаток 2", 10101},          {"Додаток 2 вхідні податкові накладні", 10101},
        {"Рахунок", 10103},            {"Рахунки", 10103},
        {"Акт виконаних робіт", 10104}, {"Акти виконаних робіт", 10104},
        {"Видаткова накладна", 10105}, {"Прибуткова накладна", 10105},
        {"Вихідні податкові накладні", 0}, {"Запис Книги Придбання", 0}, {"Рахунок ", 0}, {"", 0},
        {"Акты выполненных работ", 0}};
    for (const auto &[kind, code] : uk)
        QTest::addRow("uk %s", kind) << "uk" << QString::fromUtf8(kind) << code;
    QTest::newRow("ru act") << "ru" << "Акты выполненных работ" << 10104;
    QTest::newRow("ru annex 2 incoming") << "ru" << "Д2 входящие налоговые накладные" << 10101;
    QTest::newRow("ru, Ukrainian text") << "ru" << "Акти виконаних робіт" << 0;
}

void TestMedocRegister::typeCodeOfEveryKind()
{
    QFETCH(QString, language);
    QFETCH(QString, kind);
    QFETCH(int, code);
    QCOMPARE(DocumentTypeCode(kind, ::language(language)), code);
}

void TestMedocRegister::ansiFieldText_data()
{
    QTest::addColumn<QString>("delivered");
    QTest::addColumn<QString>("expected");
    const QString name = QStringLiteral("ТОВ \"Ромашка\" №5 «Є»");
    QTest::newRow("ANSI bytes") << QString::fromLatin1(CodePage::fromUnicode(name)) << name;
    QTest::newRow("already Unicode") << name << name;
    QTest::newRow("ASCII") << "RF-17/2" << "RF-17/2";
    QTest::newRow("empty") << "" << "";
}

void TestMedocRegister::ansiFieldText()
{
    QFETCH(QString, delivered);
    QFETCH(QString, expected);
    QCOMPARE(AnsiFieldText(delivered), expected);
}

void TestMedocRegister::headerFieldsPerTypeAndDirection_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("outgoing");
    QTest::addColumn<int>("type");
    QTest::addColumn<TSelectDokum>("expected");  // in register order: the 7th, then the 20th

    // Every document carries every header field; the card code in each value tells them apart.
    const auto out = [](int card, const char *dateField) {
        const int day = card % 10 == 1 ? 7 : 20;
        const int shift = QByteArray(dateField) == "N11" ? 0 : QByteArray(dateField) == "N15" ? 1 : 2;
        return TTSelectDokum{QStringLiteral("1100%1").arg(card), QStringLiteral("ТОВ \"Покупець %1\"").arg(card),
                             {}, QStringLiteral("%1.03.2016").arg(day + shift, 2, 10, QLatin1Char('0'))};
    };
    const auto side = [](int card) {
        const int day = card % 10 == 1 ? 7 : 20;
        return TTSelectDokum{QStringLiteral("3300%1").arg(card), QStringLiteral("ФОП Сторона %1").arg(card),
                             QStringLiteral("РФ-%1").arg(card), QStringLiteral("%1.03.2016").arg(day + 2, 2, 10, QLatin1Char('0'))};
    };
    const auto in = [](int card, const char *dateField) {
        const int day = card % 10 == 1 ? 7 : 20;
        const int shift = QByteArray(dateField) == "N11" ? 0 : QByteArray(dateField) == "N15" ? 1 : 2;
        return TTSelectDokum{QStringLiteral("2200%1").arg(card), QStringLiteral("ПП \"Постачальник %1\"").arg(card),
                             {}, QStringLiteral("%1.03.2016").arg(day + shift, 2, 10, QLatin1Char('0'))};
    };
    const auto numbered = [](TTSelectDokum d, const QString &number) {
        d.DocNumber = number;
        return d;
    };
    // EDR_POK, N3, N2_11, N11 of each outgoing tax invoice.
    QTest::newRow("outgoing tax invoices") << "uk" << "Податкова накладна" << true << 10100
        << TSelectDokum{numbered(out(1001, "N11"), "1001"), numbered(out(1002, "N11"), "1002")};
    QTest::newRow("outgoing annexes 2") << "uk" << "Додаток 2" << true << 10101
        << TSelectDokum{numbered(out(1011, "N15"), "1011/2"), numbered(out(1012, "N15"), "1012/2")};
    QTest::newRow("outgoing bills") << "uk" << "Рахунок" << true << 10103 << TSelectDokum{side(1021), side(1022)};
    QTest::newRow("outgoing acts") << "uk" << "Акт виконаних робіт" << true << 10104 << TSelectDokum{side(1031), side(1032)};
    QTest::newRow("outgoing waybills") << "uk" << "Видаткова накладна" << true << 10105
        << TSelectDokum{side(1041), side(1042)};
    QTest::newRow("incoming tax invoices") << "uk" << "Вхідні податкові накладні" << false << 10100
        << TSelectDokum{numbered(in(1051, "N11"), "1051"), numbered(in(1052, "N11"), "1052")};
    QTest::newRow("incoming annexes 2") << "uk" << "Додаток 2 вхідні податкові накладні" << false << 10101
        << TSelectDokum{numbered(in(1061, "N15"), "1061/2"), numbered(in(1062, "N15"), "1062/2")};
    QTest::newRow("incoming bills") << "uk" << "Рахунки" << false << 10103
        << TSelectDokum{numbered(in(1071, "DOCDATE"), "РФ-1071"), numbered(in(1072, "DOCDATE"), "РФ-1072")};
    // FIRM_EDRPOU, FIRM_NAME, NUM, DOCDATE of each incoming act.
    QTest::newRow("incoming acts") << "uk" << "Акти виконаних робіт" << false << 10104
        << TSelectDokum{numbered(in(1081, "DOCDATE"), "РФ-1081"), numbered(in(1082, "DOCDATE"), "РФ-1082")};
    QTest::newRow("incoming acts, Russian texts") << "ru" << "Акты выполненных работ" << false << 10104
        << TSelectDokum{numbered(in(1081, "DOCDATE"), "РФ-1081"), numbered(in(1082, "DOCDATE"), "РФ-1082")};
    QTest::newRow("incoming waybills") << "uk" << "Прибуткова накладна" << false << 10105
        << TSelectDokum{numbered(in(1091, "DOCDATE"), "РФ-1091"), numbered(in(1092, "DOCDATE"), "РФ-1092")};
}

void TestMedocRegister::headerFieldsPerTypeAndDirection()
{
    QFETCH(QString, language);
    QFETCH(QString, kind);
    QFETCH(bool, outgoing);
    QFETCH(int, type);
    QFETCH(TSelectDokum, expected);
    const qsizetype mark = m_run->calls().size();
    FakeInteraction ui;
    TSelectDokum rows{earlier};
    ReadMedocRegister(firm(), outgoing, kind, QStringLiteral("01.03.2016"), QStringLiteral("31.03.2016"), rows,
                      ::language(language), ui);
    QVERIFY2(rows == TSelectDokum{earlier} + expected, qPrintable(describe(rows)));
    QVERIFY(ui.dialogs.isEmpty());

    const QList<QJsonObject> calls = callsSince(mark);
    const QStringList names = members(calls);
    QCOMPARE(names.mid(0, 3), (QStringList{"selectfirm", "SeekOrg", "GetPrimaryDocs"}));
    const qsizetype reg = names.indexOf(QStringLiteral("GetPrimaryReestr"));
    QVERIFY(reg > 0);
    QJsonArray args = calls.at(reg).value("args").toArray();
    // A date crosses COM as a date-time (VT_DATE): the stand-in's journal shows it at midnight.
    for (QJsonValueRef arg : args) {
        if (arg.isString() && arg.toString().endsWith(QLatin1String("T00:00:00")))
            arg = arg.toString().chopped(9);
    }
    QCOMPARE(args, (QJsonArray{type, outgoing ? 1 : 2, QStringLiteral("2016-03-01"), QStringLiteral("2016-03-31")}));
    // Each document opened once and closed once, in register order; the header asked for
    // without an argument.
    QList<int> opened;
    int closes = 0;
    for (const QJsonObject &call : calls) {
        const QString member = call.value("member").toString();
        if (member == QLatin1String("opendocumentbycode")) {
            opened << call.value("args").toArray().at(0).toInt();
            QCOMPARE(call.value("args").toArray().at(1).toInt(), 0);
        } else if (member == QLatin1String("datasets")) {
            QVERIFY(call.value("args").toArray().isEmpty());
        } else if (member == QLatin1String("Close")) {
            ++closes;
        }
        QVERIFY2(!call.contains("error"), qPrintable(member + u' ' + call.value("error").toString()));
    }
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened.at(0) % 10 == 1 && opened.at(1) == opened.at(0) + 1);
    QCOMPARE(closes, 2);
    QCOMPARE(names.count(QStringLiteral("datasets")), 2);
}

void TestMedocRegister::emptyRegisterOpensNoDocument()
{
    const qsizetype mark = m_run->calls().size();
    FakeInteraction ui;
    TSelectDokum rows{earlier};
    ReadMedocRegister(firm(), true, QStringLiteral("Податкова накладна"), QStringLiteral("01.04.2016"),
                      QStringLiteral("30.04.2016"), rows, language(QStringLiteral("uk")), ui);
    QCOMPARE(rows, TSelectDokum{earlier});
    const QStringList names = members(callsSince(mark));
    QVERIFY(names.contains(QStringLiteral("GetPrimaryReestr")));
    QVERIFY(!names.contains(QStringLiteral("opendocumentbycode")));
    QVERIFY(ui.dialogs.isEmpty());
}

void TestMedocRegister::unknownFirmGivesNoRows_data()
{
    QTest::addColumn<QString>("edrpou");
    QTest::addColumn<QString>("dept");
    QTest::newRow("EDRPOU it does not know") << "99999999" << "";
    QTest::newRow("known EDRPOU, other branch") << "12345678" << "3";
}

void TestMedocRegister::unknownFirmGivesNoRows()
{
    QFETCH(QString, edrpou);
    QFETCH(QString, dept);
    const qsizetype mark = m_run->calls().size();
    FakeInteraction ui;
    TSelectDokum rows;
    ReadMedocRegister(firm(edrpou, dept), true, QStringLiteral("Податкова накладна"), QStringLiteral("01.03.2016"),
                      QStringLiteral("31.03.2016"), rows, language(QStringLiteral("uk")), ui);
    QVERIFY(rows.isEmpty());
    // The provider is asked for in any case; its register is not.
    QCOMPARE(members(callsSince(mark)), (QStringList{"selectfirm", "SeekOrg", "GetPrimaryDocs"}));
}

void TestMedocRegister::refusedBeforeMedocIsAsked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");  // the dialog's text; empty: an error is thrown
    QTest::newRow("kind none of the ten") << "Рахунок-фактура" << "01.03.2016" << "31.03.2016"
                                          << "Невідомий вид документів: \"Рахунок-фактура\". Виберіть вид зі списку.";
    QTest::newRow("empty kind") << "" << "01.03.2016" << "31.03.2016"
                                << "Невідомий вид документів: \"\". Виберіть вид зі списку.";
    QTest::newRow("date partly empty") << "Рахунок" << "01.03.____" << "31.03.2016" << "";
    QTest::newRow("no such day") << "Рахунок" << "01.03.2016" << "31.02.2016" << "";
}

void TestMedocRegister::refusedBeforeMedocIsAsked()
{
    QFETCH(QString, kind);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    const qsizetype mark = m_run->calls().size();
    FakeInteraction ui;
    TSelectDokum rows{earlier};
    const LanguageTable lng = language(QStringLiteral("uk"));
    if (message.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(TamblinError, ReadMedocRegister(firm(), false, kind, from, to, rows, lng, ui));
    } else {
        ReadMedocRegister(firm(), false, kind, from, to, rows, lng, ui);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.at(0).caption, QStringLiteral("Попередження"));
        QCOMPARE(ui.dialogs.at(0).text, message);
    }
    QCOMPARE(rows, TSelectDokum{earlier});
    QVERIFY(callsSince(mark).isEmpty());
}

void TestMedocRegister::errorMidRegisterKeepsRowsRead()
{
    const qsizetype mark = m_run->calls().size();
    FakeInteraction ui;
    TSelectDokum rows;
    QString error;
    try {
        ReadMedocRegister(firm(), true, QStringLiteral("Податкова накладна"), QStringLiteral("01.05.2016"),
                          QStringLiteral("31.05.2016"), rows, language(QStringLiteral("uk")), ui);
    } catch (const TamblinError &e) {
        error = e.message();
    }
    QVERIFY2(error.contains(QStringLiteral("2999")), qPrintable(QStringLiteral("got: ") + error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).Edrpou, QStringLiteral("11002001"));
    QCOMPARE(rows.at(0).DocNumber, QStringLiteral("2001"));
    // The third document is never reached.
    int opened = 0;
    for (const QJsonObject &call : callsSince(mark))
        opened += call.value("member").toString() == QLatin1String("opendocumentbycode");
    QCOMPARE(opened, 2);
    QCOMPARE(m_run->process().state(), QProcess::Running);
}

void TestMedocRegister::silentMedocIsNamedInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("Ukrainian") << "uk" << QStringLiteral("Сервер автоматизації M.E.Doc не відповідає.");
    QTest::newRow("Russian") << "ru" << QStringLiteral("Сервер автоматизации M.E.Doc не отвечает.");
}

// No automation server to be found: the error says so in the interface's language.
void TestMedocRegister::silentMedocIsNamedInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    const NoMedocServer none;
    QVERIFY(none.active());
    FakeInteraction ui;
    TSelectDokum rows;
    QString error;
    try {
        ReadMedocRegister(firm(), true, ::language(language).lngTaxInvoice, QStringLiteral("01.05.2016"),
                          QStringLiteral("31.05.2016"), rows, ::language(language), ui);
    } catch (const TamblinError &e) {
        error = e.message();
    }
    QCOMPARE(error, text);
    QVERIFY(rows.isEmpty());
}

QTEST_GUILESS_MAIN(TestMedocRegister)
#include "tst_MedocRegister.moc"
