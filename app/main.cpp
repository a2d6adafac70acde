#include "app/TamblinApplication.h"
#include "shell/AppContext.h"
#include "shell/forms/TFormGovQry.h"
#include "ui/forms/TFormMarquee.h"
#include "ui/forms/TFormMyDialog.h"
#include "ui/forms/WidgetInteraction.h"

int main(int argc, char *argv[])
{
    TamblinApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamblin"));

    AppContext context;
    QStringList parameters = QApplication::arguments();
    parameters.removeFirst();

    // Windows in their fixed order, the main window first; the others stay hidden until used.
    TFormGovQry mainWindow(context, parameters);
    TFormMarquee marquee(&mainWindow);
    TFormMyDialog dialog(context.lang);
    WidgetInteraction interaction(&dialog, &marquee, &mainWindow);
    context.ui = &interaction;
    app.setErrorReport(&interaction, &context.lang);

    mainWindow.show();
    return app.exec();
}
