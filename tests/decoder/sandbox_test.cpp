// sandbox_test.cpp: a decoder forked by the helper is stopped at the first thing a decode never does, and can still decode and report.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "decoder/decoder_process.h"
#include "decoder/sandbox.h"

namespace
{
struct SandboxCase
{
    const char* name;
    std::function<void(int file)> attempt; // given a file opened before the confinement
    bool bStopped;
};

void PrintTo(const SandboxCase& c, std::ostream* os) { *os << c.name; }

// The attempt the decoders of the next helper forked make.
const SandboxCase* g_pAttempt = nullptr;
// The helper of the decoder making it.
pid_t g_helper = -1;

// A decoder that starts as the game's do, then makes its attempt on its picture instead
// of decoding it, and exits 0.
int Attempt(int picture, int, const DecodeRequest&)
{
    g_helper = getppid();
    if (!StartConfinedDecoder())
        return 2;
    g_pAttempt->attempt(picture);
    return 0;
}

// The wait status of a decoder forked by a helper running body.
int StatusOfDecoder(DecoderBody body)
{
    ForkDecoderHelper(body);
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    DecodedPicture out;
    int status = -1;
    DecodeAndWait(file, DecodeRequest(), DECODER_WAIT_MS, out, nullptr, &status);
    close(file);
    // The game's own helper again, for what follows.
    EndDecoderHelper();
    return status;
}

// The wait status of a decoder forked by a helper, which makes the attempt.
int StatusOfConfined(const SandboxCase& c)
{
    g_pAttempt = &c;
    return StatusOfDecoder(Attempt);
}

char g_byte;

const SandboxCase CASES[] = {
    {"OpensAFile", [](int) { open("/etc/hostname", O_RDONLY); }, true},
    {"OpensAFileBesideAnother", [](int file) { openat(file, "x", O_RDONLY); }, true},
    {"MakesAFile", [](int) { creat("/tmp/puzzle-confined", 0600); }, true},
    {"MakesASocket", [](int) { socket(AF_INET, SOCK_STREAM, 0); }, true},
    {"MakesASocketPair", [](int) { int s[2]; socketpair(AF_UNIX, SOCK_STREAM, 0, s); }, true},
    {"StartsAProgram",
     [](int) {
         char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
         execv("/bin/true", argv);
     },
     true},
    {"Forks", [](int) { fork(); }, true},
    {"Traces", [](int) { ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); }, true},
    {"RaisesALimit",
     [](int) {
         const rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
         setrlimit(RLIMIT_DATA, &unlimited);
     },
     true},
    {"SignalsAnotherProcess", [](int) { kill(g_helper, SIGCONT); }, true},
    {"SignalsAnotherProcessesThread",
     [](int) { syscall(SYS_tgkill, g_helper, g_helper, SIGCONT); },
     true},
    {"SignalsItsOwnThread",
     [](int) {
         if (syscall(SYS_tgkill, getpid(), gettid(), 0) != 0)
             _exit(3);
     },
     false},
    {"ReadsAndWritesWhatItWasHanded",
     [](int file) {
         struct stat about;
         if (fstat(file, &about) != 0 || pread(file, &g_byte, 1, 0) != 1 ||
             write(2, "", 0) != 0)
             _exit(3);
         void* memory = malloc(64 << 20);
         free(memory);
     },
     false},
    {"RunsAThread", [](int) { std::thread([] {}).join(); }, false},
};

class SandboxTest : public ::testing::TestWithParam<SandboxCase>
{
};
}

TEST_P(SandboxTest, ConfinedProcessIsStoppedOnlyOutsideTheAllowList)
{
    const SandboxCase& c = GetParam();
    const int status = StatusOfConfined(c);
    if (c.bStopped)
    {
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGSYS);
    }
    else
    {
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Attempts, SandboxTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<SandboxCase>& info)
                         { return std::string(info.param.name); });

// Where this process may make a user namespace, a decoder its helper forks makes one of
// its own, though the helper is in a namespace it made for its decoders.
TEST(Sandbox, DecoderHasAUserNamespaceOfItsOwn)
{
    const pid_t probe = fork();
    if (probe == 0)
        _exit(unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int probed = -1;
    waitpid(probe, &probed, 0);
    if (!WIFEXITED(probed) || WEXITSTATUS(probed) != 0)
        GTEST_SKIP() << "this kernel makes no user namespace for this user";
    const int status = StatusOfDecoder([](int, int, const DecodeRequest&) {
        Confinement applied;
        return ConfineDecoder(&applied) && applied.bNamespaces ? 0 : 4;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// What this machine's kernel allows beyond the allow-list, for the record.
TEST(Sandbox, SaysWhatTheKernelAllowed)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t pid = fork();
    if (pid == 0)
    {
        Confinement applied;
        const bool bConfined = ConfineDecoder(&applied);
        char text[64];
        const int n = std::snprintf(text, sizeof text, "%d %d %d", bConfined ? 1 : 0,
                                    applied.bNamespaces ? 1 : 0, applied.nLandlockAbi);
        _exit(write(ends[1], text, n) == n ? 0 : 1);
    }
    close(ends[1]);
    char text[64] = {};
    const ssize_t n = read(ends[0], text, sizeof text - 1);
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    int bConfined = 0, bNamespaces = 0, nLandlock = 0;
    ASSERT_GT(n, 0);
    ASSERT_EQ(std::sscanf(text, "%d %d %d", &bConfined, &bNamespaces, &nLandlock), 3);
    EXPECT_EQ(bConfined, 1);
    RecordProperty("namespaces", bNamespaces);
    RecordProperty("landlock", nLandlock);
    std::printf("confined; namespaces %s; Landlock version %d\n", bNamespaces ? "yes" : "no",
                nLandlock);
}
