#pragma once

#include <windows.h>

// True when this Windows program runs under wine rather than on Windows: wine's ntdll exports
// wine_get_version, Microsoft's does not. Asked where wine needs a text adapted (the brackets
// of ScriptBrackets.h); everything else behaves the same on both.
inline bool runningUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
