#include "WidgetInteraction.h"

#include "TFormMarquee.h"
#include "TFormMyDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QThread>

#include <algorithm>

namespace {
// Longest stretch a wait blocks without letting the windows repaint.
constexpr int kSleepSlice = 10;
}

WidgetInteraction::WidgetInteraction(TFormMyDialog *dialog, TFormMarquee *marquee, QWidget *mainWindow)
    : m_dialog(dialog)
    , m_marquee(marquee)
    , m_mainWindow(mainWindow)
{
}

DialogButton WidgetInteraction::showMyDialog(const QString &caption, const QString &text,
                                             DialogKind kind, DialogButtons buttons, QObject *owner)
{
    QWidget *ownerWidget = qobject_cast<QWidget *>(owner);
    if (!ownerWidget)
        ownerWidget = m_mainWindow;
    if (!m_dialog)
        return DialogLayout::closeResultFor(buttons);
    return m_dialog->ShowMyDialog(caption, text, kind, buttons, ownerWidget);
}

void WidgetInteraction::showMarquee(const QString &text)
{
    if (m_marquee)
        m_marquee->ShowMarquee(text);
}

void WidgetInteraction::hideMarquee()
{
    if (m_marquee)
        m_marquee->HideMarquee();
}

void WidgetInteraction::processEvents()
{
    QCoreApplication::processEvents();
}

void WidgetInteraction::sleep(int ms)
{
    // The wait blocks the caller as designed, but in short slices with the windows served
    // in between, so the busy indicator keeps turning during long waits.
    QDeadlineTimer deadline(std::max(0, ms));
    while (!deadline.hasExpired()) {
        const qint64 left = deadline.remainingTime();
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kSleepSlice)));
        QCoreApplication::processEvents();
    }
}

bool WidgetInteraction::cancelRequested() const
{
    return m_marquee && m_marquee->cancelRequested();
}

QString WidgetInteraction::chooseFileToOpen(const QString &caption, const QString &filter, QObject *owner,
                                            const QString &startFolder)
{
    QWidget *ownerWidget = qobject_cast<QWidget *>(owner);
    if (!ownerWidget)
        ownerWidget = m_mainWindow;
    QFileDialog od1(ownerWidget, caption);
    od1.setObjectName(QStringLiteral("od1"));
    od1.setFileMode(QFileDialog::ExistingFile);
    od1.setNameFilter(filter);
    if (!startFolder.isEmpty())
        od1.setDirectory(startFolder);
    if (od1.exec() != QDialog::Accepted || od1.selectedFiles().isEmpty())
        return {};
    return od1.selectedFiles().constFirst();
}
