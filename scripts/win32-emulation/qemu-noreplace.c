/* Our LD_PRELOAD shim for Debian's 32-bit wine run by qemu-user 7.2 (Debian 12) in the Debian root
 * of scripts/test-windows32.sh; built there with gcc -m32. It closes three gaps of qemu 7.2:
 * 1. MAP_FIXED_NOREPLACE is taken as a plain hint: a taken range gives some other address.
 *    Wine's 32-bit virtual memory code then steps through the address space 64 KiB at a time,
 *    each step an mmap+munmap inside qemu: about a minute of CPU for every process start. Here
 *    the flag is honoured: the range is checked against the guest's mappings (/proc/self/maps,
 *    which qemu answers with the guest's view) and, when free, mapped with MAP_FIXED.
 * 2. The signal frame's trap number is -1 (qemu clears its exception index before it builds the
 *    frame); wine decides by it, so every page fault is "Got unexpected trap -1". Wine's fault
 *    handlers are wrapped and the number is put back from the signal and its code.
 * 3. The GDT's thread-local entries are one table for all threads: the last set_thread_area wins
 *    for every thread that reloads the selector, and wine keeps each thread's TEB behind %fs in
 *    such an entry. Wine is refused the new GDT entry (entry_number -1 through libc's syscall(),
 *    which glibc's own thread setup does not use) and falls back to an LDT selector per thread. */
#define _GNU_SOURCE
#include <asm/ldt.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

static int range_taken(uint64_t start, uint64_t end)
{
    char buf[8192];
    int fd = syscall(SYS_open, "/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    uint64_t a = 0, b = 0;
    int field = 0, taken = 0, sol = 1;
    long n;
    while (!taken && (n = syscall(SYS_read, fd, buf, sizeof buf)) > 0) {
        for (long i = 0; i < n; ++i) {
            char c = buf[i];
            if (c == '\n') {
                if (field >= 1 && a < end && b > start)
                    taken = 1;
                a = b = 0; field = 0; sol = 1;
                continue;
            }
            if (field > 1)
                continue;
            if (sol) { field = 0; sol = 0; }
            if (c == '-' && field == 0) { field = 1; continue; }
            if (c == ' ') { field = 2; continue; }
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (d < 0) { field = 2; continue; }
            if (field == 0) a = a * 16 + d; else b = b * 16 + d;
        }
    }
    syscall(SYS_close, fd);
    return taken;
}

static void *do_mmap(void *addr, size_t len, int prot, int flags, int fd, off64_t off, int is64)
{
    static void *(*real32)(void *, size_t, int, int, int, off_t);
    static void *(*real64)(void *, size_t, int, int, int, off64_t);
    if (!real32) real32 = dlsym(RTLD_NEXT, "mmap");
    if (!real64) real64 = dlsym(RTLD_NEXT, "mmap64");
    if ((flags & MAP_FIXED_NOREPLACE) && !(flags & MAP_FIXED)) {
        uint64_t s = (uintptr_t)addr, e = s + ((len + 4095) & ~(size_t)4095);
        int t = range_taken(s, e);
        if (t == 1) { errno = EEXIST; return MAP_FAILED; }
        if (t == 0) flags = (flags & ~MAP_FIXED_NOREPLACE) | MAP_FIXED;
    }
    return is64 ? real64(addr, len, prot, flags, fd, off) : real32(addr, len, prot, flags, fd, (off_t)off);
}
void *mmap(void *addr, size_t len, int prot, int flags, int fd, off_t off)
{ return do_mmap(addr, len, prot, flags, fd, off, 0); }
void *mmap64(void *addr, size_t len, int prot, int flags, int fd, off64_t off)
{ return do_mmap(addr, len, prot, flags, fd, off, 1); }

static void (*fault_handlers[65])(int, siginfo_t *, void *);
static void fault_wrapper(int sig, siginfo_t *info, void *ctx)
{
    ucontext_t *uc = ctx;
    greg_t *trapno = &uc->uc_mcontext.gregs[REG_TRAPNO];
    if (*trapno == -1) {
        switch (sig) {
        case SIGSEGV: *trapno = (info->si_code == SEGV_MAPERR || info->si_code == SEGV_ACCERR) ? 14 : 13; break;
        case SIGBUS: *trapno = 17; break;
        case SIGILL: *trapno = 6; break;
        case SIGFPE: *trapno = info->si_code == FPE_INTDIV ? 0 : info->si_code == FPE_INTOVF ? 4 : 16; break;
        case SIGTRAP: *trapno = info->si_code == TRAP_TRACE ? 1 : 3; break;
        }
    }
    fault_handlers[sig](sig, info, ctx);
}
int sigaction(int sig, const struct sigaction *act, struct sigaction *old)
{
    static int (*real)(int, const struct sigaction *, struct sigaction *);
    if (!real) real = dlsym(RTLD_NEXT, "sigaction");
    if (!(sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGTRAP))
        return real(sig, act, old);
    void (*before)(int, siginfo_t *, void *) = fault_handlers[sig];
    struct sigaction mine;
    const struct sigaction *use = act;
    if (act && (act->sa_flags & SA_SIGINFO) && act->sa_sigaction) {
        mine = *act;
        mine.sa_sigaction = fault_wrapper;
        use = &mine;
    }
    int r = real(sig, use, old);
    if (r == 0) {
        if (old && old->sa_sigaction == fault_wrapper && (old->sa_flags & SA_SIGINFO))
            old->sa_sigaction = before;
        if (act)
            fault_handlers[sig] = (use == &mine) ? act->sa_sigaction : NULL;
    }
    return r;
}

long syscall(long number, ...)
{
    static long (*real)(long, ...);
    if (!real) real = dlsym(RTLD_NEXT, "syscall");
    va_list ap;
    va_start(ap, number);
    long a[6];
    for (int i = 0; i < 6; ++i) a[i] = va_arg(ap, long);
    va_end(ap);
    if (number == SYS_set_thread_area && a[0] && ((struct user_desc *)a[0])->entry_number == (unsigned)-1) {
        errno = ENOSYS;
        return -1;
    }
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
