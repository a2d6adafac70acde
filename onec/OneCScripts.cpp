#include "onec/OneCScripts.h"

#include "platform/base/TamblinError.h"
#include "settings/TConnect.h"
#include "ui/LanguageTable.h"

#include <QDate>
#include <QRegularExpression>

namespace OneC {

namespace {

enum class LineTwo { Initialize, File, AppFile, Server };

struct ConnectionKind
{
    const char16_t *typ;
    Family family;
    const char16_t *progId;
    LineTwo form;
};

// "1С" is the digit 1 and the Cyrillic Es; the "a" of "8.2a"/"8.3a" is Latin.
constexpr ConnectionKind kConnectionKinds[] = {
    {u"1С7.7 сетевая версия", Family::V77, u"V77.Application", LineTwo::Initialize},
    {u"1С7.7 SQL-версия", Family::V77, u"V77S.Application", LineTwo::Initialize},
    {u"1С7.7 локальная версия", Family::V77, u"V77L.Application", LineTwo::Initialize},
    {u"1С8.2", Family::V8, u"V82.COMConnector", LineTwo::File},
    {u"1С8.2a", Family::V8, u"V82.Application", LineTwo::AppFile},
    {u"1С8.2 сетевая версия", Family::V8, u"V82.COMConnector", LineTwo::Server},
    {u"1С8.2a сетевая версия", Family::V8, u"V82.Application", LineTwo::Server},
    {u"1С8.3", Family::V8, u"V83.COMConnector", LineTwo::File},
    {u"1С8.3a", Family::V8, u"V83.Application", LineTwo::AppFile},
    {u"1С8.3 сетевая версия", Family::V8, u"V83.COMConnector", LineTwo::Server},
    {u"1С8.3a сетевая версия", Family::V8, u"V83.Application", LineTwo::Server},
};

const ConnectionKind *connectionKind(const QString &typ1C)
{
    for (const ConnectionKind &k : kConnectionKinds)
        if (typ1C == QStringView(k.typ))
            return &k;
    return nullptr;
}

enum class Condition { None, Services, Goods, OperationTaxInvoice, OperationCorrection };

struct DocumentKind
{
    QString LanguageTable::*text;
    // 1C 7.7
    const char16_t *object77;
    const char16_t *date77;
    const char16_t *number77;
    bool trimNumber77;
    const char16_t *filter77; // identifier of the document type, or nullptr
    // 1C 8.x
    const char16_t *collections8[2];
    bool incoming8;
    Condition condition8;
};

constexpr DocumentKind kDocumentKinds[DocumentKindCount] = {
    {&LanguageTable::lngTaxInvoice, u"НалоговаяНакладная", u"ДатаДок", u"НомерДок", false, nullptr,
     {u"НалоговаяНакладная", nullptr}, false, Condition::None},
    {&LanguageTable::lngActOfWork, u"ОказаниеУслуг", u"ДатаДок", u"НомерДок", false, nullptr,
     {u"РеализацияТоваровУслуг", nullptr}, false, Condition::Services},
    {&LanguageTable::lngBill, u"Счет", u"ДатаДок", u"НомерДок", false, nullptr,
     {u"СчетНаОплатуПокупателю", nullptr}, false, Condition::None},
    {&LanguageTable::lngSalesInvoice, u"РасходнаяНакладная", u"ДатаДок", u"НомерДок", false, nullptr,
     {u"РеализацияТоваровУслуг", nullptr}, false, Condition::Goods},
    {&LanguageTable::lngAnnex2, u"Приложение2", u"ДатаДок", u"НомерДок", false, nullptr,
     {u"Приложение2КНалоговойНакладной", u"Приложение2"}, false, Condition::None},
    {&LanguageTable::lngIncomingTaxInvoices, u"ЗаписьКнигиПриобретения", u"ДатаДокумента",
     u"НомерДокумента", true, u"НалоговаяНакладная",
     {u"РегистрацияВходящегоНалоговогоДокумента", u"ЗаписьКнигиПриобретения"}, true,
     Condition::OperationTaxInvoice},
    {&LanguageTable::lngAnnex2Incoming, u"ЗаписьКнигиПриобретения", u"ДатаДокумента",
     u"НомерДокумента", true, u"РасчетКорректировки",
     {u"РегистрацияВходящегоНалоговогоДокумента", u"ЗаписьКнигиПриобретения"}, true,
     Condition::OperationCorrection},
    {&LanguageTable::lngBills, u"СчетВходящий", u"ДатаДок", u"НомерСчета", true, nullptr,
     {u"СчетНаОплатуПоставщика", nullptr}, true, Condition::None},
    {&LanguageTable::lngReceiptInvoice, u"ПриходнаяНакладная", u"ДатаДок", u"НомерПриходнойНакладной",
     true, nullptr, {u"ПоступлениеТоваровУслуг", nullptr}, true, Condition::Goods},
    {&LanguageTable::lngActsOfWork, u"УслугиСтороннихОрганизаций", u"ДатаДок",
     u"НомерАктаВыполненныхРабот", true, nullptr, {u"ПоступлениеТоваровУслуг", nullptr}, true,
     Condition::Services},
};

QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// One field of a record line: the attribute, then the field separator.
QString recordField(const QString &attribute, bool trim)
{
    const QString value = QStringLiteral("DOC_list.[%1]").arg(attribute);
    return (trim ? QStringLiteral("Trim(%1)").arg(value) : value) + QStringLiteral(" & \"#Delim#NL\" & _");
}

void appendErrorCheck(QStringList &lines, bool resumeAfter)
{
    lines << QStringLiteral("err_typ = Err.Number") << QStringLiteral("Err.Clear")
          << QStringLiteral("On Error Goto 0") << QStringLiteral("if err_typ = 0 then");
    if (resumeAfter)
        lines << QStringLiteral("On Error Resume Next");
}

QString innLine(const QString &object, const QString &inn)
{
    return QStringLiteral("%1.[ИНН] = \"%2\"").arg(object, inn);
}

} // namespace

Family familyOf(const QString &typ1C)
{
    const ConnectionKind *k = connectionKind(typ1C);
    return k ? k->family : Family::None;
}

bool Is1C77(const QString &typ1C)
{
    return familyOf(typ1C) == Family::V77;
}

bool Is1C8(const QString &typ1C)
{
    return familyOf(typ1C) == Family::V8;
}

QString progIdOf(const QString &typ1C)
{
    const ConnectionKind *k = connectionKind(typ1C);
    return k ? s(k->progId) : QString();
}

QString scriptString(const QString &value, const QString &what, const LanguageTable &lng)
{
    for (QChar c : value)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            throw TamblinError(lng.lngScriptValueUnsafe.arg(what));
    QString quoted = value;
    return quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
}

namespace {

QStringList connectionLinesOf(const TConnect &firm, const LanguageTable &lng)
{
    const ConnectionKind *k = connectionKind(firm.Typ_1C);
    if (!k)
        return {};
    const QString progId = s(k->progId);
    const QString path = scriptString(firm.Path_1c, QStringLiteral("Path_1c"), lng);
    const QString login = scriptString(firm.Login_1c, QStringLiteral("Login_1c"), lng);
    const QString password = scriptString(firm.Pass_1c, QStringLiteral("Pass_1c"), lng);
    switch (k->form) {
    case LineTwo::Initialize:
        return {QStringLiteral("Set cntr = CreateObject(\"%1\")").arg(progId),
                QStringLiteral("Connect = cntr.Initialize ( cntr.RMTrade , \"/d\"\"") + path
                    + QStringLiteral("\"\"  /n") + login + QStringLiteral("  /p") + password
                    + QStringLiteral("\" , \"NO_SPLASH_SHOW\")")};
    case LineTwo::File:
    case LineTwo::AppFile: {
        const bool app = k->form == LineTwo::AppFile;
        return {QStringLiteral("Set %1 = CreateObject(\"%2\")").arg(app ? s(u"Con") : s(u"cntr"), progId),
                (app ? QStringLiteral("Con1 = Con.Connect(\"File=\"\"")
                     : QStringLiteral("set Con = cntr.Connect(\"File=\"\""))
                    + path + QStringLiteral("\"\"; Usr=\"\"") + login + QStringLiteral("\"\"; Pwd=\"\"")
                    + password + QStringLiteral("\"\" \")")};
    }
    case LineTwo::Server:
        return {QStringLiteral("Set cntr = CreateObject(\"%1\")").arg(progId),
                QStringLiteral("set Con = cntr.Connect(\"Srvr=\"\"")
                    + scriptString(firm.Server_1c, QStringLiteral("Server_1c"), lng)
                    + QStringLiteral("\"\"; Ref=\"\"")
                    + scriptString(firm.Baza_1c, QStringLiteral("Baza_1c"), lng)
                    + QStringLiteral("\"\"; Usr=\"\"") + login + QStringLiteral("\"\"; Pwd=\"\"")
                    + password + QStringLiteral("\"\" \")")};
    }
    return {};
}

} // namespace

void AddConnect1C(QStringList &lines, const TConnect &firm, const LanguageTable &lng)
{
    lines << connectionLinesOf(firm, lng);
}

QString GetConnect1C(const TConnect &firm, const LanguageTable &lng)
{
    QString text;
    for (const QString &line : connectionLinesOf(firm, lng))
        text += line + QStringLiteral("\r\n");
    return text;
}

void AddFileHeader1C(QStringList &lines, const QString &workFolder, const LanguageTable &lng)
{
    lines << QStringLiteral("Dim fso, tf")
          << QStringLiteral("Set fso = CreateObject(\"Scripting.FileSystemObject\")")
          << QStringLiteral("Set tf = fso.CreateTextFile(\"") + scriptString(workFolder, workFolder, lng)
                 + QStringLiteral("\\base_temp.txt\", True)");
}

int documentKindIndex(const QString &kindText, const LanguageTable &lng)
{
    for (int i = 0; i < DocumentKindCount; ++i)
        if (kindText == lng.*(kDocumentKinds[i].text))
            return i;
    return -1;
}

QString shiftEndDate(const QString &endDate)
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    const QDate date = QDate::fromString(endDate, format);
    return date.isValid() ? date.addDays(1).toString(format) : QString();
}

QStringList selectScriptLines(const TConnect &firm, int kindIndex, const QString &startDate,
                              const QString &endDate, const LanguageTable &lng)
{
    const DocumentKind *kind = kindIndex >= 0 && kindIndex < DocumentKindCount ? &kDocumentKinds[kindIndex]
                                                                               : nullptr;
    QStringList lines{QStringLiteral("Function Square(DateStart, DateEnd)"),
                      QStringLiteral("On Error Resume Next")};
    AddConnect1C(lines, firm, lng);
    appendErrorCheck(lines, true);

    if (Is1C77(firm.Typ_1C)) {
        if (kind)
            lines << QStringLiteral("set DOC_list = cntr.CreateObject(\"Документ.%1\")").arg(s(kind->object77));
        appendErrorCheck(lines, false);
        lines << QStringLiteral("GetDokum = \"\"")
              << QStringLiteral("aa = DOC_list.[ВыбратьДокументы](DateStart,DateEnd)")
              << QStringLiteral("do while DOC_list.[ПолучитьДокумент]() > 0")
              << QStringLiteral("On Error Resume Next");
        const bool filtered = kind && kind->filter77;
        if (filtered)
            lines << QStringLiteral("if DOC_list.[ВидДокумента].[Идентификатор]  = \"%1\" then")
                         .arg(s(kind->filter77));
        lines << QStringLiteral("NAZVA = Replace (Replace(Trim(DOC_list.[Контрагент].[ПолнНаименование]), chr(10), \"\"), chr(13), \"\")")
              << QStringLiteral("NAZVA = Replace (Replace(Trim(DOC_list.[Контрагент].[ПолнНаименованиеНал]), chr(10), \"\"), chr(13), \"\")")
              << QStringLiteral("Err.Clear") << QStringLiteral("On Error Goto 0")
              << QStringLiteral("GetDokum = (GetDokum & Trim(DOC_list.[Контрагент].[ЕДРПОУ]) & \"#Delim#NL\" & _")
              << QStringLiteral("NAZVA & \"#Delim#NL\" & _");
        if (kind)
            lines << recordField(s(kind->date77), false) << recordField(s(kind->number77), kind->trimNumber77);
        lines << QStringLiteral("chr(10))");
        if (filtered)
            lines << QStringLiteral("end if");
        lines << QStringLiteral("loop") << QStringLiteral("end if") << QStringLiteral("end if")
              << QStringLiteral("Square = GetDokum") << QStringLiteral("end function");
        return lines;
    }

    if (kind) {
        const QString start = scriptString(startDate, startDate, lng);
        const QString end = scriptString(endDate, endDate, lng);
        for (const char16_t *collection : kind->collections8)
            if (collection)
                lines << QStringLiteral("set DOC_list = Con.[Документы].[%1].[Выбрать](CDATE(\"").arg(s(collection))
                             + start + QStringLiteral("\"), CDATE(\"") + end + QStringLiteral("\"))");
    }
    lines << QStringLiteral("err_typ = Err.Number") << QStringLiteral("Err.Clear")
          << QStringLiteral("On Error Goto 0") << QStringLiteral("GetDokum = \"\"")
          << QStringLiteral("do while DOC_list.[Следующий]()");
    const Condition condition = kind ? kind->condition8 : Condition::None;
    switch (condition) {
    case Condition::None:
        break;
    case Condition::Services:
    case Condition::Goods:
        lines << QStringLiteral("set str = DOC_list.[%1]").arg(condition == Condition::Services ? u"Услуги" : u"Товары")
              << QStringLiteral("if str.[Количество]() <> 0 then");
        break;
    case Condition::OperationTaxInvoice:
    case Condition::OperationCorrection:
        lines << QStringLiteral("if Con.xmlString(DOC_list.[ВидОперации]) = \"%1\" then")
                     .arg(condition == Condition::OperationTaxInvoice ? u"НалоговаяНакладная"
                                                                      : u"РасчетКорректировкиКорректировка");
        break;
    }
    lines << QStringLiteral("nazva  = Replace (Replace(Trim(DOC_list.[Контрагент].[НаименованиеПолное]), chr(10), \"\"), chr(13), \"\")")
          << QStringLiteral("GetDokum = (GetDokum & Trim(DOC_list.[Контрагент].[КодПоЕДРПОУ]) & \"#Delim#NL\" & _")
          << QStringLiteral("nazva & \"#Delim#NL\" & _");
    if (kind) {
        if (kind->incoming8)
            lines << recordField(QStringLiteral("ДатаВходящегоДокумента"), false)
                  << recordField(QStringLiteral("НомерВходящегоДокумента"), true);
        else
            lines << recordField(QStringLiteral("Дата"), false) << recordField(QStringLiteral("Номер"), false);
    }
    lines << QStringLiteral("chr(10))");
    if (condition != Condition::None)
        lines << QStringLiteral("end if");
    lines << QStringLiteral("loop") << QStringLiteral("end if") << QStringLiteral("Square = GetDokum")
          << QStringLiteral("end function");
    return lines;
}

QString joinSelectScript(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

namespace {

// Lines of a text split at CR, LF or CR LF; a line end at the very end adds no empty line.
QStringList splitLines(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TSelectDokum decodeRecords(const QString &result)
{
    TSelectDokum rows;
    for (const QString &line : splitLines(result)) {
        QString record = line;
        const QStringList parts = splitLines(record.replace(QStringLiteral("#Delim#NL"), QStringLiteral("\r\n")));
        if (parts.size() < 4)
            continue;
        rows.append({parts[0], parts[1], parts[3], parts[2].left(10)});
    }
    return rows;
}

QString innValue(const InnRow &row)
{
    return row.inn == QLatin1String("0") || !row.dateTo.isEmpty() ? QString() : row.inn;
}

QStringList postInnScriptLines(const TConnect &firm, const QString &workFolder,
                               const QList<InnRow> &rows, const LanguageTable &lng)
{
    QStringList lines;
    AddFileHeader1C(lines, workFolder, lng);
    lines << QStringLiteral("On Error Resume Next");
    AddConnect1C(lines, firm, lng);
    appendErrorCheck(lines, true);
    const bool v77 = Is1C77(firm.Typ_1C);
    lines << QStringLiteral("written = 0");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString number = QString::number(r + 1);
        const QString row = lng.lngScriptValueRow.arg(number);
        const QString object = QStringLiteral("DOC") + number;
        const QString edrpou = scriptString(rows[r].edrpou, row, lng);
        const QString inn = scriptString(innValue(rows[r]), row, lng);
        // Each block counts its successful write, so the user learns how many were updated.
        const QString counted = QStringLiteral("if Err.Number = 0 then written = written + 1");
        lines << QStringLiteral("Err.Clear");
        if (v77) {
            lines << QStringLiteral("set %1 = cntr.CreateObject(\"Справочник.Контрагенты\")").arg(object)
                  << object + QStringLiteral(".[НайтиПоРеквизиту] \"ЕДРПОУ\", \"") + edrpou + QStringLiteral("\", 1")
                  << QStringLiteral("if %1.[Выбран]() > 0 then").arg(object) << innLine(object, inn)
                  << QStringLiteral("%1.[Записать]()").arg(object) << counted << QStringLiteral("end if");
        } else {
            lines << QStringLiteral("set  DOCUMENT = Con.[Справочники].[Контрагенты].[НайтиПоРеквизиту](\"КодПоЕДРПОУ\", \"")
                         + edrpou + QStringLiteral("\")")
                  << QStringLiteral("set  %1 = DOCUMENT.[ПолучитьОбъект]()").arg(object) << innLine(object, inn)
                  << QStringLiteral("%1.[Записать]()").arg(object) << counted;
        }
    }
    lines << QStringLiteral("Err.Clear") << QStringLiteral("On Error Goto 0")
          << QStringLiteral("tf.WriteLine(\"%1\")").arg(QStringView(OutcomeDone)) << QStringLiteral("tf.WriteLine(written)")
          << QStringLiteral("else")
          << QStringLiteral("tf.WriteLine(\"NOT COMOBJECT\")") << QStringLiteral("end if")
          << QStringLiteral("tf.Close");
    return lines;
}

} // namespace OneC
