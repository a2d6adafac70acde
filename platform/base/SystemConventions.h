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

// How the system compares file names: Windows ignores letter case, POSIX does not.
inline constexpr Qt::CaseSensitivity fileNameCase =
#ifdef _WIN32
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

// The line end new text files are written with.
inline const char *lineEnd()
{
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

// The program's executable file name.
inline QString programFileName()
{
#ifdef _WIN32
    return QStringLiteral("tamblin.exe");
#else
    return QStringLiteral("tamblin");
#endif
}

} // namespace SystemConventions
