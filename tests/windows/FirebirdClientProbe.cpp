// Runs from a folder of its own, as the program does from its installation folder: places the
// Firebird files from an M.E.Doc folder (when one is given) and opens a database through
// MedocDatabase, then prints what happened. Started by tst_firebirdclient, one process per
// folder, since a loaded client library stays loaded.
//   firebird-client-probe <M.E.Doc program file or -> <database>
// Exit status: 0 connected, 2 the connection failed with an error (printed), 1 bad use.

#include "medoc/FirebirdFiles.h"
#include "medoc/MedocDatabase.h"
#include "platform/FirebirdClient.h"
#include "platform/TamblinError.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QStringList>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        say(QStringLiteral("usage: firebird-client-probe <M.E.Doc program file or -> <database>"));
        return 1;
    }
    if (args.at(1) != QLatin1String("-")) {
        LanguageTable lng;
        lng.load(QStringLiteral("uk"));
        FakeInteraction ui;
        const bool ran = InstallFirebirdFiles(QStringLiteral("Фірма"), firebirdFilesFolder(), args.at(1), lng, ui);
        say(QStringLiteral("installed: %1 into %2").arg(ran ? QStringLiteral("yes") : QStringLiteral("no"), firebirdFilesFolder()));
        for (const FakeInteraction::Shown &dialog : ui.dialogs)
            say(QStringLiteral("notice: ") + dialog.text);
    }
    say(QStringLiteral("drivers: ") + QSqlDatabase::drivers().join(QLatin1Char(' ')));
    MedocDatabase database(QStringLiteral("probe-password"));
    database.setTarget(args.at(2), QString());
    try {
        database.connect();
    } catch (const TamblinError &error) {
        say(QStringLiteral("error: ") + error.message());
        return 2;
    }
    say(QStringLiteral("connected"));
    database.disconnect();
    return 0;
}
