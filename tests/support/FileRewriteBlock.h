#pragma once

#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "support/FileSizeLimit.h"
#endif

// Makes the next rewrite of one file fail while it lives, the way that machine's users meet it.
// POSIX: a full disk (the process's file size limit). Windows: another program holding the file
// open with no sharing (a backup or a virus scanner), so the rewrite cannot replace it.
class FileRewriteBlock
{
public:
#ifdef Q_OS_WIN
    explicit FileRewriteBlock(const QString &path)
        : m_file(CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~FileRewriteBlock()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
    }
    bool active() const { return m_file != INVALID_HANDLE_VALUE; }
#else
    // The rewrite must be larger than this for the limit to bite.
    explicit FileRewriteBlock(const QString &) : m_limit(64 * 1024) {}
    bool active() const { return m_limit.active(); }
#endif

    FileRewriteBlock(const FileRewriteBlock &) = delete;
    FileRewriteBlock &operator=(const FileRewriteBlock &) = delete;

private:
#ifdef Q_OS_WIN
    HANDLE m_file;
#else
    FileSizeLimit m_limit;
#endif
};
