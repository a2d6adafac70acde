// A writer that keeps a file open, for the tests of WaitFileFree: creates <path> for writing,
// allowing others the sharing named, writes a line, says "open" on standard output and keeps the
// file open until its standard input closes (at most 60 s).
//   file-holder.exe <path> none|read|readwrite|all
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

DWORD WINAPI readUntilClosed(void *)
{
    char buf[64];
    DWORD n = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, sizeof buf, &n, nullptr) && n > 0) {
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 3)
        return 2;
    DWORD share = 0;
    if (!wcscmp(argv[2], L"read"))
        share = FILE_SHARE_READ;
    else if (!wcscmp(argv[2], L"readwrite"))
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    else if (!wcscmp(argv[2], L"all"))
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    else if (wcscmp(argv[2], L"none"))
        return 2;
    const HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        printf("cannot open: %lu\n", GetLastError());
        return 1;
    }
    const char line[] = "written\r\n";
    DWORD written = 0;
    WriteFile(file, line, sizeof line - 1, &written, nullptr);
    printf("open\n");
    fflush(stdout);
    const HANDLE reader = CreateThread(nullptr, 0, readUntilClosed, nullptr, 0, nullptr);
    WaitForSingleObject(reader, 60000);
    CloseHandle(file);
    return 0;
}
