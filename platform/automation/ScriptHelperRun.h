#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTemporaryDir;

// One run of tamblin-scripthost.exe (tools/scripthost), the helper that hosts the Script Control
// in a process of its own: started, waited for in slices, killed when the wait is given up. Its
// protocol: exit code 0 with the result on standard output, anything else with the error on
// standard error (both UTF-8). Shared by the Windows host, which starts the helper itself, and
// the Linux host, which starts it through wine.
class ScriptHelperRun
{
public:
    ScriptHelperRun();
    ~ScriptHelperRun();
    ScriptHelperRun(const ScriptHelperRun &) = delete;
    ScriptHelperRun &operator=(const ScriptHelperRun &) = delete;

    // Ends any earlier run and forgets its outcome.
    void reset();
    // Writes a script text (UTF-8) into a fresh private folder that lives until the run ends;
    // the file's path, or empty with error() set.
    QString writeScript(const QString &code);
    // Starts program with arguments; error() is set when it could not be started.
    void start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    // True once the run has ended (or none is going); result() and error() then hold its outcome.
    bool wait(int ms);
    // Kills a run that is still going and waits (bounded) until it is gone.
    void stop();

    void setError(const QString &error) { m_error = error; }
    QString result() const { return m_result; }
    QString error() const { return m_error; }

private:
    void killProcess();
    void finish();

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_result;
    QString m_error;
};
