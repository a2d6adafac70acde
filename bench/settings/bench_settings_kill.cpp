#include "bench/BenchFigure.h"
#include "SettingsKillRound.h"

#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/ProgramSettings.h"
#include "shell/MainWindowState.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

// Kills a settings writer at random moments and checks after every kill that SETTINGS.INI and
// FIRM_SETTINGS.INI hold the old or the new content byte for byte and read as the program's
// start reads them; every --start-every kills the real program is started on the files.
//   bench_settings_kill WRITER [--kills N] [--program TAMBLIN] [--start-every N] [--max-delay-us N]
namespace {

const QStringList fileNames = {QStringLiteral("SETTINGS.INI"), QStringLiteral("FIRM_SETTINGS.INI"),
                               QStringLiteral("Installing.INI")};

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool copyFiles(const QString &from, const QString &to)
{
    for (const QString &name : fileNames) {
        QFile::remove(to + name);
        if (QFile::exists(from + name) && !QFile::copy(from + name, to + name))
            return false;
    }
    return true;
}

int fail(const QString &text)
{
    std::fprintf(stderr, "FAILED: %s\n", qPrintable(text));
    return 1;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return fail(QStringLiteral("usage: bench_settings_kill WRITER [--kills N] [--program TAMBLIN] "
                                   "[--start-every N] [--max-delay-us N]"));
    const QString writer = args.takeFirst();
    int kills = 1000, startEvery = 100, maxDelayUs = 60000;
    QString program;
    while (args.size() >= 2) {
        const QString option = args.takeFirst(), value = args.takeFirst();
        if (option == QLatin1String("--kills")) kills = value.toInt();
        else if (option == QLatin1String("--program")) program = value;
        else if (option == QLatin1String("--start-every")) startEvery = value.toInt();
        else if (option == QLatin1String("--max-delay-us")) maxDelayUs = value.toInt();
        else return fail(QStringLiteral("unknown option ") + option);
    }

    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("program")) + u'/';
    const QString seed = work.filePath(QStringLiteral("seed")) + u'/';
    const QString scratch = work.filePath(QStringLiteral("scratch")) + u'/';
    if (!QDir().mkpath(folder) || !QDir().mkpath(seed) || !QDir().mkpath(scratch))
        return fail(QStringLiteral("work folders"));
    // Files as an administrator keeps them: comments, CRLF, other firms and windows.
    writeBytes(seed + fileNames[0], "; window state\r\n[Form1]\r\nDebugMode=0\r\n\r\n[FormSetting]\r\nLeft=10\r\nTop=20\r\n"
                                    "Height=300\r\nWidth=400\r\n[FormGovQry]\r\nNoDebug=1\r\n");
    writeBytes(seed + fileNames[1], QStringLiteral("; firms\n[Інша фірма]\nEDRPOU=12345678\nMedoc_baza=C:\\ZVIT.FDB\n\n[%1]\n"
                                                   "EDRPOU=32855961\nLogin_Medoc=buh\nPath_Medoc=C:\\Medoc\n; end\n")
                                        .arg(SettingsKillRound::firm).toUtf8());
    writeBytes(seed + fileNames[2], "[Install]\nVersion=1.0\n");
    if (!copyFiles(seed, folder))
        return fail(QStringLiteral("seed copy"));

    // The bytes a file must have after `round` (-1: the seed as it is).
    auto expected = [&](int file, int round) -> QByteArray {
        if (!copyFiles(seed, scratch))
            return "<scratch copy failed>";
        if (round >= 0 && !(file == 0 ? SettingsKillRound::writeSettings(scratch, round)
                                      : SettingsKillRound::writeFirmSettings(scratch, round)))
            return "<scratch save failed>";
        return readBytes(scratch + fileNames[file]);
    };

    int rounds[2] = {-1, -1};
    int next = 0;
    int interruptedRuns = 0, newContent = 0, leftovers = 0, programStarts = 0;
    QRandomGenerator random(20261215);
    for (int kill = 1; kill <= kills; ++kill) {
        QProcess process;
        process.start(writer, {folder, QString::number(next)});
        if (!process.waitForStarted(10000))
            return fail(QStringLiteral("the writer did not start within 10 s: ") + process.errorString());
        QThread::usleep(random.bounded(maxDelayUs + 1));
        process.kill();
        if (!process.waitForFinished(10000))
            return fail(QStringLiteral("the killed writer did not end within 10 s"));
        if (process.exitStatus() != QProcess::CrashExit)
            return fail(QStringLiteral("the writer ended by itself: ") + QString::fromLocal8Bit(process.readAllStandardError()));

        // The last round each file was reported saved in; the one after may have landed too.
        int reported[2] = {rounds[0], rounds[1]};
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            if (line.size() > 2)
                reported[line.at(0) == 'S' ? 0 : 1] = line.mid(2).toInt();
        }
        if (reported[0] != rounds[0] || reported[1] != rounds[1])
            ++interruptedRuns;
        for (int file = 0; file < 2; ++file) {
            const int inFlight = reported[file] == rounds[file] ? next : reported[file] + 1;
            const int round = file == 0 ? SettingsKillRound::settingsRound(folder)
                                        : SettingsKillRound::firmSettingsRound(folder);
            if (round != reported[file] && round != inFlight)
                return fail(QStringLiteral("kill %1: %2 is of round %3, expected %4 or %5")
                                .arg(kill).arg(fileNames[file]).arg(round).arg(reported[file]).arg(inFlight));
            if (readBytes(folder + fileNames[file]) != expected(file, round))
                return fail(QStringLiteral("kill %1: %2 of round %3 differs from that round's content")
                                .arg(kill).arg(fileNames[file]).arg(round));
            if (round == inFlight)
                ++newContent;
            rounds[file] = round;
        }
        next = qMax(rounds[0], rounds[1]) + 1;

        // What the program's start reads, and what it clears.
        leftovers += RemoveStaleSaveFiles(folder, 0);
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (left.size() != fileNames.size())
            return fail(QStringLiteral("kill %1: files after the clean-up: %2").arg(kill).arg(left.join(u' ')));
        [[maybe_unused]] const ProgramSettings programSettings = readProgramSettings(folder);
        if (!IniFile(firmSettingsPath(folder)).sections().contains(SettingsKillRound::firm))
            return fail(QStringLiteral("kill %1: the firm is not listed").arg(kill));
        const MainWindowState state = readMainWindowState(IniFile(settingsPath(folder)), 5, 5);
        if (rounds[0] >= 0 && (!state.geometrySaved || state.geometry.x() != rounds[0] || state.firmName != SettingsKillRound::firm))
            return fail(QStringLiteral("kill %1: the window state does not read back").arg(kill));
        if (rounds[1] >= 0 && !LoadFirmSettings(folder, SettingsKillRound::firm, QString()).Medoc_baza.contains(
                                   QStringLiteral("_%1.").arg(rounds[1])))
            return fail(QStringLiteral("kill %1: the firm settings do not read back").arg(kill));

        if (!program.isEmpty() && startEvery > 0 && kill % startEvery == 0) {
            QProcess tamblin;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TAMBLIN_PROGRAM_FOLDER"), folder);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            tamblin.setProcessEnvironment(env);
            tamblin.start(program, {});
            if (!tamblin.waitForStarted(10000))
                return fail(QStringLiteral("the program did not start within 10 s: ") + tamblin.errorString());
            // Its first showing writes AppHandle: then it is up.
            auto appHandle = [&] {
                return IniFile(settingsPath(folder)).readInteger(QStringLiteral("FormGovQry"), QStringLiteral("AppHandle"), -1);
            };
            QDeadlineTimer deadline(30000);
            bool ended = false;
            while (!deadline.hasExpired() && !ended && appHandle() == -1)
                ended = tamblin.waitForFinished(50);
            const bool up = !ended && appHandle() != -1;
            const QString why = ended ? QStringLiteral(" (it ended with %1: %2)").arg(tamblin.exitCode())
                                            .arg(QString::fromLocal8Bit(tamblin.readAllStandardError()))
                                      : QString();
            tamblin.kill();
            tamblin.waitForFinished(10000);
            if (!up)
                return fail(QStringLiteral("kill %1: the program did not come up within 30 s%2").arg(kill).arg(why));
            ++programStarts;
            // AppHandle is the program's: later rounds are checked against the files as it left them.
            IniFile settings(settingsPath(folder));
            settings.writeInteger(QStringLiteral("FormGovQry"), QStringLiteral("AppHandle"), -1);
            if (!settings.save() || !copyFiles(folder, seed))
                return fail(QStringLiteral("reseeding after the program start"));
        }
    }

    std::printf("kills: %d\nruns stopped after at least one save: %d\nfiles found with the new round's content: %d\n"
                "files found torn or of another round: 0\nstale temporary files removed at the next start: %d\n"
                "program starts on the files: %d\nrounds written: %d\n",
                kills, interruptedRuns, newContent, leftovers, programStarts, next);
    // Any torn file ended the run above with a failure; a finished run found none.
    bench::printFigure({"settings files torn in " + std::to_string(kills) + " kills of the writer", "0", 0, ""});
    return 0;
}
