// helper_test.cpp: the decoders' helper: what a decoder holds, the helper started again and ended, bad messages, and nothing that grows.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <algorithm>
#include <functional>
#include <sstream>
#include <glib.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/image.h>

#include "decoder/decoder_process.h"
#include "decoder/passing.h"
#include "picture_bytes.h"

namespace
{
const std::string SLOW_PICTURE = PUZZLE_FUZZ_DIR "/regressions/decode/pcx-hang.pcx";

// Handles the event loop's events until pred holds, or a minute has passed.
bool WaitFor(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!pred())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        usleep(1000);
    }
    return true;
}

std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// The descriptors open in pid, by number, with what each is.
std::vector<std::pair<int, std::string>> Descriptors(pid_t pid)
{
    std::vector<std::pair<int, std::string>> fds;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* list = opendir(dir.c_str()))
    {
        while (dirent* entry = readdir(list))
        {
            if (entry->d_name[0] == '.')
                continue;
            char target[512] = {};
            const ssize_t n = readlink((dir + "/" + entry->d_name).c_str(), target, sizeof target - 1);
            fds.emplace_back(std::atoi(entry->d_name), n > 0 ? target : "");
        }
        closedir(list);
    }
    std::sort(fds.begin(), fds.end());
    return fds;
}

std::vector<pid_t> ChildrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    std::istringstream text(
        ReadText("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    pid_t child;
    while (text >> child)
        children.push_back(child);
    return children;
}

long StatusKb(pid_t pid, const char* key)
{
    const std::string text = ReadText("/proc/" + std::to_string(pid) + "/status");
    const size_t at = text.find(std::string(key) + ":");
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + std::strlen(key) + 1);
}

bool Gone(pid_t pid)
{
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const size_t at = stat.rfind(')');
    return stat.empty() || (at != std::string::npos && at + 2 < stat.size() && stat[at + 2] == 'Z');
}

// A small picture file of the toolkit's, w x h.
std::string SmallPicture(const char* name, int w, int h)
{
    const std::string path = std::string("/tmp/puzzle-helper-") + std::to_string(getpid()) + name;
    wxImage(w, h).SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

bool DecodeFile(const std::string& path, DecodedPicture& out)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool bTaken = fd >= 0 && DecodeAndWait(fd, DecodeRequest(), DECODER_WAIT_MS, out);
    if (fd >= 0)
        close(fd);
    return bTaken;
}
}

// The decoder at work holds its picture, its answer and standard error, and no variable
// of the game's environment; the game's own descriptors never reach it.
TEST(DecoderHelper, DecoderHoldsOnlyWhatItWasHandedAndNoEnvironment)
{
    const int fd = open(SLOW_PICTURE.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A descriptor of the game's, left open across programs started.
    const int gameOwn = open("/dev/null", O_RDONLY);
    ASSERT_GE(gameOwn, 0);
    ASSERT_NE(getenv("PATH"), nullptr);
    bool bDone = false;
    {
        PictureDecode decode(fd, DecodeRequest(), DECODER_WAIT_MS,
                             [&](bool, DecodedPicture&) { bDone = true; });
        ASSERT_TRUE(WaitFor([&] {
            return bDone || (decode.Pid() > 0 &&
                             ReadText("/proc/" + std::to_string(decode.Pid()) + "/status")
                                     .find("Seccomp:\t2") != std::string::npos);
        }));
        ASSERT_FALSE(bDone) << "the slow picture was decoded before it could be looked at";
        const pid_t pid = decode.Pid();
        // The sanitizers' build watches its decoders' memory through a file of its own, and
        // tries whether memory can be read through a pipe it closes at once: a reading
        // taken while such a pipe is open is taken again.
        std::vector<std::pair<int, std::string>> fds;
        WaitFor([&] {
            fds = Descriptors(pid);
            fds.erase(std::remove_if(fds.begin(), fds.end(),
                                     [](const std::pair<int, std::string>& fd) {
                                         return fd.second.size() > 6 &&
                                                fd.second.compare(fd.second.size() - 6, 6,
                                                                  "/statm") == 0;
                                     }),
                      fds.end());
            // Standard error may itself be a pipe (the test's output, captured).
            return std::none_of(fds.begin(), fds.end(), [](const std::pair<int, std::string>& fd) {
                return fd.first > 2 && (fd.second.empty() || fd.second.rfind("pipe:", 0) == 0);
            });
        });
        std::string seen;
        for (const auto& held : fds)
            seen += std::to_string(held.first) + " " + held.second + "\n";
        ASSERT_EQ(fds.size(), 3u) << seen;
        EXPECT_EQ(fds[0].first, 2);
        EXPECT_EQ(fds[1].first, 3);
        EXPECT_NE(fds[1].second.find("puzzle-decoder-answer"), std::string::npos) << fds[1].second;
        EXPECT_EQ(fds[2].first, 4);
        EXPECT_NE(fds[2].second.find("pcx-hang.pcx"), std::string::npos) << fds[2].second;
        EXPECT_EQ(ReadText("/proc/" + std::to_string(pid) + "/comm"), "puzzle-decoder\n");
        // Not a variable, not even in the memory the process started with.
        const std::string environment = ReadText("/proc/" + std::to_string(pid) + "/environ");
        EXPECT_EQ(environment.find('='), std::string::npos);
        EXPECT_EQ(environment.find("PATH"), std::string::npos);
    }
    close(gameOwn);
    close(fd);
}

// A helper killed, with a picture on its way or not, is started again for the next one.
TEST(DecoderHelper, StartedAgainAfterItIsKilled)
{
    const std::string small = SmallPicture("small.png", 12, 8);
    DecodedPicture out;
    ASSERT_TRUE(DecodeFile(small, out));
    const pid_t first = DecoderHelperPid();
    ASSERT_GT(first, 0);
    kill(first, SIGKILL);
    ASSERT_TRUE(DecodeFile(small, out));
    const pid_t second = DecoderHelperPid();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(ReadText("/proc/" + std::to_string(second) + "/comm"), "puzzle-helper\n");

    // Killed while its decoder works: that picture is unreadable, the decoder ends with it.
    const int fd = open(SLOW_PICTURE.c_str(), O_RDONLY | O_CLOEXEC);
    bool bDone = false, bTaken = true;
    PictureDecode decode(fd, DecodeRequest(), DECODER_WAIT_MS, [&](bool bOk, DecodedPicture&) {
        bDone = true;
        bTaken = bOk;
    });
    close(fd);
    ASSERT_TRUE(WaitFor([&] { return bDone || decode.Pid() > 0; }));
    const pid_t decoder = decode.Pid();
    kill(second, SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return bDone; }));
    EXPECT_FALSE(bTaken);
    if (decoder > 0)
    {
        EXPECT_TRUE(WaitFor([&] { return Gone(decoder); }));
    }
    ASSERT_TRUE(DecodeFile(small, out));
    EXPECT_EQ(out.image.GetSize(), wxSize(12, 8));
    unlink(small.c_str());
}

// Whatever reaches the helper that is not an order ends the helper, and only it; an
// order is answered with its decoder's start (and pidfd) and end.
TEST(DecoderHelper, MessagesThatAreNoOrdersEndIt)
{
    const int picture = memfd_create("picture", MFD_CLOEXEC);
    const HelperOrder order = {HELPER_MAGIC, 7, 100, 100};
    struct Message
    {
        const char* label;
        size_t nBytes;
        uint32_t nMagic;
        int nFds;
        bool bOrder;
    };
    const Message messages[] = {
        {"AnOrder", sizeof order, HELPER_MAGIC, 2, true},
        {"OneByte", 1, HELPER_MAGIC, 2, false},
        {"Short", sizeof order - 1, HELPER_MAGIC, 2, false},
        {"Long", sizeof order + 4, HELPER_MAGIC, 2, false},
        {"OtherMagic", sizeof order, 0x12345678, 2, false},
        {"NoDescriptors", sizeof order, HELPER_MAGIC, 0, false},
        {"OneDescriptor", sizeof order, HELPER_MAGIC, 1, false},
        {"ThreeDescriptors", sizeof order, HELPER_MAGIC, 3, false},
    };
    for (const Message& m : messages)
    {
        SCOPED_TRACE(m.label);
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        const pid_t game = getpid();
        const pid_t helper = fork();
        if (helper == 0)
        {
            close(ends[0]);
            RunDecoderHelper(ends[1], game, ConfinedDecode);
        }
        close(ends[1]);
        unsigned char bytes[sizeof order + 4] = {};
        HelperOrder sent = order;
        sent.nMagic = m.nMagic;
        std::memcpy(bytes, &sent, sizeof sent);
        const int answer = memfd_create("answer", MFD_CLOEXEC);
        const int fds[3] = {picture, answer, picture};
        iovec part = {bytes, m.nBytes};
        msghdr message = {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
        if (m.nFds > 0)
        {
            message.msg_control = control;
            message.msg_controllen = CMSG_SPACE(m.nFds * sizeof(int));
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(m.nFds * sizeof(int));
            std::memcpy(CMSG_DATA(header), fds, m.nFds * sizeof(int));
        }
        ASSERT_EQ(sendmsg(ends[0], &message, MSG_NOSIGNAL), static_cast<ssize_t>(m.nBytes));
        close(answer);
        if (m.bOrder)
        {
            // Started, with its pidfd; then ended (an empty file is no picture: status 1).
            HelperNews news[2] = {};
            int pidfd = -1;
            for (HelperNews& one : news)
            {
                const Received got = ReceiveWithDescriptors(ends[0], &one, sizeof one, 1, 0);
                ASSERT_EQ(got.n, static_cast<ssize_t>(sizeof one));
                if (got.fds[0] >= 0)
                    pidfd = got.fds[0];
            }
            EXPECT_EQ(news[0].nKind, HELPER_STARTED);
            EXPECT_EQ(news[0].nSeq, 7u);
            EXPECT_GT(news[0].nPid, 0);
            EXPECT_GE(pidfd, 0);
            EXPECT_EQ(news[1].nKind, HELPER_ENDED);
            EXPECT_EQ(news[1].nPid, news[0].nPid);
            EXPECT_TRUE(WIFEXITED(news[1].nStatus) && WEXITSTATUS(news[1].nStatus) == 1);
            if (pidfd >= 0)
                close(pidfd);
            close(ends[0]);
        }
        int status = 0;
        ASSERT_EQ(waitpid(helper, &status, 0), helper);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), m.bOrder ? 0 : 3) << "status " << status;
        if (!m.bOrder)
            close(ends[0]);
    }
    close(picture);
}

// Hundreds of pictures, good, unreadable and too large: the game's descriptors, the
// helper's children and both processes' memory stay as they were.
TEST(DecoderHelper, NothingGrowsOverManyPictures)
{
    const std::string good = SmallPicture("good.png", 32, 24);
    const std::string junk = std::string("/tmp/puzzle-helper-") + std::to_string(getpid()) + "junk.png";
    const std::string large = std::string("/tmp/puzzle-helper-") + std::to_string(getpid()) + "large.png";
    {
        FILE* file = std::fopen(junk.c_str(), "wb");
        std::fputs("\x89PNG and nothing more", file);
        std::fclose(file);
        const Bytes header = PngHeader(20000, 20000);
        file = std::fopen(large.c_str(), "wb");
        std::fwrite(header.data(), 1, header.size(), file);
        std::fclose(file);
    }
    const std::string files[] = {good, junk, large};
    struct Counts
    {
        size_t nFds;
        long nGameKb, nHelperKb;
    };
    auto count = [](pid_t helper) {
        return Counts{Descriptors(getpid()).size(), StatusKb(getpid(), "VmRSS"),
                      StatusKb(helper, "VmRSS")};
    };
    Counts early = {};
    pid_t helper = -1;
    const int nPictures = 300;
    for (int i = 0; i < nPictures; ++i)
    {
        DecodedPicture out;
        const bool bTaken = DecodeFile(files[i % 3], out);
        ASSERT_EQ(bTaken, i % 3 == 0) << i;
        ASSERT_EQ(out.bTooLarge, i % 3 == 2) << i;
        if (i == 0)
            helper = DecoderHelperPid();
        ASSERT_EQ(DecoderHelperPid(), helper) << i;
        if (i == 29)
        {
            ASSERT_TRUE(WaitFor([&] { return ChildrenOf(helper).empty(); }));
            early = count(helper);
        }
    }
    ASSERT_TRUE(WaitFor([&] { return ChildrenOf(helper).empty(); }));
    const Counts late = count(helper);
    EXPECT_EQ(late.nFds, early.nFds);
    // Margins far below what a picture's leak would add over 270 (a kept answer file alone
    // was 0.7 MiB each), above what the allocators keep for reuse.
    EXPECT_LT(late.nGameKb - early.nGameKb, 16 * 1024);
    EXPECT_LT(late.nHelperKb - early.nHelperKb, 1024);
    for (const std::string& path : files)
        unlink(path.c_str());
}

// A helper that no longer answers (stopped here) costs the picture on its way, at the
// wait, and no more: it is ended, and the next picture has a new one.
TEST(DecoderHelper, HelperThatNoLongerAnswersIsReplacedAtTheWait)
{
    const std::string small = SmallPicture("stopped.png", 10, 6);
    DecodedPicture out;
    ASSERT_TRUE(DecodeFile(small, out));
    const pid_t stopped = DecoderHelperPid();
    ASSERT_GT(stopped, 0);
    kill(stopped, SIGSTOP);
    const int fd = open(small.c_str(), O_RDONLY | O_CLOEXEC);
    // A wait of the test's own, short: the game's is ten seconds.
    EXPECT_FALSE(DecodeAndWait(fd, DecodeRequest(), 1500, out));
    close(fd);
    EXPECT_NE(DecoderHelperPid(), stopped);
    EXPECT_TRUE(Gone(stopped));
    ASSERT_TRUE(DecodeFile(small, out));
    EXPECT_EQ(out.image.GetSize(), wxSize(10, 6));
    unlink(small.c_str());
}

namespace
{
// What a helper of the test's says to the first order it takes.
struct BadNews
{
    const char* label;
    size_t nBytes;   // of the news, sent as they are
    uint32_t nMagic;
    int32_t nKind;
    bool bRealPid;   // the pid of a child of its own (its pidfd goes with it), else -1
    int nFds;        // descriptors sent with it
    bool bStartedFirst; // a true start of that child said before
    bool bTaken;     // the picture comes through, ordered again of a new helper
};

void SendNews(int sock, const HelperNews& news, size_t nBytes, int fd, int nFds)
{
    unsigned char bytes[sizeof news + 8] = {};
    std::memcpy(bytes, &news, sizeof news);
    const int fds[2] = {fd, fd};
    SendWithDescriptors(sock, bytes, nBytes, fds, nFds, MSG_NOSIGNAL);
}

// The helper of the test's, in the process just forked: no allocation. Its one child
// holds alive, the write end of a pipe whose other end the test reads.
[[noreturn]] void BeBadHelper(int sock, int alive, const BadNews& bad)
{
    HelperOrder order = {};
    if (recv(sock, &order, sizeof order, 0) != static_cast<ssize_t>(sizeof order))
        _exit(1);
    const pid_t self = getpid();
    const pid_t child = fork();
    if (child == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != self)
            _exit(1);
        for (;;)
            pause();
    }
    close(alive);
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    const int32_t pid = bad.bRealPid ? child : -1;
    if (bad.bStartedFirst)
        SendNews(sock, {HELPER_MAGIC, order.nSeq, HELPER_STARTED, child, 0, 0},
                 sizeof(HelperNews), pidfd, 1);
    SendNews(sock, {bad.nMagic, order.nSeq, bad.nKind, pid, 0, 0}, bad.nBytes, pidfd, bad.nFds);
    for (;;)
        pause();
}
}

// Whatever the helper says that is none of its messages ends that helper (killed and
// reaped), never the game: a picture it had not begun is ordered of a new helper, one
// whose decoder had started is unreadable and that decoder killed; the next one decodes.
TEST(DecoderHelper, ItsBadNewsEndOnlyIt)
{
    const size_t whole = sizeof(HelperNews);
    const BadNews table[] = {
        {"OneByte", 1, HELPER_MAGIC, HELPER_STARTED, true, 1, false, true},
        {"Short", whole - 1, HELPER_MAGIC, HELPER_STARTED, true, 1, false, true},
        {"Long", whole + 4, HELPER_MAGIC, HELPER_STARTED, true, 1, false, true},
        {"OtherMagic", whole, 0x12345678, HELPER_STARTED, true, 1, false, true},
        {"OtherKind", whole, HELPER_MAGIC, 3, true, 1, false, true},
        {"StartedWithoutItsPidfd", whole, HELPER_MAGIC, HELPER_STARTED, true, 0, false, true},
        {"StartedWithTwoDescriptors", whole, HELPER_MAGIC, HELPER_STARTED, true, 2, false, true},
        {"EndedWithADescriptor", whole, HELPER_MAGIC, HELPER_ENDED, true, 1, true, false},
        {"ShortAfterItsStart", whole - 1, HELPER_MAGIC, HELPER_ENDED, true, 0, true, false},
        {"NoneStartedWithAPidfd", whole, HELPER_MAGIC, HELPER_STARTED, false, 1, false, true},
    };
    const std::string small = SmallPicture("badnews.png", 14, 9);
    const int fd = open(small.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const BadNews& bad : table)
    {
        SCOPED_TRACE(bad.label);
        int ends[2], alive[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        ASSERT_EQ(pipe2(alive, O_CLOEXEC | O_NONBLOCK), 0);
        const pid_t helper = fork();
        if (helper == 0)
        {
            close(ends[0]);
            BeBadHelper(ends[1], alive[1], bad);
        }
        close(ends[1]);
        close(alive[1]);
        UseDecoderHelper(helper, ends[0]);
        DecodedPicture out;
        EXPECT_EQ(DecodeAndWait(fd, DecodeRequest(), DECODER_WAIT_MS, out), bad.bTaken);
        EXPECT_NE(DecoderHelperPid(), helper);
        // Reaped, not a zombie; and its child, started or not, has ended.
        EXPECT_EQ(ReadText("/proc/" + std::to_string(helper) + "/stat"), "");
        char byte;
        EXPECT_TRUE(WaitFor([&] { return read(alive[0], &byte, 1) == 0; }));
        close(alive[0]);
        if (bad.bTaken)
        {
            EXPECT_EQ(out.image.GetSize(), wxSize(14, 9));
        }
        ASSERT_TRUE(DecodeFile(small, out));
        EXPECT_EQ(out.image.GetSize(), wxSize(14, 9));
    }
    close(fd);
    unlink(small.c_str());
}

// A helper that ends before any picture is noticed and reaped at once, not kept a
// zombie until a picture is ordered; that picture has a new one.
TEST(DecoderHelper, HelperEndedBeforeAnyPictureIsReapedAtOnce)
{
    ForkDecoderHelper(ConfinedDecode);
    const pid_t helper = DecoderHelperPid();
    ASSERT_GT(helper, 0);
    kill(helper, SIGKILL);
    EXPECT_TRUE(WaitFor([&] {
        return ReadText("/proc/" + std::to_string(helper) + "/stat").empty();
    }));
    EXPECT_EQ(DecoderHelperPid(), -1);
    const std::string small = SmallPicture("reaped.png", 6, 5);
    DecodedPicture out;
    ASSERT_TRUE(DecodeFile(small, out));
    EXPECT_EQ(out.image.GetSize(), wxSize(6, 5));
    unlink(small.c_str());
}
