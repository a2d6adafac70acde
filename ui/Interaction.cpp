#include "ui/Interaction.h"

#include "platform/base/Secrets.h"
#include "platform/base/TamblinError.h"
#include "ui/LanguageTable.h"

#include <QElapsedTimer>

bool pumpWhenDue(QElapsedTimer &sincePump, Interaction &ui)
{
    if (sincePump.isValid() && sincePump.elapsed() < Waits::pumpIntervalMs)
        return false;
    ui.processEvents();
    sincePump.start();
    return true;
}

void showErrorReport(Interaction &ui, const LanguageTable &lng, const QString &message)
{
    ui.hideMarquee();
    ui.showMyDialog(lng.lngError, message, DialogKind::Error, buttonBit(DialogButton::OK));
}

bool runReportingErrors(Interaction *ui, const LanguageTable &lng, const std::function<void()> &action)
{
    if (!ui) {
        action();
        return true;
    }
    try {
        action();
        return true;
    } catch (const TamblinError &e) {
        showErrorReport(*ui, lng, e.message());
    } catch (const std::exception &e) {
        // Errors of any origin may carry a password a component echoed.
        showErrorReport(*ui, lng, Secrets::scrub(QString::fromLocal8Bit(e.what())));
    }
    return false;
}
