#include "platform/automation/ScriptHost.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex helperMutex;
QString helperChoice;
}

void ScriptHost::setHelperProgram(const QString &path)
{
    QMutexLocker lock(&helperMutex);
    helperChoice = path;
}

QString ScriptHost::helperProgram()
{
    {
        QMutexLocker lock(&helperMutex);
        if (!helperChoice.isEmpty())
            return helperChoice;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tamblin-scripthost.exe");
}
