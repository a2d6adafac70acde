// A top-level window with a given title, standing in for an open M.E.Doc window. Prints
// "shown" once the window is on screen; ends when the window is asked to close.
#include <QGuiApplication>
#include <QTextStream>
#include <QWindow>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QWindow window;
    window.setTitle(args.value(1, QStringLiteral("M.E.DOC IS")));
    window.resize(200, 100);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QGuiApplication::quit);
    QObject::connect(&window, &QWindow::visibleChanged, &window, [](bool visible) {
        if (visible) {
            QTextStream(stdout) << "shown" << Qt::endl;
        }
    });
    window.show();
    return app.exec();
}
