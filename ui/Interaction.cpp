#include "ui/Interaction.h"

#include <QElapsedTimer>

bool PumpWhenDue(QElapsedTimer &sincePump, Interaction &ui)
{
    if (sincePump.isValid() && sincePump.elapsed() < PumpIntervalMs)
        return false;
    ui.processEvents();
    sincePump.start();
    return true;
}
