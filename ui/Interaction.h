#pragma once

#include <QFlags>
#include <QString>

#include <functional>

class QElapsedTimer;
class QObject;
struct LanguageTable;

// Icon of the message dialog.
enum class DialogKind : int { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };

// Buttons of the message dialog; DialogButtons is a bit set in which bit n stands for button n.
enum class DialogButton : int {
    Yes = 0, No = 1, OK = 2, Cancel = 3, Abort = 4, Retry = 5,
    Ignore = 6, All = 7, NoToAll = 8, YesToAll = 9, Help = 10, Close = 11
};
using DialogButtons = unsigned int;
constexpr DialogButtons buttonBit(DialogButton b) { return 1u << static_cast<int>(b); }

// What operations need from the user interface: messages, the busy indicator, event pumping
// and the clock. Forms implement it for real; tests implement it with preset answers and a
// fake clock, so operations stay free of widgets and the designed waits cost nothing in tests.
class Interaction
{
public:
    virtual ~Interaction() = default;

    // owner: the window the dialog is centred over; nullptr means the main window.
    virtual DialogButton showMyDialog(const QString &caption, const QString &text, DialogKind kind,
                                      DialogButtons buttons, QObject *owner = nullptr) = 0;
    virtual void showMarquee(const QString &text) = 0;
    virtual void hideMarquee() = 0;
    // Lets the platform process pending window messages.
    virtual void processEvents() = 0;
    // A blocking wait between passes of the event loop.
    virtual void sleep(int ms) = 0;
    // True once the user asked to give up a long wait (for instance from the busy indicator).
    virtual bool cancelRequested() const { return false; }
    // The user picks an existing file to open. filter as a file dialog takes it
    // ("Text (*.txt)"); owner as for showMyDialog; the dialog opens in startFolder. Empty when
    // the choice is cancelled, which is all an interaction without windows can do.
    virtual QString chooseFileToOpen(const QString &caption, const QString &filter, QObject *owner = nullptr,
                                     const QString &startFolder = {})
    {
        Q_UNUSED(caption);
        Q_UNUSED(filter);
        Q_UNUSED(owner);
        Q_UNUSED(startFolder);
        return {};
    }
};

// Long loops pass through the event loop at most this often instead of after every row:
// the window stays responsive while the cost of pumping stays negligible.
constexpr int PumpIntervalMs = 20;

// Lets ui process events when sincePump is not started or PumpIntervalMs have passed since
// it was, then restarts it. Returns whether it pumped.
bool pumpWhenDue(QElapsedTimer &sincePump, Interaction &ui);

// The general error report: the busy indicator goes away and the message is shown as an error
// with the caption "Помилка" (language table) and one OK button; the program goes on.
void showErrorReport(Interaction &ui, const LanguageTable &lng, const QString &message);

// Runs what a window does for one user action. A failure it throws (TamblinError, or any other
// exception) ends the action and is shown as the general error report, so no exception leaves
// through Qt's event delivery. Returns false when the action failed. Without ui (windows still
// being created) the action runs as it is and the application's notify() is the last resort.
bool runReportingErrors(Interaction *ui, const LanguageTable &lng, const std::function<void()> &action);
