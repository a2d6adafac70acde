#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Under wine: a Linux command line run by /bin/sh, as the Windows tests reach this machine's
// Firebird tools (isql-fb). Wine gives a Linux child neither pipes nor its exit code, so the
// script's output and status come back through files of a folder on drive Z:. Every wait is
// bounded and names the script it waited for.
class LinuxShell
{
public:
    // Starts the script; $1 of the script is the folder (a Linux path) it may use for files.
    bool start(const QString &script);
    bool isValid() const { return m_dir && m_dir->isValid(); }
    // Waits until the script ended; false when ms passed first.
    bool waitForFinished(int ms);
    // What the script wrote to its standard output and error so far.
    QByteArray output() const;
    int exitCode() const { return m_exitCode; }
    // Creates <folder>/name, which a script may wait for.
    bool touch(const QString &name);
    QString errorString() const { return m_error; }

    // Runs a script to its end (ms at most): its output, or empty with ok false.
    static QByteArray run(const QString &script, int ms, bool *ok, QString *error);
    // The Linux path of a Windows one, drive links resolved (a link of wine's dosdevices has a
    // colon in its name, which Firebird takes for "host:path"). Empty when wine cannot say.
    static QString unixPath(const QString &windowsPath);

private:
    QString file(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_script;
    int m_exitCode = -1;
    QString m_error;
};
