#pragma once

#include "ui/Interaction.h"

#include <QByteArray>
#include <QList>
#include <QQueue>
#include <QString>

#include <functional>

// Interaction for tests: dialogs answer from a queue of presets (else the button a closed
// dialog would give), the clock only adds up, and everything shown is recorded.
class FakeInteraction : public Interaction
{
public:
    struct Shown
    {
        QString caption;
        QString text;
        DialogKind kind;
        DialogButtons buttons;

        friend bool operator==(const Shown &, const Shown &) = default;
        // For QCOMPARE's failure message.
        friend char *toString(const Shown &shown)
        {
            return qstrdup(QStringLiteral("{\"%1\", \"%2\", kind %3, buttons %4}")
                               .arg(shown.caption, shown.text)
                               .arg(int(shown.kind))
                               .arg(shown.buttons)
                               .toUtf8()
                               .constData());
        }
    };

    DialogButton showMyDialog(const QString &caption, const QString &text, DialogKind kind,
                              DialogButtons buttons, QObject *owner = nullptr) override;
    void showMarquee(const QString &text) override;
    void hideMarquee() override;
    void processEvents() override;
    void sleep(int ms) override;
    bool cancelRequested() const override { return cancel; }
    QString chooseFileToOpen(const QString &caption, const QString &filter, QObject *owner = nullptr,
                             const QString &startFolder = {}) override;

    struct FileRequest
    {
        QString caption;
        QString filter;
        QString startFolder;
    };
    QQueue<DialogButton> answers;  // next answers of showMyDialog
    QQueue<QString> fileChoices;   // next answers of chooseFileToOpen; none left: cancelled
    QList<FileRequest> fileRequests;  // every file choice asked for, in order
    QList<Shown> dialogs;          // every dialog shown, in order
    QList<QString> marquees;       // every text given to showMarquee
    int marqueeShown = 0;
    int marqueeHidden = 0;
    bool marqueeVisible = false;
    QList<int> sleeps;             // every wait, in ms
    qint64 sleptMs = 0;
    int pumps = 0;
    bool cancel = false;
    std::function<void(int)> onSleep;      // lets a test change the world during a wait
    std::function<void()> onDialog;        // runs when a dialog is shown
    std::function<void()> onFileChoice;    // runs while a file choice is open
};
