// tamblin-scripthost.exe: runs one function of a VBScript text in the Windows Script Control and
// prints its result. Tamblin runs the 1C scripts through it, in a process of their own, so that a
// script that hangs in 1C can be waited for with the busy indicator and ended (Esc, time limit):
// on Windows beside the program (the same bitness as the program, so the Script Control and 1C's
// in-process objects match it), on Linux under wine.
//
//   tamblin-scripthost.exe run <script file, UTF-8> <function> [argument ...]
//   tamblin-scripthost.exe file <script file, ANSI code page>   (runs the file's statements, as
//                                                                 the script host of a .vbs does)
//
// Exit code 0: the result text on standard output (UTF-8). 3: the script raised an error, its
// description on standard error (UTF-8). 2: wrong arguments or an unreadable file. 4: no Script
// Control.
#include "platform/automation/ScriptBrackets.h"
#include "platform/base/UnderWine.h"

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace {

std::string toUtf8(const wchar_t *w, size_t n)
{
    if (!n)
        return {};
    int len = WideCharToMultiByte(CP_UTF8, 0, w, int(n), nullptr, 0, nullptr, nullptr);
    std::string s(len, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, int(n), s.data(), len, nullptr, nullptr);
    return s;
}

void writeOut(FILE *f, const std::wstring &text)
{
    const std::string s = toUtf8(text.data(), text.size());
    fwrite(s.data(), 1, s.size(), f);
    fflush(f);
}

bool readTextFile(const wchar_t *path, UINT codePage, std::wstring &text)
{
    FILE *f = _wfopen(path, L"rb");
    if (!f)
        return false;
    std::string bytes;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.append(buf, n);
    fclose(f);
    int len = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    text.assign(size_t(len), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), text.data(), len);
    return true;
}

struct Call
{
    HRESULT hr = S_OK;
    std::wstring error;
};

Call invoke(IDispatch *d, const wchar_t *name, WORD flags, std::vector<VARIANT> &args, VARIANT *result)
{
    Call call;
    DISPID id = 0;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    call.hr = d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(call.hr)) {
        call.error = std::wstring(L"no member ") + name;
        return call;
    }
    // DISPPARAMS hold the arguments last to first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    EXCEPINFO info{};
    UINT argError = 0;
    call.hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, &argError);
    if (FAILED(call.hr)) {
        if (info.pfnDeferredFillIn)
            info.pfnDeferredFillIn(&info);
        call.error = info.bstrDescription ? info.bstrDescription : L"";
        if (call.error.empty()) {
            wchar_t code[32];
            swprintf(code, 32, L"0x%08lX", static_cast<unsigned long>(info.scode ? info.scode : call.hr));
            call.error = std::wstring(L"script error ") + code;
        }
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    return call;
}

VARIANT text(const std::wstring &s)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
    return v;
}

VARIANT integer(long n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const bool run = mode == L"run" && argc >= 4;
    if (!run && !(mode == L"file" && argc == 3)) {
        writeOut(stderr, L"usage: tamblin-scripthost run <script file> <function> [argument ...]\n"
                         L"       tamblin-scripthost file <script file>\n");
        return 2;
    }
    std::wstring code;
    if (!readTextFile(argv[2], run ? CP_UTF8 : CP_ACP, code)) {
        writeOut(stderr, std::wstring(L"cannot read ") + argv[2] + L"\n");
        return 2;
    }
    // Under wine only: Microsoft's engine runs the text as written.
    code = scriptTextForEngine(code, runningUnderWine(), [](wchar_t c) { return IsCharAlphaNumericW(c) != FALSE; });
    if (FAILED(CoInitialize(nullptr)))
        return 4;
    CLSID clsid;
    IDispatch *control = nullptr;
    if (FAILED(CLSIDFromProgID(L"ScriptControl", &clsid))
        || FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void **>(&control)))) {
        writeOut(stderr, L"the Script Control (ScriptControl) is not available\n");
        return 4;
    }
    std::vector<VARIANT> args{integer(-1)};
    Call call = invoke(control, L"Timeout", DISPATCH_PROPERTYPUT, args, nullptr);
    args = {text(L"VBScript")};
    if (SUCCEEDED(call.hr))
        call = invoke(control, L"Language", DISPATCH_PROPERTYPUT, args, nullptr);
    args = {text(code)};
    if (SUCCEEDED(call.hr))
        call = invoke(control, L"AddCode", DISPATCH_METHOD, args, nullptr);

    VARIANT result;
    VariantInit(&result);
    IDispatch *script = nullptr;
    if (SUCCEEDED(call.hr) && run) {
        // The function is called by name on the script's CodeObject, not through Run(name, ...):
        // wine's Script Control takes Run's parameters as one by-reference array, Microsoft's as
        // separate arguments; a call by name is the same on both.
        VARIANT codeObject;
        VariantInit(&codeObject);
        args.clear();
        call = invoke(control, L"CodeObject", DISPATCH_PROPERTYGET, args, &codeObject);
        if (SUCCEEDED(call.hr) && codeObject.vt == VT_DISPATCH && codeObject.pdispVal) {
            script = codeObject.pdispVal;
            for (int i = 4; i < argc; ++i)
                args.push_back(text(argv[i]));
            call = invoke(script, argv[3], DISPATCH_METHOD, args, &result);
            for (VARIANT &a : args)
                VariantClear(&a);
        } else if (SUCCEEDED(call.hr)) {
            VariantClear(&codeObject);
            call = {E_FAIL, L"the Script Control gave no CodeObject"};
        }
    }
    if (FAILED(call.hr)) {
        writeOut(stderr, call.error + L"\n");
        return 3;
    }
    VARIANT asText;
    VariantInit(&asText);
    if (result.vt != VT_EMPTY && SUCCEEDED(VariantChangeType(&asText, &result, 0, VT_BSTR)) && asText.bstrVal)
        writeOut(stdout, std::wstring(asText.bstrVal, SysStringLen(asText.bstrVal)));
    VariantClear(&asText);
    VariantClear(&result);
    if (script)
        script->Release();
    control->Release();
    // No CoUninitialize: the process ends here, and tearing COM down could unload a server
    // whose objects the script engine still holds.
    return 0;
}
