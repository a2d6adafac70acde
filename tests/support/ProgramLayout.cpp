#include "support/ProgramLayout.h"

#include "medoc/FirebirdFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#endif

QString builtPath(const QString &relative)
{
    QString root = qEnvironmentVariable("TAMBLIN_BINARY_DIR");
#ifdef _WIN32
    if (root.startsWith(QLatin1Char('/')))
        root.prepend(QStringLiteral("Z:"));
#endif
    return root + QLatin1Char('/') + relative;
}

QString layOutProgram(const QString &folder, const QString &program, bool withFirebirdFiles)
{
#ifdef _WIN32
    const auto copy = [&folder](const QString &source, const QString &placed) {
        const QString target = folder + QLatin1Char('/') + placed;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (QFile::copy(source, target))
            return true;
        qWarning().noquote() << "cannot copy" << source << "to" << target;
        return false;
    };
    const QString source = program.isEmpty() ? builtPath(QStringLiteral("app/tamblin.exe")) : program;
    const QString name = QFileInfo(source).fileName();
    if (!copy(source, name)
        || !copy(builtPath(QStringLiteral("plugins/sqldrivers/qsqlibase.dll")), QStringLiteral("sqldrivers/qsqlibase.dll")))
        return {};
    if (!withFirebirdFiles)
        return folder + QLatin1Char('/') + name;
    if (!copy(builtPath(QStringLiteral("wine-fbclient/fbclient.dll")), QStringLiteral("fbclient.dll")))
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
    return folder + QLatin1Char('/') + name;
#else
    Q_UNUSED(folder);
    Q_UNUSED(withFirebirdFiles);
    return program.isEmpty() ? builtPath(QStringLiteral("app/tamblin")) : program;
#endif
}

bool loadTestEmbeddedEngine()
{
#ifdef _WIN32
    const QString engine = QDir::toNativeSeparators(builtPath(QStringLiteral("wine-fbclient/fbembed.dll")));
    if (LoadLibraryW(reinterpret_cast<LPCWSTR>(engine.utf16())))
        return true;
    qWarning().noquote() << "cannot load" << engine << "error" << GetLastError();
    return false;
#else
    return true;
#endif
}
