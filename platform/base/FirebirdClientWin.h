#pragma once

// The choice of the Firebird client library on Windows, shared by the program and the Firebird
// driver plugin (whose delayed imports bind to the library chosen here). No Qt: the plugin's
// delay-load hook runs before anything else of the driver.

#include <windows.h>

// In the order they are tried. Each is looked for by the system's library search, which starts
// in the program's folder: the embedded engine copied there wins over an installed client.
inline constexpr const wchar_t *firebirdClientNames[] = {L"fbembed.dll", L"fbclient.dll", L"gds32.dll"};

// The first client library that loads, or null. A file that exists but cannot be loaded (the
// other bitness, a missing dependency) is passed over without a system error box. Every call
// adds a reference, so the library stays loaded.
inline HMODULE loadFirebirdClientLibrary()
{
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE module = nullptr;
    for (const wchar_t *name : firebirdClientNames) {
        module = LoadLibraryW(name);
        if (module)
            break;
    }
    SetThreadErrorMode(previousMode, nullptr);
    return module;
}
