// X11 back end of the window walk and the close request.
#include "platform/desktop/Desktop.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Xlib's error handler is process-wide, so only one connection of ours swaps it at a time.
QMutex g_xMutex;
Display *g_ourDisplay = nullptr;
int g_ourErrors = 0;
XErrorHandler g_previousHandler = nullptr;

// Windows may vanish while we look at them; the resulting BadWindow must not end the program.
int countOurErrors(Display *display, XErrorEvent *event)
{
    if (display == g_ourDisplay) {
        ++g_ourErrors;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

// One short-lived connection to the display named by $DISPLAY, with errors counted instead of
// reported. Without $DISPLAY nothing is opened (Xlib would otherwise still try a default).
class XConnection
{
public:
    XConnection()
        : m_lock(&g_xMutex)
    {
        const QByteArray name = qgetenv("DISPLAY");
        if (name.isEmpty())
            return;
        m_display = XOpenDisplay(name.constData());
        if (!m_display)
            return;
        g_ourDisplay = m_display;
        g_ourErrors = 0;
        g_previousHandler = XSetErrorHandler(countOurErrors);
        // One round trip for all names. Only existing atoms: a name the server has never
        // heard of is on no window (WM_STATE missing means no window manager ever ran).
        char *names[] = {const_cast<char *>("_NET_WM_NAME"), const_cast<char *>("UTF8_STRING"),
                         const_cast<char *>("WM_STATE"), const_cast<char *>("WM_PROTOCOLS"),
                         const_cast<char *>("WM_DELETE_WINDOW")};
        Atom atoms[5] = {None, None, None, None, None};
        XInternAtoms(m_display, names, 5, True, atoms);
        netWmName = atoms[0];
        utf8String = atoms[1];
        wmState = atoms[2];
        wmProtocols = atoms[3];
        wmDeleteWindow = atoms[4];
    }

    ~XConnection()
    {
        if (!m_display)
            return;
        XSync(m_display, False);
        XSetErrorHandler(g_previousHandler);
        g_previousHandler = nullptr;
        g_ourDisplay = nullptr;
        XCloseDisplay(m_display);
    }

    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    Display *display() const { return m_display; }
    int errors() const { return g_ourErrors; }

    Atom netWmName = None;
    Atom utf8String = None;
    Atom wmState = None;
    Atom wmProtocols = None;
    Atom wmDeleteWindow = None;

private:
    QMutexLocker<QMutex> m_lock;
    Display *m_display = nullptr;
};

bool hasProperty(Display *display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

QList<Window> childrenOf(Display *display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    QList<Window> result;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return result;
    result.reserve(count);
    for (unsigned int i = 0; i < count; ++i)
        result.append(children[i]);
    if (children)
        XFree(children);
    return result;
}

// A reparenting window manager puts each application window into a frame of its own; the
// application window is the one carrying WM_STATE. Frames nest only a level or two deep.
Window clientWindow(Display *display, Window window, Atom wmState)
{
    constexpr int kDepth = 3;
    if (wmState == None || hasProperty(display, window, wmState))
        return window;
    QList<Window> level = childrenOf(display, window);
    for (int depth = 0; depth < kDepth && !level.isEmpty(); ++depth) {
        QList<Window> next;
        for (const Window child : level) {
            if (hasProperty(display, child, wmState))
                return child;
            if (depth + 1 < kDepth)
                next += childrenOf(display, child);
        }
        level = next;
    }
    return window;
}

QString readNetWmName(const XConnection &x, Window window)
{
    const Atom netWmName = x.netWmName;
    const Atom utf8 = x.utf8String;
    if (netWmName == None || utf8 == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(x.display(), window, netWmName, 0, 16384, False, utf8,
                                          &type, &format, &count, &after, &data);
    QString title;
    if (status == Success && type == utf8 && format == 8 && data)
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(count));
    if (data)
        XFree(data);
    return title;
}

QString readWmName(const XConnection &x, Window window)
{
    XTextProperty property{};
    if (!XGetWMName(x.display(), window, &property) || !property.value)
        return {};
    QString title;
    const auto *bytes = reinterpret_cast<const char *>(property.value);
    const auto length = static_cast<qsizetype>(property.nitems);
    if (property.format != 8) {
        // Not text in any form we know; leave the title empty.
    } else if (property.encoding == XA_STRING) {
        title = QString::fromLatin1(bytes, length);
    } else if (x.utf8String != None && property.encoding == x.utf8String) {
        title = QString::fromUtf8(bytes, length);
    } else {
        // Compound text and the like: let Xlib convert, as X clients do; Latin-1 if it cannot.
        char **list = nullptr;
        int listCount = 0;
        if (Xutf8TextPropertyToTextList(x.display(), &property, &list, &listCount) >= Success && list) {
            QString joined;
            for (int i = 0; i < listCount; ++i)
                joined += QString::fromUtf8(list[i]);
            title = joined;
            XFreeStringList(list);
        } else {
            title = QString::fromLatin1(bytes, length);
        }
    }
    XFree(property.value);
    return title;
}

QString readTitle(const XConnection &x, Window window)
{
    const QString title = readNetWmName(x, window);
    return title.isEmpty() ? readWmName(x, window) : title;
}

} // namespace

namespace Desktop {

QList<TopWindow> topLevelWindows()
{
    QList<TopWindow> result;
    XConnection x;
    if (!x.display())
        return result;
    Display *display = x.display();
    for (int screen = 0; screen < ScreenCount(display); ++screen) {
        const QList<Window> children = childrenOf(display, RootWindow(display, screen));
        for (const Window child : children) {
            const Window client = clientWindow(display, child, x.wmState);
            result.append(TopWindow{static_cast<quint64>(client), readTitle(x, client)});
        }
    }
    return result;
}

bool requestClose(quint64 windowId)
{
    if (windowId == 0)
        return false;
    XConnection x;
    if (!x.display())
        return false;
    Display *display = x.display();
    const Atom wmProtocols = x.wmProtocols;
    const Atom wmDeleteWindow = x.wmDeleteWindow;
    if (wmProtocols == None || wmDeleteWindow == None)
        return false;
    const Window window = clientWindow(display, static_cast<Window>(windowId), x.wmState);

    Atom *protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    bool supported = false;
    for (int i = 0; i < count; ++i)
        supported = supported || protocols[i] == wmDeleteWindow;
    if (protocols)
        XFree(protocols);
    if (!supported)
        return false;

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wmProtocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(wmDeleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    const int errorsBefore = x.errors();
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent != 0 && x.errors() == errorsBefore;
}

} // namespace Desktop
