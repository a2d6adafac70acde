#include "ui/Interaction.h"

#include "ui/LanguageTable.h"

#include <QElapsedTimer>

bool pumpWhenDue(QElapsedTimer &sincePump, Interaction &ui)
{
    if (sincePump.isValid() && sincePump.elapsed() < PumpIntervalMs)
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
