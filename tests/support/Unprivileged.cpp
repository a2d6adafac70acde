#include "support/Unprivileged.h"

#include <QDeadlineTimer>
#include <QThread>

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
constexpr int kCannotDrop = 3;
}

bool runUnprivileged(const std::function<bool()> &body, QString *error, int timeoutMs)
{
    const pid_t child = fork();
    if (child < 0) {
        *error = QStringLiteral("fork failed");
        return false;
    }
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(kCannotDrop);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0) {
            *error = QStringLiteral("waiting for the unprivileged child failed");
            return false;
        }
        if (deadline.hasExpired()) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            *error = QStringLiteral("the unprivileged child did not end within %1 ms").arg(timeoutMs);
            return false;
        }
        QThread::msleep(5);
    }
    if (!WIFEXITED(status)) {
        *error = QStringLiteral("the unprivileged child ended abnormally");
        return false;
    }
    if (WEXITSTATUS(status) == kCannotDrop) {
        *error = QStringLiteral("the child could not become the user nobody");
        return false;
    }
    if (WEXITSTATUS(status) != 0) {
        *error = QStringLiteral("the check failed in the unprivileged child (see its messages above)");
        return false;
    }
    return true;
}
