// The 1C document-reading script exactly as the program generates it, and the script's result
// read back as the program reads it; for runs of the script outside the program, such as the
// 32-bit smoke run (scripts/test-windows32.sh), which feeds it to the installed script host.
//
//   onec-script-text select <1C kind> <document kind index> <start date> <end date>
//       prints the script (UTF-8, CR LF between lines) and, on standard error, the two
//       arguments its function Square is called with (the 8.x end date shifted as the program
//       shifts it)
//   onec-script-text decode
//       reads a Square result on standard input and prints one document a line, its fields
//       joined by '|'
#include "onec/OneCScripts.h"
#include "support/OneCFirm.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    if (args.size() == 6 && args[1] == QLatin1String("select")) {
        LanguageTable lng;
        lng.load(QStringLiteral("uk"));
        const QString typ = args[2];
        bool ok = false;
        const int kind = args[3].toInt(&ok);
        if (!OneC::Is1C77(typ) && !OneC::Is1C8(typ)) {
            err << "unknown 1C kind " << typ << "\n";
            return 2;
        }
        if (!ok || kind < 0 || kind >= OneC::DocumentKindCount) {
            err << "document kind index out of 0.." << OneC::DocumentKindCount - 1 << "\n";
            return 2;
        }
        const QString end = OneC::Is1C8(typ) ? OneC::shiftEndDate(args[5]) : args[5];
        if (end.isEmpty()) {
            err << "bad end date " << args[5] << "\n";
            return 2;
        }
        const QString script = OneC::joinSelectScript(OneC::selectScriptLines(oneCFirm(typ), kind, args[4], end, lng));
        err << args[4] << ' ' << end << "\n";
        return out.write(script.toUtf8()) >= 0 ? 0 : 1;
    }
    if (args.size() == 2 && args[1] == QLatin1String("decode")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 1;
        QByteArray lines;
        for (const TTSelectDokum &row : OneC::decodeRecords(QString::fromUtf8(in.readAll())))
            lines += QStringList{row.Edrpou, row.Name, row.DocNumber, row.DocDate}.join(QLatin1Char('|')).toUtf8() + '\n';
        return out.write(lines) >= 0 ? 0 : 1;
    }
    err << "usage: onec-script-text select <1C kind> <document kind index> <start> <end> | decode\n";
    return 2;
}
