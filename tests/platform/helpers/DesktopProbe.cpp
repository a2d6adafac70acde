// Lists the desktop's top-level windows as this process sees them: the count on the first
// line, then one title per line.
#include "platform/desktop/Desktop.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<Desktop::TopWindow> windows = Desktop::topLevelWindows();
    QTextStream out(stdout);
    out << windows.size() << Qt::endl;
    for (const Desktop::TopWindow &window : windows)
        out << window.title << Qt::endl;
    return 0;
}
