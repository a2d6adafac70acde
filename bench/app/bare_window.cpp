// The start-up peer: a main window with two tabs holding two 10 x 5 tables, nothing else.
#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>
#include <QTableWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *tabs = new QTabWidget(&window);
    for (const char *title : {"First", "Second"})
        tabs->addTab(new QTableWidget(10, 5, tabs), QString::fromLatin1(title));
    window.setCentralWidget(tabs);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
