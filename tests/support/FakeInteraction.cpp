#include "support/FakeInteraction.h"

#include "ui/DialogLayout.h"

DialogButton FakeInteraction::showMyDialog(const QString &caption, const QString &text,
                                           DialogKind kind, DialogButtons buttons, QObject *)
{
    dialogs.append({caption, text, kind, buttons});
    if (onDialog)
        onDialog();
    if (!answers.isEmpty())
        return answers.dequeue();
    // What closing the dialog by its close box returns.
    return DialogLayout::closeResultFor(buttons);
}

void FakeInteraction::showMarquee(const QString &text)
{
    marquees.append(text);
    ++marqueeShown;
    marqueeVisible = true;
}

void FakeInteraction::hideMarquee()
{
    ++marqueeHidden;
    marqueeVisible = false;
}

void FakeInteraction::processEvents()
{
    ++pumps;
}

void FakeInteraction::sleep(int ms)
{
    sleeps.append(ms);
    sleptMs += ms;
    if (onSleep)
        onSleep(ms);
}

QString FakeInteraction::chooseFileToOpen(const QString &caption, const QString &filter, QObject *,
                                          const QString &startFolder)
{
    fileRequests.append({caption, filter, startFolder});
    if (onFileChoice)
        onFileChoice();
    return fileChoices.isEmpty() ? QString() : fileChoices.dequeue();
}
