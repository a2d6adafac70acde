#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// An X display of the test's own with a window manager that draws frames (openbox): there a
// window's frame and its client area differ, as on a user's desktop, which the run's bare Xvfb
// never shows. Starting and the waits are bounded; error() says what did not come up.
class FramedDisplay
{
public:
    FramedDisplay();
    ~FramedDisplay();
    FramedDisplay(const FramedDisplay &) = delete;
    FramedDisplay &operator=(const FramedDisplay &) = delete;

    bool isRunning() const { return m_error.isEmpty(); }
    // ":N", for DISPLAY.
    QString name() const { return m_name; }
    QString error() const { return m_error; }

private:
    void stop(QProcess *process);

    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    QString m_name;
    QString m_error;
    QString m_readyFile;
};
