#pragma once

#include "ui/Interaction.h"

#include <QPointer>

class QWidget;
class TFormMarquee;
class TFormMyDialog;

// The Interaction that the program's windows use: the message dialog, the busy indicator and
// the real event loop and clock.
class WidgetInteraction : public Interaction
{
public:
    WidgetInteraction(TFormMyDialog *dialog, TFormMarquee *marquee, QWidget *mainWindow);

    DialogButton showMyDialog(const QString &caption, const QString &text, DialogKind kind,
                              DialogButtons buttons, QObject *owner = nullptr) override;
    void showMarquee(const QString &text) override;
    void hideMarquee() override;
    void processEvents() override;
    void sleep(int ms) override;
    bool cancelRequested() const override;
    QString chooseFileToOpen(const QString &caption, const QString &filter, QObject *owner = nullptr,
                             const QString &startFolder = {}) override;

private:
    QPointer<TFormMyDialog> m_dialog;
    QPointer<TFormMarquee> m_marquee;
    QPointer<QWidget> m_mainWindow;
};
