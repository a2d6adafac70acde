#pragma once

#include <QString>
#include <QStringList>

// The stand-in's command line. The program's own options come as M.E.Doc takes them:
//   -user U  -pass P  -org EDRPOU  -dept N        (each optional)
// and the stand-in's:
//   --install <folder>    lay out <folder>/ezvit.exe, <folder>/schema.sql and <folder>/db/Zvit.fdb, then end
//   --local               with --install: a local installation as M.E.Doc's usual one, the
//                         embedded engine's files beside the program (on Windows; on Linux the
//                         database is always opened with the embedded engine)
//   --seed <file.sql>     run this script after the schema when the database is created
//   --start-delay <ms>    the automation server answers only after this delay
//   --answer-query <code> answer that query as the tax service at start (0: the latest unanswered)
//   --control-stdin       end the program when "quit" is read from standard input
//   --crash-on <member>   (tests) the program dies when this member is called
//   --hang-on <member>    (tests) this member never answers
//   --busy-for <ms>       (tests, Windows) calls are rejected as busy for this long after the
//                         automation server is up
//   --busy-creation       (tests, Windows) with --busy-for: creations are rejected too
struct SandboxOptions
{
    QString user;
    QString pass;
    QString org;
    QString dept;
    QString installFolder;
    bool local = false;
    QString seed;
    int startDelayMs = 0;
    bool answerQuery = false;
    int answerQueryCode = 0;
    bool controlStdin = false;
    QString crashOn;
    QString hangOn;
    int busyForMs = 0;
    bool busyCreation = false;

    // Unknown options are an error (message in `error`); nothing is guessed.
    static bool parse(const QStringList &arguments, SandboxOptions &options, QString &error);
};
