// Start-up: from starting the program to its first window mapped on the X display and to that
// window's first paint, Tamblin beside
// a bare Qt Widgets window (bench_bare_window: a main window, two tabs, two tables), runs
// interleaved, medians and their ratio. Two home folders: an empty one, and one holding a
// single icon in ~/.local/share/icons/hicolor/32x32/apps/ with no index.theme or icon cache
// (what wine's menu integration leaves behind; most desktops have such a folder).
//
//   xvfb-run -a bench_startup [--runs N] [--program PATH]
//
// --program times another build of the program (an older one, say) beside the same peer.
//
// Each Tamblin run gets a fresh, empty program folder. The times are taken from just before the
// process is started to the MapNotify of a top-level window whose _NET_WM_PID is the process and
// to the first DAMAGE report of that window (its contents drawn); the process is then killed.
// Painted is the figure a user sees; mapped alone would reward drawing late.

#include "bench/BenchFigure.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int WindowLimitMs = 20000;
constexpr int EndLimitMs = 10000;

int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0; // a window gone before its property was read
}

// Watches the display for the first top-level window of a process: when it is mapped and when
// it is first drawn into (a DAMAGE report, which every paint of the window's contents makes).
class WindowWatch
{
public:
    bool open()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        XSetErrorHandler(ignoreXErrors);
        int damageError = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &damageError))
            return false;
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
        return true;
    }
    ~WindowWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    void drain()
    {
        XSync(m_display, False);
        XEvent event;
        while (XPending(m_display))
            XNextEvent(m_display, &event);
    }

    struct Times
    {
        double mappedMs = -1;
        double paintedMs = -1;
    };

    // Milliseconds on the clock when a top-level window of the process was mapped and when it was
    // first painted; -1 for what did not happen within the limit.
    Times waitForWindow(qint64 pid, const QElapsedTimer &clock, int limitMs)
    {
        Times times;
        Window mapped = None;
        std::map<Window, double> damaged; // windows drawn into before their map was seen
        while (clock.elapsed() < limitMs && times.paintedMs < 0) {
            while (XPending(m_display) && times.paintedMs < 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                const double now = clock.nsecsElapsed() / 1e6;
                if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
                    // Watched from its creation, so no paint can come before the watch.
                    XDamageCreate(m_display, event.xcreatewindow.window, XDamageReportNonEmpty);
                } else if (event.type == MapNotify && mapped == None && !event.xmap.override_redirect
                           && windowPid(event.xmap.window) == pid) {
                    mapped = event.xmap.window;
                    times.mappedMs = now;
                    if (const auto it = damaged.find(mapped); it != damaged.end())
                        times.paintedMs = now;
                } else if (event.type == m_damageEvent + XDamageNotify) {
                    const Drawable drawable = reinterpret_cast<XDamageNotifyEvent &>(event).drawable;
                    if (drawable == mapped)
                        times.paintedMs = now;
                    else if (mapped == None)
                        damaged.emplace(drawable, now);
                }
            }
            if (times.paintedMs >= 0)
                break;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, int(std::max<qint64>(1, limitMs - clock.elapsed())));
        }
        return times;
    }

private:
    qint64 windowPid(Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        qint64 pid = -1;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success
            && data && format == 32 && items == 1)
            pid = qint64(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display *m_display = nullptr;
    Atom m_pidAtom = None;
    int m_damageEvent = 0;
};

struct Home
{
    const char *name;
    QString path;
};

struct Start
{
    double mapped = -1; // seconds
    double painted = -1;
    double cpu = -1;    // processor time of all the process's threads until it was painted
};

// Processor seconds the process has used so far (the scheduler's count, in nanoseconds, over
// its threads); -1 when it cannot be read. Less disturbed than wall time on a busy machine.
double cpuSeconds(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty())
        return -1;
    double total = 0;
    for (const QString &id : ids) {
        QFile stat(tasks.filePath(id + QStringLiteral("/schedstat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // a thread that ended meanwhile
        total += stat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

// Seconds to the first window mapped and painted; -1 (with a word on stderr) for what did not come.
Start startProgram(WindowWatch &watch, const QString &program, const QString &home, const QString &programFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!programFolder.isEmpty())
        env.insert(QStringLiteral("TAMBLIN_PROGRAM_FOLDER"), programFolder);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(programFolder.isEmpty() ? home : programFolder);
    watch.drain();
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(EndLimitMs)) {
        std::fprintf(stderr, "%s did not start: %s\n", qPrintable(program), qPrintable(process.errorString()));
        return {};
    }
    const WindowWatch::Times times = watch.waitForWindow(process.processId(), clock, WindowLimitMs);
    const double cpu = times.paintedMs < 0 ? -1 : cpuSeconds(process.processId());
    if (times.paintedMs < 0)
        std::fprintf(stderr, "no window of %s was %s within %d s\n", qPrintable(program),
                     times.mappedMs < 0 ? "mapped" : "painted", WindowLimitMs / 1000);
    process.kill();
    if (!process.waitForFinished(EndLimitMs)) {
        std::fprintf(stderr, "%s did not end within %d s of being killed\n", qPrintable(program), EndLimitMs / 1000);
        return {};
    }
    if (times.paintedMs < 0)
        std::fprintf(stderr, "%s said: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return {times.mappedMs < 0 ? -1 : times.mappedMs / 1000, times.paintedMs < 0 ? -1 : times.paintedMs / 1000, cpu};
}

QString seconds(double value)
{
    return value < 0 ? QStringLiteral("FAILED") : QString::number(value, 'f', 3) + QStringLiteral(" s");
}

// Prints one line and its figure; true when the goal is met.
bool report(const std::string &what, const std::vector<double> &ours, const std::vector<double> &peer)
{
    const double a = bench::median(ours);
    const double b = bench::median(peer);
    std::printf("%-44s Tamblin %-9s bare window %-9s ratio %s\n", what.c_str(), qPrintable(seconds(a)),
                qPrintable(seconds(b)), a < 0 || b <= 0 ? "-" : qPrintable(QString::number(a / b, 'f', 2)));
    bench::printFigure({"start-up: " + what, "<= 1.5x peer", a, "s", "bare Qt window", b});
    return a >= 0 && b > 0 && a <= 1.5 * b;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 9;
    QString tamblin = QStringLiteral(TAMBLIN_PROGRAM);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
            tamblin = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--program PATH]\n", argv[0]);
            return 2;
        }
    }
    WindowWatch watch;
    if (!watch.open()) {
        std::fprintf(stderr, "no X display with the DAMAGE extension (run under xvfb-run -a)\n");
        return 2;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no scratch folder: %s\n", qPrintable(scratch.errorString()));
        return 2;
    }
    const QString emptyHome = scratch.filePath(QStringLiteral("empty-home"));
    const QString iconHome = scratch.filePath(QStringLiteral("icon-home"));
    const QString iconFolder = iconHome + QStringLiteral("/.local/share/icons/hicolor/32x32/apps");
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    if (!QDir().mkpath(emptyHome) || !QDir().mkpath(iconFolder)
        || !icon.save(iconFolder + QStringLiteral("/user-program.png"))) {
        std::fprintf(stderr, "could not prepare the home folders in %s\n", qPrintable(scratch.path()));
        return 2;
    }
    const QString bare = QStringLiteral(BARE_WINDOW_PROGRAM);
    std::printf("start to the first window mapped and first painted, median of %d interleaved runs each\n", runs);
    bool met = true;
    int folderNumber = 0;
    for (const Home &home : {Home{"empty home", emptyHome}, Home{"home with a user icon folder", iconHome}}) {
        std::vector<Start> ours;
        std::vector<Start> peer;
        for (int run = 0; run < runs; ++run) {
            const QString folder = scratch.filePath(QStringLiteral("program-%1").arg(++folderNumber));
            if (!QDir().mkpath(folder)) {
                std::fprintf(stderr, "could not make %s\n", qPrintable(folder));
                return 2;
            }
            // Which goes first alternates, so neither always finds the caches the other warmed.
            if (run % 2 == 0) {
                ours.push_back(startProgram(watch, tamblin, home.path, folder));
                peer.push_back(startProgram(watch, bare, home.path, {}));
            } else {
                peer.push_back(startProgram(watch, bare, home.path, {}));
                ours.push_back(startProgram(watch, tamblin, home.path, folder));
            }
        }
        const auto pick = [](const std::vector<Start> &starts, double Start::*field) {
            std::vector<double> values;
            for (const Start &s : starts)
                values.push_back(s.*field);
            return values;
        };
        met = report(std::string("mapped, ") + home.name, pick(ours, &Start::mapped), pick(peer, &Start::mapped)) && met;
        met = report(std::string("painted, ") + home.name, pick(ours, &Start::painted), pick(peer, &Start::painted))
              && met;
        const double ourCpu = bench::median(pick(ours, &Start::cpu));
        const double peerCpu = bench::median(pick(peer, &Start::cpu));
        std::printf("%-44s Tamblin %-9s bare window %-9s ratio %s\n", (std::string("  processor time to paint, ") + home.name).c_str(),
                    qPrintable(seconds(ourCpu)), qPrintable(seconds(peerCpu)),
                    ourCpu < 0 || peerCpu <= 0 ? "-" : qPrintable(QString::number(ourCpu / peerCpu, 'f', 2)));
    }
    std::printf("goal <= 1.5x the bare window in both homes: %s\n", met ? "met" : "NOT met");
    return 0;
}
