// Runs from a folder of its own, as the program does from its installation folder: places the
// Firebird files from an M.E.Doc folder (when one is given) and opens a database through
// MedocDatabase, then prints what happened. Started by tst_firebirdclient, one process per
// folder, since a loaded client library stays loaded.
//   firebird-client-probe <M.E.Doc program file or -> <database> [<server> <exchange id>]
// With a server ("host/port") and an exchange id, the database is reached through that server and
// the query of the exchange id is entered into the journal as a kept query is (statements, a
// transaction, the journal table and its generator), then the outcome printed. The password is
// TAMBLIN_PROBE_PASSWORD, else "probe-password".
// Exit status: 0 connected (and entered), 2 the connection or the entry failed with an error
// (printed), 1 bad use.

#include "medoc/FirebirdFiles.h"
#include "medoc/MedocDatabase.h"
#include "medoc/PendingQueries.h"
#include "medoc/QueryTransfer.h"
#include "settings/TConnect.h"
#include "platform/base/FirebirdClient.h"
#include "platform/base/TamblinError.h"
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
    if (args.size() != 3 && args.size() != 5) {
        say(QStringLiteral("usage: firebird-client-probe <M.E.Doc program file or -> <database> [<server> <exchange id>]"));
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
    MedocDatabase database(qEnvironmentVariable("TAMBLIN_PROBE_PASSWORD", QStringLiteral("probe-password")));
    database.setTarget(args.at(2), args.value(3));
    try {
        database.connect();
        say(QStringLiteral("connected"));
        if (args.size() == 5) {
            TConnect firm;
            firm.EDRPOU = QStringLiteral("12345678");
            firm.Medoc_baza = args.at(2);
            firm.Medoc_server = args.at(3);
            FakeInteraction ui;
            const PendingQuery query{args.at(4), QStringLiteral("101"), QStringLiteral("Firm")};
            switch (RegisterPendingQuery(database, firm, query, ui)) {
            case PendingRegistration::Entered: say(QStringLiteral("journal: entered")); break;
            case PendingRegistration::AlreadyInJournal: say(QStringLiteral("journal: already")); break;
            case PendingRegistration::NoDocument: say(QStringLiteral("journal: no document")); break;
            }
        }
    } catch (const TamblinError &error) {
        say(QStringLiteral("error: ") + error.message());
        return 2;
    }
    database.disconnect();
    return 0;
}
