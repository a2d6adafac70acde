#include "medoc/StartMedoc.h"

#include "platform/automation/Automation.h"
#include "platform/desktop/Desktop.h"
#include "settings/TConnect.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QFileInfo>

#include <algorithm>

QStringList medocLoginArguments(const TConnect &c)
{
    QStringList args;
    const auto add = [&args](const char *flag, const QString &value) {
        if (!value.isEmpty())
            args << QLatin1String(flag) << value;
    };
    add("-user", c.Login_Medoc);
    add("-pass", c.Pass_Medoc);
    add("-org", c.EDRPOU);
    add("-dept", c.Filiya_Medoc);
    return args;
}

bool StartMedoc(const TConnect &c, int pollMs, const LanguageTable &lng, Interaction &ui)
{
    ui.processEvents();
    ui.processEvents();
    if (Automation::create(QString::fromLatin1(kMedocProgId)))
        return true;

    ui.processEvents();
    // Arguments go to the program as a list, never through a shell, so a password with blanks
    // or quotes reaches M.E.Doc as typed.
    if (c.Path_Medoc.isEmpty()
        || !Desktop::startDetached(c.Path_Medoc, medocLoginArguments(c), QFileInfo(c.Path_Medoc).absolutePath()))
        return false;

    // Shown while the started program comes up.
    ui.showMarquee(lng.lngStartingMedoc);
    bool answered = false;
    for (;;) {
        ui.processEvents();
        if (Automation::create(QString::fromLatin1(kMedocProgId))) {
            answered = true;
            break;
        }
        // A short poll: the server usually answers a moment after the window appears, and a
        // long pause here was most of the time a transfer took.
        ui.sleep(std::max(1, pollMs));
        if (ui.cancelRequested())
            break;
    }
    ui.hideMarquee();
    ui.processEvents();
    return answered;
}
