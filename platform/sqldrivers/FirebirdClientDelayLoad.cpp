// The driver's delayed imports name fbclient.dll; this hook binds them to the client library the
// program uses instead (the first of fbembed.dll, fbclient.dll, gds32.dll that loads). The
// program loads that library before it opens a connection, so the choice here finds the same one.

#include "platform/base/FirebirdClientWin.h"

#include <delayimp.h>

namespace {

FARPROC WINAPI firebirdClientHook(unsigned notification, PDelayLoadInfo info)
{
    if (notification == dliNotePreLoadLibrary && info && info->szDll
        && lstrcmpiA(info->szDll, "fbclient.dll") == 0)
        return reinterpret_cast<FARPROC>(loadFirebirdClientLibrary());
    return nullptr;
}

} // namespace

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = firebirdClientHook;
}
