// sandbox.cpp: no new privileges, a namespace and Landlock where allowed, and a system call allow-list.
#include "decoder/sandbox.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define PUZZLE_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define PUZZLE_SANITIZER 1
#endif
#endif
#ifdef PUZZLE_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace
{
// Set in a process that has made a network namespace for the decoders it forks.
bool g_bNetworkOfItsOwn = false;

// Landlock as the kernel defines it; the system's headers may be older than the kernel.
struct LandlockRuleset
{
    uint64_t handledFs;
    uint64_t handledNet;
    uint64_t scoped;
};
const unsigned LANDLOCK_VERSION_QUERY = 1u << 0;

// Every file system right of each Landlock version: with none granted back, no path
// can be opened, made or changed. Descriptors already open are not touched.
uint64_t LandlockFsRights(int abi)
{
    uint64_t rights = (1ull << 13) - 1; // execute .. make symlink
    if (abi >= 2)
        rights |= 1ull << 13; // refer
    if (abi >= 3)
        rights |= 1ull << 14; // truncate
    if (abi >= 5)
        rights |= 1ull << 15; // ioctl on devices
    return rights;
}

int ApplyLandlock()
{
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_VERSION_QUERY);
    if (abi < 1)
        return 0;
    LandlockRuleset ruleset = {LandlockFsRights(static_cast<int>(abi)), 0, 0};
    size_t nSize = sizeof ruleset.handledFs;
    if (abi >= 4)
    {
        ruleset.handledNet = 3; // bind and connect over TCP
        nSize += sizeof ruleset.handledNet;
    }
    if (abi >= 6)
    {
        ruleset.scoped = 3; // abstract Unix sockets and signals outside the process
        nSize += sizeof ruleset.scoped;
    }
    const int fd = static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, nSize, 0));
    if (fd < 0)
        return 0;
    const bool bApplied = syscall(SYS_landlock_restrict_self, fd, 0) == 0;
    close(fd);
    return bApplied ? static_cast<int>(abi) : 0;
}

bool Allow(scmp_filter_ctx filter, const char* name)
{
    const int nr = seccomp_syscall_resolve_name(name);
    // A call this machine does not have needs no rule.
    return nr == __NR_SCMP_ERROR || seccomp_rule_add(filter, SCMP_ACT_ALLOW, nr, 0) == 0;
}

// What a decode does with the descriptors it was handed and its own memory, and
// what the C library and the sanitizers do at a fault: write a report and end.
const char* const ALLOWED[] = {
    // memory
    "brk", "mmap", "munmap", "mremap", "mprotect", "madvise",
    // descriptors already open: the picture, the answer and standard error
    "read", "readv", "pread64", "preadv", "write", "writev", "pwrite64", "lseek", "fstat",
    "fstatfs", "ftruncate", "fcntl", "close",
    // threads, time, signals and the end
    "futex", "sched_yield", "sched_getaffinity", "set_robust_list", "rseq", "sigaltstack",
    "getpid", "gettid", "getrandom", "sysinfo", "clock_gettime", "clock_getres",
    "gettimeofday", "nanosleep", "clock_nanosleep", "rt_sigaction", "rt_sigprocmask",
    "rt_sigreturn", "exit", "exit_group", "getrlimit",
};

#ifdef PUZZLE_SANITIZER
// The sanitizers try whether memory can be read by writing it to a pipe of their own.
const char* const ALLOWED_TO_SANITIZERS[] = {"pipe", "pipe2"};
#endif

bool AddRules(scmp_filter_ctx filter)
{
    for (const char* name : ALLOWED)
        if (!Allow(filter, name))
            return false;
#ifdef PUZZLE_SANITIZER
    for (const char* name : ALLOWED_TO_SANITIZERS)
        if (!Allow(filter, name))
            return false;
#endif
    const int self = getpid();
    return
        // The status of an open descriptor, as the C library asks for it; no path.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
                         SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) == 0 &&
        // A thread of its own (the sanitizers' memory watch); no new process. The
        // newer clone's flags cannot be read by a filter: the C library falls back.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                         SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) == 0 &&
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
        // abort() signals its own thread; no other process.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                         SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(self))) == 0 &&
        // Whether standard error is a terminal, as a report asks before it is written.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 1,
                         SCMP_A1(SCMP_CMP_EQ, TCGETS)) == 0 &&
        // Limits may be read, not changed.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, SCMP_A0(SCMP_CMP_EQ, 0),
                         SCMP_A2(SCMP_CMP_EQ, 0)) == 0;
}

bool ApplyAllowList()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return false;
    // Every thread of the process, should there be any, under the same list.
    const bool bLoaded = seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0 &&
                         AddRules(filter) && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return bLoaded;
}
}

bool EnterDecodersNetwork()
{
    g_bNetworkOfItsOwn = unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
    return g_bNetworkOfItsOwn;
}

bool ConfineDecoder(Confinement* applied)
{
    // What the C library reads from files on first use, read while it can: the time
    // zone (a log message's time) and its messages in the user's language.
    tzset();
    [[maybe_unused]] const char* message = std::strerror(EINVAL);
    Confinement done;
    // A user namespace of its own (no rights over anything outside it) and a network
    // namespace with no interface but its own loopback: the one its parent made for the
    // decoders where it did, which spares each decoder the milliseconds of making one.
    done.bNamespaces =
        unshare(CLONE_NEWUSER | (g_bNetworkOfItsOwn ? 0 : CLONE_NEWNET)) == 0;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    done.nLandlockAbi = ApplyLandlock();
#ifdef PUZZLE_SANITIZER
    // The sanitizers read what they need for a report while they still can.
    __sanitizer_sandbox_on_notify(nullptr);
#endif
    if (!ApplyAllowList())
        return false;
    if (applied)
        *applied = done;
    return true;
}
