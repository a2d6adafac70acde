// What every system does the same way.
#include "platform/desktop/Desktop.h"

#include <QProcess>

namespace Desktop {

bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDir)
{
    if (program.isEmpty())
        return false;
    // The program path is passed apart from its arguments; on Windows Qt quotes it on the
    // command line, so a path with blanks cannot start another program.
    return QProcess::startDetached(program, arguments, workingDir);
}

}
