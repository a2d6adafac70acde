#include "platform/base/ExclusiveOpen.h"

#include <QFile>

bool canOpenExclusively(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}
