#pragma once

#include "platform/desktop/Desktop.h"

#include <QDeadlineTimer>
#include <QString>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <windows.h>

inline LRESULT CALLBACK plainWindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(window, message, w, l);
}

// A top-level window of its own thread with its own message loop, as another program's window
// would have. loopEnded turns true when the loop ends (GetMessage saw WM_QUIT).
class Win32Window
{
public:
    explicit Win32Window(const QString &title, bool visible = true)
    {
        m_thread = std::thread([this, title, visible] {
            m_threadId = GetCurrentThreadId();
            MSG peek;
            PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue exists from here
            WNDCLASSW wc{};
            wc.lpfnWndProc = plainWindowProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"TamblinWineTestWindow";
            RegisterClassW(&wc); // a second registration fails harmlessly
            m_window = CreateWindowExW(0, wc.lpszClassName, reinterpret_cast<const wchar_t *>(title.utf16()),
                                       WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
            if (m_window && visible)
                ShowWindow(m_window, SW_SHOWNORMAL);
            m_created = true;
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            m_loopEnded = true;
            if (m_window && IsWindow(m_window))
                DestroyWindow(m_window);
        });
        // The first window of a fresh wine prefix starts wine's desktop; that can take a while.
        const QDeadlineTimer deadline(60000);
        while (!m_created && !deadline.hasExpired())
            QThread::msleep(5);
        if (!m_created)
            qWarning("the thread of the test window did not create it within 60 s");
    }
    ~Win32Window()
    {
        const QDeadlineTimer deadline(10000);
        while (!m_loopEnded && !deadline.hasExpired()) {
            if (m_threadId)
                PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
            QThread::msleep(20);
        }
        if (m_loopEnded) {
            m_thread.join();
        } else {
            qWarning("the test window's message loop did not end within 10 s");
            m_thread.detach();
        }
    }

    bool isReady() const { return m_window != nullptr; }
    HWND handle() const { return m_window; }
    quint64 id() const { return quint64(reinterpret_cast<quintptr>(m_window.load())); }
    bool loopEnded() const { return m_loopEnded; }
    // Waits until the window walk lists this window with that exact title.
    bool waitListedAs(const QString &title) const
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            for (const Desktop::TopWindow &window : Desktop::topLevelWindows())
                if (window.id == id() && window.title == title)
                    return true;
            QTest::qWait(50);
        }
        return false;
    }

private:
    std::thread m_thread;
    std::atomic<DWORD> m_threadId{0};
    std::atomic<bool> m_created{false};
    std::atomic<HWND> m_window{nullptr};
    std::atomic<bool> m_loopEnded{false};
};
