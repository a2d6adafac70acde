#pragma once

#include <QString>

// Debian's headless LibreOffice, started from this Windows program under wine through the Linux
// shell (wine starts Linux programs; it gives their handle no exit code and cannot wait on it, so
// the shell writes the status into a file that is waited for, with a time limit).
namespace LinuxOffice {

// The Linux name of a Windows file name; empty when it has none (not under wine).
QString unixName(const QString &windowsName);

// Converts source into outFolder (Windows names) with `soffice --convert-to target`, reading it
// with inputFilter when given. Returns the Windows name of the file made; throws TamblinError
// with what failed, also when the office did not finish within timeoutMs.
QString convert(const QString &source, const QString &target, const QString &outFolder,
                const QString &inputFilter, int timeoutMs = 120000);

}
