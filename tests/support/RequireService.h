#pragma once

#include <QString>
#include <QTest>

// A test whose outside service is missing here (the Firebird server, an X display, wine,
// LibreOffice). On a developer's partial machine it is skipped; in CI (environment variable CI
// set) it fails, since CTest counts a skip as a pass and a CI without the service would pass
// by testing nothing.
inline bool serviceMayBeMissing()
{
    return !qEnvironmentVariableIsSet("CI");
}

#define TAMBLIN_REQUIRE_SERVICE(available, whatIsMissing)                                       \
    do {                                                                                        \
        if (!(available)) {                                                                     \
            const QByteArray missingService = QString(whatIsMissing).toLocal8Bit();             \
            if (serviceMayBeMissing())                                                          \
                QSKIP(missingService.constData());                                              \
            QFAIL(("missing in CI: " + missingService).constData());                            \
        }                                                                                       \
    } while (false)
