#include "support/ProgramLayout.h"

#include "medoc/FirebirdFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString builtPath(const QString &relative)
{
    QString root = qEnvironmentVariable("TAMBLIN_BINARY_DIR");
#ifdef _WIN32
    if (root.startsWith(QLatin1Char('/')))
        root.prepend(QStringLiteral("Z:"));
#endif
    return root + QLatin1Char('/') + relative;
}

QString layOutProgram(const QString &folder)
{
#ifdef _WIN32
    const auto copy = [&folder](const QString &built, const QString &placed) {
        const QString target = folder + QLatin1Char('/') + placed;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (QFile::copy(builtPath(built), target))
            return true;
        qWarning().noquote() << "cannot copy" << builtPath(built) << "to" << target;
        return false;
    };
    if (!copy(QStringLiteral("app/tamblin.exe"), QStringLiteral("tamblin.exe"))
        || !copy(QStringLiteral("plugins/sqldrivers/qsqlibase.dll"), QStringLiteral("sqldrivers/qsqlibase.dll"))
        || !copy(QStringLiteral("wine-fbclient/fbclient.dll"), QStringLiteral("fbclient.dll")))
        return {};
    // Present, so the program has nothing to copy and asks nothing; the engine among them is no
    // library and is passed over by the client search.
    for (const QString &file : firebirdEmbeddedFiles()) {
        const QString target = folder + QLatin1Char('/') + QDir::fromNativeSeparators(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly) || f.write("test stand-in of a Firebird file\n") <= 0) {
            qWarning().noquote() << "cannot write" << target;
            return {};
        }
    }
    return folder + QStringLiteral("/tamblin.exe");
#else
    Q_UNUSED(folder);
    return builtPath(QStringLiteral("app/tamblin"));
#endif
}
