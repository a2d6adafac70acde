// A real top-level window for the desktop tests: shows one window titled by the first
// argument, prints its X window id once it exists and quits when the window is closed.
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
    window.show();
    QTextStream(stdout) << window.winId() << Qt::endl;
    return QApplication::exec();
}
