#include "onec/OneCScripts.h"
#include "platform/base/TamblinError.h"
#include "settings/TConnect.h"
#include "support/OneCFirm.h"
#include "ui/LanguageTable.h"

#include <QTest>

using namespace OneC;

namespace {

LanguageTable ukrainian()
{
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));
    return lng;
}

// The text of a VBScript line outside its string literals ("" inside a literal is a quote).
// A value inserted into a script is safe when none of it shows up here.
QString codeOutsideStrings(const QString &line)
{
    QString code;
    bool inString = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            if (inString && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                ++i;
                continue;
            }
            inString = !inString;
            code += QLatin1Char('|');
            continue;
        }
        if (!inString)
            code += c;
    }
    return code;
}

// The connection lines of the firm's kind on their own.
QStringList connection(const TConnect &firm, const LanguageTable &lng)
{
    QStringList lines;
    AddConnect1C(lines, firm, lng);
    return lines;
}

} // namespace

class TestOneCScripts : public QObject
{
    Q_OBJECT

private slots:
    void connectionKinds_data()
    {
        QTest::addColumn<QString>("typ");
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");

        const QString init = QStringLiteral(
            "Connect = cntr.Initialize ( cntr.RMTrade , \"/d\"\"D:\\Бази\\Торг\"\"  /nБухгалтер  /ppw1\" , \"NO_SPLASH_SHOW\")");
        const QString file = QStringLiteral(
            "set Con = cntr.Connect(\"File=\"\"D:\\Бази\\Торг\"\"; Usr=\"\"Бухгалтер\"\"; Pwd=\"\"pw1\"\" \")");
        const QString appFile = QStringLiteral(
            "Con1 = Con.Connect(\"File=\"\"D:\\Бази\\Торг\"\"; Usr=\"\"Бухгалтер\"\"; Pwd=\"\"pw1\"\" \")");
        const QString server = QStringLiteral(
            "set Con = cntr.Connect(\"Srvr=\"\"srv1c\"\"; Ref=\"\"trade\"\"; Usr=\"\"Бухгалтер\"\"; Pwd=\"\"pw1\"\" \")");
        const auto create = [](const char *var, const char *progId) {
            return QStringLiteral("Set %1 = CreateObject(\"%2\")").arg(QLatin1String(var), QLatin1String(progId));
        };
        const int v77 = int(Family::V77), v8 = int(Family::V8), none = int(Family::None);
        QTest::newRow("7.7 network") << QStringLiteral("1С7.7 сетевая версия") << v77 << create("cntr", "V77.Application") << init;
        QTest::newRow("7.7 SQL") << QStringLiteral("1С7.7 SQL-версия") << v77 << create("cntr", "V77S.Application") << init;
        QTest::newRow("7.7 local") << QStringLiteral("1С7.7 локальная версия") << v77 << create("cntr", "V77L.Application") << init;
        QTest::newRow("8.2") << QStringLiteral("1С8.2") << v8 << create("cntr", "V82.COMConnector") << file;
        QTest::newRow("8.2a") << QStringLiteral("1С8.2a") << v8 << create("Con", "V82.Application") << appFile;
        QTest::newRow("8.2 network") << QStringLiteral("1С8.2 сетевая версия") << v8 << create("cntr", "V82.COMConnector") << server;
        QTest::newRow("8.2a network") << QStringLiteral("1С8.2a сетевая версия") << v8 << create("cntr", "V82.Application") << server;
        QTest::newRow("8.3") << QStringLiteral("1С8.3") << v8 << create("cntr", "V83.COMConnector") << file;
        QTest::newRow("8.3a") << QStringLiteral("1С8.3a") << v8 << create("Con", "V83.Application") << appFile;
        QTest::newRow("8.3 network") << QStringLiteral("1С8.3 сетевая версия") << v8 << create("cntr", "V83.COMConnector") << server;
        QTest::newRow("8.3a network") << QStringLiteral("1С8.3a сетевая версия") << v8 << create("cntr", "V83.Application") << server;
        // Near misses name no kind: Latin C, Cyrillic а, a trailing blank, the "not used" texts.
        QTest::newRow("Latin C") << QStringLiteral("1C8.3") << none << QString() << QString();
        QTest::newRow("Cyrillic a") << QStringLiteral("1С8.2а") << none << QString() << QString();
        QTest::newRow("trailing blank") << QStringLiteral("1С8.3 ") << none << QString() << QString();
        QTest::newRow("empty") << QString() << none << QString() << QString();
        QTest::newRow("not used") << QStringLiteral("не использовать") << none << QString() << QString();
    }

    void connectionKinds()
    {
        QFETCH(QString, typ);
        QFETCH(int, family);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        const LanguageTable lng = ukrainian();
        QCOMPARE(int(familyOf(typ)), family);
        QCOMPARE(Is1C77(typ), family == int(Family::V77));
        QCOMPARE(Is1C8(typ), family == int(Family::V8));
        const QString before = QStringLiteral("On Error Resume Next");
        QStringList lines{before};
        AddConnect1C(lines, oneCFirm(typ), lng);
        QCOMPARE(lines.value(0), before);
        lines.removeFirst();
        if (family == int(Family::None)) {
            QVERIFY(lines.isEmpty());
            QVERIFY(GetConnect1C(oneCFirm(typ), lng).isEmpty());
            return;
        }
        QCOMPARE(lines, (QStringList{line1, line2}));
        QCOMPARE(GetConnect1C(oneCFirm(typ), lng), line1 + QStringLiteral("\r\n") + line2 + QStringLiteral("\r\n"));
    }

    void emptyLoginKeepsItsPlace()
    {
        TConnect c = oneCFirm(QStringLiteral("1С8.3"));
        c.Login_1c.clear();
        c.Pass_1c.clear();
        QCOMPARE(connection(c, ukrainian()).value(1),
                 QStringLiteral("set Con = cntr.Connect(\"File=\"\"D:\\Бази\\Торг\"\"; Usr=\"\"\"\"; Pwd=\"\"\"\" \")"));
    }

    // Every place a value from outside enters a script, with values that try to leave their
    // string: line breaks are refused naming the place, everything else stays inside the string.
    void hostileValues_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        const QStringList places{"Path_1c", "Login_1c", "Pass_1c", "Server_1c", "Baza_1c", "workFolder",
                                 "startDate", "endDate", "edrpou", "inn"};
        const QList<QPair<QString, bool>> values{
            {QStringLiteral("a\"b"), false},
            {QStringLiteral("\" & CreateObject(\"WScript.Shell\").Run(\"calc\") & \""), false},
            {QStringLiteral("x\"\": Set o = CreateObject(\"WScript.Shell\") '"), false},
            {QStringLiteral("c:\\a:b"), false},
            {QString(5000, QLatin1Char('"')), false},
            {QStringLiteral("a\rCreateObject(\"WScript.Shell\")"), true},
            {QStringLiteral("a\nCreateObject(\"WScript.Shell\")"), true},
            {QStringLiteral("a\r\nCreateObject(\"WScript.Shell\")"), true},
            {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), true},
        };
        for (const QString &place : places)
            for (qsizetype v = 0; v < values.size(); ++v)
                QTest::addRow("%s #%d", qPrintable(place), int(v)) << place << values[v].first << values[v].second;
    }

    void hostileValues()
    {
        QFETCH(QString, place);
        QFETCH(QString, value);
        QFETCH(bool, refused);
        const LanguageTable lng = ukrainian();
        // Server kinds insert Server_1c/Baza_1c; file kinds do not.
        TConnect c = oneCFirm(QStringLiteral("1С8.3 сетевая версия"));
        QString folder = QStringLiteral("C:\\Tamblin\\GQtmp");
        QString start = QStringLiteral("01.12.2016"), end = QStringLiteral("01.01.2017");
        QList<InnRow> rows{{QStringLiteral("30000005"), QStringLiteral("123456789012"), QString()}};
        if (place == "Path_1c") {
            c.Typ_1C = QStringLiteral("1С8.3");
            c.Path_1c = value;
        } else if (place == "Login_1c")
            c.Login_1c = value;
        else if (place == "Pass_1c")
            c.Pass_1c = value;
        else if (place == "Server_1c")
            c.Server_1c = value;
        else if (place == "Baza_1c")
            c.Baza_1c = value;
        else if (place == "workFolder")
            folder = value;
        else if (place == "startDate")
            start = value;
        else if (place == "endDate")
            end = value;
        else if (place == "edrpou")
            rows[0].edrpou = value;
        else
            rows[0].inn = value;

        QStringList lines;
        try {
            lines = selectScriptLines(c, 0, start, end, lng) + postInnScriptLines(c, folder, rows, lng);
        } catch (const TamblinError &e) {
            QVERIFY2(refused, qPrintable(e.message()));
            QVERIFY2(e.message().contains(place) || e.message().contains(lng.lngScriptValueRow.arg(1))
                         || e.message().contains(value),
                     qPrintable(e.message()));
            return;
        }
        QVERIFY2(!refused, "a value with a line break reached a script");
        for (const QString &line : lines) {
            QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
            const QString code = codeOutsideStrings(line);
            QVERIFY2(!code.contains(QStringLiteral("WScript")) && !code.contains(QStringLiteral("CreateObject(|WScript")),
                     qPrintable(line.left(200)));
        }
        // Nothing of the value is lost: it is in the script with its quotes doubled.
        QString doubled = value;
        doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        QVERIFY(lines.join(QLatin1Char('\n')).contains(doubled));
    }

    void endDateShift_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("shifted");
        QTest::newRow("year end") << "31.12.2016" << "01.01.2017";
        QTest::newRow("leap day") << "28.02.2016" << "29.02.2016";
        QTest::newRow("month end") << "30.04.2016" << "01.05.2016";
        QTest::newRow("partly empty") << "__.12.2016" << "";
        QTest::newRow("no date") << "" << "";
    }

    void endDateShift()
    {
        QFETCH(QString, end);
        QFETCH(QString, shifted);
        QCOMPARE(shiftEndDate(end), shifted);
    }

    void documentKindsMatchTheLanguageTable()
    {
        for (const char *code : {"uk", "ru"}) {
            LanguageTable lng;
            lng.load(QLatin1String(code));
            const QString kinds[DocumentKindCount] = {
                lng.lngTaxInvoice, lng.lngActOfWork, lng.lngBill, lng.lngSalesInvoice, lng.lngAnnex2,
                lng.lngIncomingTaxInvoices, lng.lngAnnex2Incoming, lng.lngBills, lng.lngReceiptInvoice,
                lng.lngActsOfWork};
            for (int i = 0; i < DocumentKindCount; ++i)
                QCOMPARE(documentKindIndex(kinds[i], lng), i);
            QCOMPARE(documentKindIndex(QStringLiteral("Невідомий документ"), lng), -1);
            QCOMPARE(documentKindIndex(lng.lngTaxInvoice + QLatin1Char(' '), lng), -1);
        }
    }

    // The whole 7.7 script of a kind with a type filter, and the whole 8.x script of a kind with
    // two collections, line by line.
    void wholeSelectScripts()
    {
        const LanguageTable lng = ukrainian();
        TConnect c = oneCFirm(QStringLiteral("1С7.7 локальная версия"));
        const QStringList v77 = selectScriptLines(c, documentKindIndex(lng.lngIncomingTaxInvoices, lng),
                                                  QStringLiteral("01.12.2016"), QStringLiteral("31.12.2016"), lng);
        const QStringList expected77{
            "Function Square(DateStart, DateEnd)", "On Error Resume Next",
            "Set cntr = CreateObject(\"V77L.Application\")", connection(c, lng).at(1),
            "err_typ = Err.Number", "Err.Clear", "On Error Goto 0", "if err_typ = 0 then", "On Error Resume Next",
            "set DOC_list = cntr.CreateObject(\"Документ.ЗаписьКнигиПриобретения\")",
            "err_typ = Err.Number", "Err.Clear", "On Error Goto 0", "if err_typ = 0 then",
            "GetDokum = \"\"", "aa = DOC_list.[ВыбратьДокументы](DateStart,DateEnd)",
            "do while DOC_list.[ПолучитьДокумент]() > 0", "On Error Resume Next",
            "if DOC_list.[ВидДокумента].[Идентификатор]  = \"НалоговаяНакладная\" then",
            "NAZVA = Replace (Replace(Trim(DOC_list.[Контрагент].[ПолнНаименование]), chr(10), \"\"), chr(13), \"\")",
            "NAZVA = Replace (Replace(Trim(DOC_list.[Контрагент].[ПолнНаименованиеНал]), chr(10), \"\"), chr(13), \"\")",
            "Err.Clear", "On Error Goto 0",
            "GetDokum = (GetDokum & Trim(DOC_list.[Контрагент].[ЕДРПОУ]) & \"#Delim#NL\" & _",
            "NAZVA & \"#Delim#NL\" & _", "DOC_list.[ДатаДокумента] & \"#Delim#NL\" & _",
            "Trim(DOC_list.[НомерДокумента]) & \"#Delim#NL\" & _", "chr(10))", "end if",
            "loop", "end if", "end if", "Square = GetDokum", "end function"};
        QCOMPARE(v77, expected77);
        // 7.7 scripts take the dates as arguments only.
        QVERIFY(!joinSelectScript(v77).contains(QStringLiteral("2016")));

        c.Typ_1C = QStringLiteral("1С8.3");
        const QStringList v8 = selectScriptLines(c, documentKindIndex(lng.lngAnnex2, lng), QStringLiteral("01.12.2016"),
                                                 shiftEndDate(QStringLiteral("31.12.2016")), lng);
        const QStringList expected8{
            "Function Square(DateStart, DateEnd)", "On Error Resume Next",
            "Set cntr = CreateObject(\"V83.COMConnector\")", connection(c, lng).at(1),
            "err_typ = Err.Number", "Err.Clear", "On Error Goto 0", "if err_typ = 0 then", "On Error Resume Next",
            "set DOC_list = Con.[Документы].[Приложение2КНалоговойНакладной].[Выбрать](CDATE(\"01.12.2016\"), CDATE(\"01.01.2017\"))",
            "set DOC_list = Con.[Документы].[Приложение2].[Выбрать](CDATE(\"01.12.2016\"), CDATE(\"01.01.2017\"))",
            "err_typ = Err.Number", "Err.Clear", "On Error Goto 0", "GetDokum = \"\"",
            "do while DOC_list.[Следующий]()",
            "nazva  = Replace (Replace(Trim(DOC_list.[Контрагент].[НаименованиеПолное]), chr(10), \"\"), chr(13), \"\")",
            "GetDokum = (GetDokum & Trim(DOC_list.[Контрагент].[КодПоЕДРПОУ]) & \"#Delim#NL\" & _",
            "nazva & \"#Delim#NL\" & _", "DOC_list.[Дата] & \"#Delim#NL\" & _", "DOC_list.[Номер] & \"#Delim#NL\" & _",
            "chr(10))", "loop", "end if", "Square = GetDokum", "end function"};
        QCOMPARE(v8, expected8);
        QVERIFY(!joinSelectScript(v8).endsWith(QLatin1Char('\n')));
        QCOMPARE(joinSelectScript(v8).count(QStringLiteral("\r\n")), v8.size() - 1);
    }

    // Per kind, the lines that differ between kinds.
    void selectScriptKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line77");
        QTest::addColumn<QString>("number77");
        QTest::addColumn<QString>("collection8");
        QTest::addColumn<QString>("condition8");
        QTest::addColumn<QString>("number8");
        const QString out8 = QStringLiteral("DOC_list.[Номер] & \"#Delim#NL\" & _");
        const QString in8 = QStringLiteral("Trim(DOC_list.[НомерВходящегоДокумента]) & \"#Delim#NL\" & _");
        const QString services = QStringLiteral("set str = DOC_list.[Услуги]");
        const QString goods = QStringLiteral("set str = DOC_list.[Товары]");
        QTest::newRow("tax invoice") << 0 << "Документ.НалоговаяНакладная" << "DOC_list.[НомерДок] &" << "[НалоговаяНакладная]" << "" << out8;
        QTest::newRow("act") << 1 << "Документ.ОказаниеУслуг" << "DOC_list.[НомерДок] &" << "[РеализацияТоваровУслуг]" << services << out8;
        QTest::newRow("bill") << 2 << "Документ.Счет\"" << "DOC_list.[НомерДок] &" << "[СчетНаОплатуПокупателю]" << "" << out8;
        QTest::newRow("sales invoice") << 3 << "Документ.РасходнаяНакладная" << "DOC_list.[НомерДок] &" << "[РеализацияТоваровУслуг]" << goods << out8;
        QTest::newRow("annex 2") << 4 << "Документ.Приложение2\"" << "DOC_list.[НомерДок] &" << "[Приложение2]" << "" << out8;
        QTest::newRow("incoming tax invoices") << 5 << "Документ.ЗаписьКнигиПриобретения" << "Trim(DOC_list.[НомерДокумента])"
                                               << "[ЗаписьКнигиПриобретения]"
                                               << "if Con.xmlString(DOC_list.[ВидОперации]) = \"НалоговаяНакладная\" then" << in8;
        QTest::newRow("incoming annex 2") << 6 << "Документ.ЗаписьКнигиПриобретения" << "Trim(DOC_list.[НомерДокумента])"
                                          << "[РегистрацияВходящегоНалоговогоДокумента]"
                                          << "if Con.xmlString(DOC_list.[ВидОперации]) = \"РасчетКорректировкиКорректировка\" then" << in8;
        QTest::newRow("bills") << 7 << "Документ.СчетВходящий" << "Trim(DOC_list.[НомерСчета])" << "[СчетНаОплатуПоставщика]" << "" << in8;
        QTest::newRow("receipt invoice") << 8 << "Документ.ПриходнаяНакладная" << "Trim(DOC_list.[НомерПриходнойНакладной])"
                                         << "[ПоступлениеТоваровУслуг]" << goods << in8;
        QTest::newRow("acts") << 9 << "Документ.УслугиСтороннихОрганизаций" << "Trim(DOC_list.[НомерАктаВыполненныхРабот])"
                              << "[ПоступлениеТоваровУслуг]" << services << in8;
    }

    void selectScriptKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, line77);
        QFETCH(QString, number77);
        QFETCH(QString, collection8);
        QFETCH(QString, condition8);
        QFETCH(QString, number8);
        const LanguageTable lng = ukrainian();
        const QString s77 = joinSelectScript(selectScriptLines(oneCFirm(QStringLiteral("1С7.7 сетевая версия")), kind,
                                                               "01.12.2016", "31.12.2016", lng));
        QVERIFY(s77.contains(line77));
        QVERIFY(s77.contains(number77));
        QCOMPARE(s77.contains(QStringLiteral("[ВидДокумента]")), kind == 5 || kind == 6);
        const QStringList l8 = selectScriptLines(oneCFirm(QStringLiteral("1С8.2")), kind, "01.12.2016", "01.01.2017", lng);
        const QString s8 = joinSelectScript(l8);
        QVERIFY(s8.contains(collection8));
        QVERIFY(s8.contains(number8));
        QCOMPARE(s8.count(QStringLiteral("].[Выбрать](")), kind == 4 || kind == 5 || kind == 6 ? 2 : 1);
        if (condition8.isEmpty()) {
            QVERIFY(!s8.contains(QStringLiteral("set str")) && !s8.contains(QStringLiteral("xmlString")));
            QCOMPARE(l8.count(QStringLiteral("end if")), 1);
        } else {
            QVERIFY(l8.contains(condition8));
            QCOMPARE(l8.count(QStringLiteral("end if")), 2);
        }
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<TSelectDokum>("rows");
        const QString d = QStringLiteral("#Delim#NL");
        QTest::newRow("empty") << QString() << TSelectDokum{};
        QTest::newRow("two records in order")
            << QString("30000005" + d + "ТОВ \"Ромашка\"" + d + "01.12.2016" + d + "15" + d + "\n"
                       "40000008" + d + "ФОП Петренко" + d + "02.12.2016 0:00:00" + d + " 7 " + d + "\n")
            << TSelectDokum{{"30000005", "ТОВ \"Ромашка\"", "15", "01.12.2016"},
                            {"40000008", "ФОП Петренко", " 7 ", "02.12.2016"}};
        QTest::newRow("CR LF records, empty name")
            << QString("1" + d + d + "03.12.2016" + d + "N" + d + "\r\n")
            << TSelectDokum{{"1", "", "N", "03.12.2016"}};
        QTest::newRow("short line skipped")
            << QString("1" + d + "x" + d + "\n" + "2" + d + "y" + d + "04.12.2016" + d + "9" + d + "\n")
            << TSelectDokum{{"2", "y", "9", "04.12.2016"}};
    }

    void decoding()
    {
        QFETCH(QString, result);
        QFETCH(TSelectDokum, rows);
        QCOMPARE(decodeRecords(result), rows);
    }

    void innScript()
    {
        const LanguageTable lng = ukrainian();
        const QList<InnRow> rows{{"30000005", "123456789012", ""},
                                 {"40000008", "0", ""},
                                 {"30000005", "123456789012", "31.12.2016"}};
        QCOMPARE(innValue(rows[0]), QStringLiteral("123456789012"));
        QCOMPARE(innValue(rows[1]), QString());
        QCOMPARE(innValue(rows[2]), QString());

        TConnect c = oneCFirm(QStringLiteral("1С7.7 сетевая версия"));
        const QStringList l77 = postInnScriptLines(c, QStringLiteral("C:\\T\\GQtmp"), rows, lng);
        QCOMPARE(l77.mid(0, 4), (QStringList{"Dim fso, tf", "Set fso = CreateObject(\"Scripting.FileSystemObject\")",
                                             "Set tf = fso.CreateTextFile(\"C:\\T\\GQtmp\\base_temp.txt\", True)",
                                             "On Error Resume Next"}));
        QCOMPARE(l77.at(11), QStringLiteral("written = 0"));
        const QString counted = QStringLiteral("if Err.Number = 0 then written = written + 1");
        QCOMPARE(l77.mid(12, 8), (QStringList{"Err.Clear", "set DOC1 = cntr.CreateObject(\"Справочник.Контрагенты\")",
                                              "DOC1.[НайтиПоРеквизиту] \"ЕДРПОУ\", \"30000005\", 1",
                                              "if DOC1.[Выбран]() > 0 then", "DOC1.[ИНН] = \"123456789012\"",
                                              "DOC1.[Записать]()", counted, "end if"}));
        QVERIFY(l77.contains(QStringLiteral("DOC2.[ИНН] = \"\"")));
        QVERIFY(l77.contains(QStringLiteral("DOC3.[ИНН] = \"\"")));
        QCOMPARE(l77.mid(l77.size() - 8),
                 (QStringList{"Err.Clear", "On Error Goto 0", "tf.WriteLine(\"Передан\")", "tf.WriteLine(written)",
                              "else", "tf.WriteLine(\"NOT COMOBJECT\")", "end if", "tf.Close"}));

        c.Typ_1C = QStringLiteral("1С8.3a");
        const QStringList l8 = postInnScriptLines(c, QStringLiteral("C:\\T\\GQtmp"), rows.mid(0, 1), lng);
        QCOMPARE(l8.mid(12, 6),
                 (QStringList{"Err.Clear", "set  DOCUMENT = Con.[Справочники].[Контрагенты].[НайтиПоРеквизиту](\"КодПоЕДРПОУ\", \"30000005\")",
                              "set  DOC1 = DOCUMENT.[ПолучитьОбъект]()", "DOC1.[ИНН] = \"123456789012\"",
                              "DOC1.[Записать]()", counted}));
        QCOMPARE(l8.size(), 12 + 6 + 8);

        // An empty grid: no row blocks, the outcome lines right after the connection check.
        const QStringList empty = postInnScriptLines(c, QStringLiteral("C:\\T\\GQtmp"), {}, lng);
        QCOMPARE(empty.size(), 12 + 8);
        QVERIFY(!empty.join(QLatin1Char('\n')).contains(QStringLiteral("DOC1")));
    }
};

QTEST_GUILESS_MAIN(TestOneCScripts)
#include "tst_onecscripts.moc"
