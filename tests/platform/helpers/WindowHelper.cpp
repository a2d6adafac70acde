// A real top-level window for the desktop tests: shows one window titled by the first
// argument, prints its X window id once it exists and quits when the window is closed.
// With "--framed" the window also holds a native child window, standing in for a window
// manager's frame around an application window; both ids are printed.
#include <QApplication>
#include <QTextStream>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    QWidget window;
    window.setWindowTitle(args.value(1));
    window.resize(240, 80);
    QWidget *inner = nullptr;
    if (args.contains(QStringLiteral("--framed"))) {
        inner = new QWidget(&window);
        inner->setAttribute(Qt::WA_NativeWindow);
        inner->setGeometry(10, 10, 100, 40);
    }
    window.show();
    QTextStream out(stdout);
    out << window.winId();
    if (inner)
        out << ' ' << inner->winId();
    out << Qt::endl;
    return QApplication::exec();
}
