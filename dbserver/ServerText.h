#pragma once

#include <QString>

// The database server text "host/port" as the server path window and the port scanner read and
// rewrite it.
class ServerText
{
public:
    static constexpr int DefaultPort = 3050;
    static constexpr int MaxPortChars = 6;

    // Text before the first "/"; the whole text when there is none.
    static QString hostPart(const QString &server);
    // At most six characters after the first "/"; empty when there is no "/".
    static QString portPart(const QString &server);
    // What the port box shows: the port part when it is a usable port number, else 3050 (which
    // leaves the stored text untouched on close).
    static int portBoxValue(const QString &server);
    // The text up to and including the first "/", followed by port. A text without "/" gets one.
    static QString withPort(const QString &server, const QString &port);
    // The server text after the server path window closes with this port box value: 3050 keeps
    // the text as it is, including a port the scanner put there.
    static QString afterPathWindow(const QString &server, int portBox);
};
