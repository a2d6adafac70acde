#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Where VBScript texts run, always in a process apart from the program's, so that the caller can
// wait with the busy indicator and give up (stop() ends the process): on Windows functions run in
// tamblin-scripthost.exe (the Script Control hosted there) and files through the shell's "open"
// (the Windows Script Host); elsewhere both run in tamblin-scripthost.exe under wine. One run at a
// time. Under wine the texts lose the brackets of bracketed names first (ScriptBrackets.h); on
// Windows they run as written.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;

    // The host of this system.
    static std::unique_ptr<ScriptHost> create();

    // The helper program that create() uses from now on: tamblin-scripthost.exe beside the
    // program unless a test names another one here (empty: beside the program again). Nothing
    // outside the program (no environment variable) chooses it: the helper receives the 1C
    // scripts with their passwords.
    static void setHelperProgram(const QString &path);
    static QString helperProgram();

    // Empty when scripts can run here; otherwise what is missing, for the user.
    virtual QString unavailableReason() const = 0;
    // Starts function(args...) of the script text code (arguments passed as strings).
    virtual void startFunction(const QString &code, const QString &function, const QStringList &args) = 0;
    // Starts the statements of a script file, as the shell's "open" on a .vbs file does.
    virtual void startFile(const QString &path) = 0;
    // Waits up to ms for the started run; true once it has ended (a file run the shell handed to
    // a program already running ends at once).
    virtual bool wait(int ms) = 0;
    // Ends a run that is still going.
    virtual void stop() = 0;
    // After a function run: its result text, or the script's error text (empty on success).
    virtual QString result() const = 0;
    virtual QString error() const = 0;
    // A local path as the scripts see it.
    virtual QString scriptPath(const QString &localPath) const = 0;
};
