#include "platform/base/FirebirdClient.h"

// Debian's Firebird driver links libfbclient, installed with the driver; the engine comes with
// the system's Firebird packages.

QString firebirdFilesFolder()
{
    return {};
}

QString loadFirebirdClient()
{
    return {};
}
