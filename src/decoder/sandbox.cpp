// sandbox.cpp: no new privileges, a namespace and Landlock where allowed, and a system call allow-list.
#include "decoder/sandbox.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <seccomp.h>
#include <sys/mman.h>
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

// The allow-list as the kernel takes it, made once (libseccomp takes a millisecond and
// more to make it) by the helper for every decoder it forks.
const size_t MAX_ALLOW_LIST = 512;
sock_filter g_allowList[MAX_ALLOW_LIST];
unsigned short g_nAllowList = 0;
bool g_bPrepared = false;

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
    return
        // The status of an open descriptor, as the C library asks for it; no path.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
                         SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) == 0 &&
        // A thread of its own (the sanitizers' memory watch); no new process. The
        // newer clone's flags cannot be read by a filter: the C library falls back.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                         SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) == 0 &&
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
        // abort() signals its own thread; OnlyItself narrows this to its own process.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 0) == 0 &&
        // Whether standard error is a terminal, as a report asks before it is written.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(ioctl), 1,
                         SCMP_A1(SCMP_CMP_EQ, TCGETS)) == 0 &&
        // Limits may be read, not changed.
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, SCMP_A0(SCMP_CMP_EQ, 0),
                         SCMP_A2(SCMP_CMP_EQ, 0)) == 0;
}

// The allow-list made into the kernel's program, kept in g_allowList.
bool MakeAllowList()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return false;
    const int out = memfd_create("puzzle-allow-list", MFD_CLOEXEC);
    bool bMade = out >= 0 && AddRules(filter) && seccomp_export_bpf(filter, out) == 0;
    seccomp_release(filter);
    if (bMade)
    {
        const ssize_t n = pread(out, g_allowList, sizeof g_allowList, 0);
        bMade = n > 0 && n < static_cast<ssize_t>(sizeof g_allowList) &&
                n % static_cast<ssize_t>(sizeof(sock_filter)) == 0;
        g_nAllowList = bMade ? static_cast<unsigned short>(n / sizeof(sock_filter)) : 0;
    }
    if (out >= 0)
        close(out);
    return bMade;
}

// tgkill to this process alone. A filter of its own, since the allow-list is made before
// the decoder's pid is known; the kernel takes the strictest answer of the two, and the
// allow-list kills every call of another architecture.
bool OnlyItself(sock_filter (&program)[6])
{
    const pid_t self = getpid();
    // The pid's 32 bits, in the argument's 64.
    const uint32_t firstArg = offsetof(seccomp_data, args[0]) +
                              (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
    const sock_filter made[6] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_tgkill, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, firstArg),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(self), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    std::memcpy(program, made, sizeof made);
    return self > 0;
}

bool LoadFilter(sock_filter* program, unsigned short nLength)
{
    sock_fprog loaded = {nLength, program};
    // Every thread of the process, should there be any, under the same filter.
    return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &loaded) == 0;
}

bool ApplyAllowList()
{
    sock_filter itself[6];
    // The allow-list last: it does not allow loading a filter.
    return g_nAllowList > 0 && OnlyItself(itself) && LoadFilter(itself, 6) &&
           LoadFilter(g_allowList, g_nAllowList);
}
}

void PrepareConfinement()
{
    g_bPrepared = true;
    // What the C library reads from files on first use, read while it can: the time
    // zone (a log message's time) and its messages in the user's language.
    tzset();
    [[maybe_unused]] const char* message = std::strerror(EINVAL);
    MakeAllowList();
}

namespace
{
bool WriteProcFile(const char* path, const char* text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = static_cast<ssize_t>(std::strlen(text));
    const bool bWritten = write(fd, text, n) == n;
    close(fd);
    return bWritten;
}
}

bool EnterDecodersNetwork()
{
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    g_bNetworkOfItsOwn = unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
    if (!g_bNetworkOfItsOwn)
        return false;
    // Its own ids mapped as they are: a user whose id has no mapping here could make no
    // user namespace, and each decoder makes one of its own.
    char map[64];
    std::snprintf(map, sizeof map, "%u %u 1\n", static_cast<unsigned>(uid),
                  static_cast<unsigned>(uid));
    WriteProcFile("/proc/self/uid_map", map);
    WriteProcFile("/proc/self/setgroups", "deny");
    std::snprintf(map, sizeof map, "%u %u 1\n", static_cast<unsigned>(gid),
                  static_cast<unsigned>(gid));
    WriteProcFile("/proc/self/gid_map", map);
    return true;
}

bool ConfineDecoder(Confinement* applied)
{
    if (!g_bPrepared)
        PrepareConfinement();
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
