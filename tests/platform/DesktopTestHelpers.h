#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// A helper process that shows one real top-level window with a given title.
class HelperWindow
{
public:
    explicit HelperWindow(const QString &title);
    ~HelperWindow();

    bool isReady() const { return m_id != 0; }
    quint64 id() const { return m_id; }
    QProcess &process() { return *m_process; }
    // Waits until the window walk of this process lists the window with that exact title.
    bool waitListedAs(const QString &title) const;

private:
    std::unique_ptr<QProcess> m_process;
    quint64 m_id = 0;
};

// Runs a program of the X utilities (xprop) to change a window behind Qt's back.
bool runTool(const QString &program, const QStringList &arguments);
