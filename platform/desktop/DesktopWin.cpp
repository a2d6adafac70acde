// Windows backend of the desktop: the window list, the session, the shell and shell links.
#include "platform/desktop/DesktopWin.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <vector>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <shellapi.h>

namespace {

constexpr int titleLength = 127;

// COM for the shell link objects, entered once per thread as a single-threaded apartment.
bool enterApartment()
{
    struct Apartment
    {
        HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ~Apartment()
        {
            if (SUCCEEDED(result))
                CoUninitialize();
        }
    };
    thread_local Apartment apartment;
    return SUCCEEDED(apartment.result) || apartment.result == RPC_E_CHANGED_MODE;
}

template <typename T>
struct ComRef
{
    T *p = nullptr;
    ~ComRef() { if (p) p->Release(); }
    T *operator->() const { return p; }
    void **out() { return reinterpret_cast<void **>(&p); }
};

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

BOOL CALLBACK collectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
    return TRUE;
}

// Read as UTF-16: through the ANSI code page a Cyrillic title would survive only where that
// page is 1251.
QString windowTitle(HWND window)
{
    wchar_t buffer[titleLength + 1] = {};
    const int length = GetWindowTextW(window, buffer, titleLength + 1);
    if (length <= 0)
        return {};
    return QString::fromWCharArray(buffer, std::min(length, titleLength));
}

// The shortcut's file name from its name; a separator must not lead out of the folder.
QString linkFileName(const QString &name)
{
    QString base = name;
    for (const QChar bad : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        base.replace(bad, QLatin1Char('_'));
    base.remove(QChar(0));
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("_");
    return base + QLatin1String(".lnk");
}

}

namespace Desktop {

QList<TopWindow> topLevelWindows()
{
    // EnumWindows walks from the top of the Z order down, every top-level window, visible or not.
    std::vector<HWND> windows;
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&windows));
    QList<TopWindow> out;
    out.reserve(qsizetype(windows.size()));
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        out.append({quint64(reinterpret_cast<quintptr>(*it)), windowTitle(*it)});
    return out;
}

bool requestClose(quint64 windowId)
{
    const HWND window = reinterpret_cast<HWND>(quintptr(windowId));
    if (!IsWindow(window))
        return false;
    return PostMessageW(window, WM_QUIT, 0, 0) != 0;
}

bool isRemoteSession()
{
    return GetSystemMetrics(SM_REMOTESESSION) != 0;
}

QString computerName()
{
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(buffer, &size))
        return {};
    return QString::fromWCharArray(buffer, int(size)).left(255);
}

bool openUrl(const QString &url)
{
    // Only web addresses: the shell would otherwise start whatever program a text names.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != u"http" && parsed.scheme() != u"https"))
        return false;
    const QString text = QString::fromLatin1(parsed.toEncoded());
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide(text), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

QString specialFolder(int csidl)
{
    // The folder's path as the user's shell folders give it now: wine keeps the desktop's item
    // list path from its first use in the process, so a desktop moved meanwhile was missed.
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(path));
}

QString shortcutPath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(linkFileName(name));
}

bool writeShortcut(const QString &folder, const QString &name, const Shortcut &shortcut)
{
    if (folder.isEmpty() || !enterApartment())
        return false;
    ComRef<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out())))
        return false;
    if (FAILED(link->SetPath(wide(QDir::toNativeSeparators(shortcut.target))))
        || FAILED(link->SetWorkingDirectory(wide(QDir::toNativeSeparators(shortcut.workingFolder))))
        || FAILED(link->SetIconLocation(wide(QDir::toNativeSeparators(shortcut.iconPath)), 0)))
        return false;
    ComRef<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.out())))
        return false;
    const QString path = QDir::toNativeSeparators(shortcutPath(folder, name));
    // FALSE: the saved file does not become the link's current file.
    return SUCCEEDED(file->Save(wide(path), FALSE));
}

QString newGuid()
{
    GUID guid;
    if (FAILED(CoCreateGuid(&guid)))
        return {};
    wchar_t text[40] = {};
    if (StringFromGUID2(guid, text, 40) <= 0)
        return {};
    QString out = QString::fromWCharArray(text).toUpper();
    out.remove(QLatin1Char('{'));
    out.remove(QLatin1Char('}'));
    return out;
}

namespace win {

std::optional<Shortcut> readShellLink(const QString &file)
{
    if (!enterApartment())
        return std::nullopt;
    ComRef<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out())))
        return std::nullopt;
    ComRef<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.out()))
        || FAILED(persist->Load(wide(QDir::toNativeSeparators(file)), STGM_READ)))
        return std::nullopt;
    wchar_t buffer[MAX_PATH] = {};
    Shortcut out;
    if (FAILED(link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH)))
        return std::nullopt;
    out.target = QString::fromWCharArray(buffer);
    buffer[0] = 0;
    if (SUCCEEDED(link->GetWorkingDirectory(buffer, MAX_PATH)))
        out.workingFolder = QString::fromWCharArray(buffer);
    buffer[0] = 0;
    int index = 0;
    if (SUCCEEDED(link->GetIconLocation(buffer, MAX_PATH, &index)))
        out.iconPath = QString::fromWCharArray(buffer);
    return out;
}

}

}
