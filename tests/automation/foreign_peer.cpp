// A process of another user at the other end of an automation socket, for the tests of the
// private channel. Run as root; it drops to the given user id first.
//   foreign_peer UID listen PATH   binds PATH (mode 0777), prints "ready", takes one connection
//                                  and prints "received N": the bytes it got before the other
//                                  end closed or 3 s passed.
//   foreign_peer UID connect PATH  connects to PATH, sends its standard input and prints
//                                  "answered N": the bytes that came back before the close or
//                                  3 s passed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "foreign_peer: %s: %s\n", what, std::strerror(errno));
    return 2;
}

long drain(int fd)
{
    long total = 0;
    char buffer[4096];
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 3000) <= 0)
            return total;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return total;
        total += n;
    }
}

}

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const uid_t uid = uid_t(std::strtoul(argv[1], nullptr, 10));
    if (::setgid(gid_t(uid)) != 0 || ::setuid(uid) != 0)
        return fail("setuid");
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[3], sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return fail("socket");

    if (std::strcmp(argv[2], "listen") == 0) {
        ::unlink(argv[3]);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return fail("bind");
        if (::chmod(argv[3], 0777) != 0 || ::listen(fd, 8) != 0)
            return fail("listen");
        std::printf("ready\n");
        std::fflush(stdout);
        const int peer = ::accept(fd, nullptr, nullptr);
        if (peer < 0)
            return fail("accept");
        std::printf("received %ld\n", drain(peer));
        return 0;
    }

    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return fail("connect");
    // A refusing server closes at once; what could not be sent is of no interest.
    std::signal(SIGPIPE, SIG_IGN);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(0, buffer, sizeof buffer)) > 0) {
        if (::write(fd, buffer, size_t(n)) != n)
            break;
    }
    std::printf("answered %ld\n", drain(fd));
    return 0;
}
