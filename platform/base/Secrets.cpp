#include "platform/base/Secrets.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace {

QMutex mutex;

QStringList &secrets()
{
    static QStringList list;
    return list;
}

}

namespace Secrets {

void remember(const QString &secret)
{
    if (secret.isEmpty())
        return;
    QMutexLocker lock(&mutex);
    QStringList &list = secrets();
    if (list.contains(secret))
        return;
    list.append(secret);
    // Longest first, so a password that contains another is hidden whole.
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

QString scrub(const QString &text)
{
    QMutexLocker lock(&mutex);
    QString result = text;
    for (const QString &secret : std::as_const(secrets()))
        result.replace(secret, QStringLiteral("***"));
    return result;
}

void forgetAll()
{
    QMutexLocker lock(&mutex);
    secrets().clear();
}

}
