#pragma once

#include <QChar>
#include <QString>

// The conventions of the system the program is built for, so that code outside platform/ has no
// system switches of its own.
namespace SystemConventions {

// Windows takes both slashes in a path; POSIX only the forward one.
inline bool isPathSeparator(QChar c)
{
#ifdef _WIN32
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
#else
    return c == QLatin1Char('/');
#endif
}

// The line end new text files are written with.
inline const char *lineEnd()
{
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

// Whether the program is started from the program folder (Windows, where settings and program
// share it) rather than from where its executable lies (a redirected settings folder elsewhere).
inline constexpr bool programInSettingsFolder =
#ifdef _WIN32
    true;
#else
    false;
#endif

// The program's executable file name.
inline QString programFileName()
{
    return programInSettingsFolder ? QStringLiteral("tamblin.exe") : QStringLiteral("tamblin");
}

} // namespace SystemConventions
