// decoder_process.cpp: the game's side of the decoder helper: start it, order decodes, bound them, check their answers.
#include "decoder/decoder_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/decode_reply.h"
#include "decoder/passing.h"

extern char** environ;

int g_nDecoderWaitMs = DECODER_WAIT_MS;
int g_nDecodersStarted = 0;

namespace
{
// This program started again as the helper: the flag, then the game's process.
const char HELPER_FLAG[] = "--puzzle-decoder-helper";
const int HELPER_SOCKET_FD = 3;

struct Helper
{
    pid_t pid = -1;
    int sock = -1;     // the game's end, read without blocking
    unsigned watch = 0;
};
Helper g_helper;
// Set where main starts the helper, and so knows this program started as one.
bool g_bHelperMain = false;
uint32_t g_nLastSeq = 0;
// The decodes the helper has been told of and not yet finished, by order.
std::map<uint32_t, PictureDecode*> g_decodes;

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void SignalDecoder(int pidfd)
{
    // By system call: the C library of Debian 12 has no wrapper.
    if (pidfd >= 0)
        syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
}

int OnHelperNews(int fd, GIOCondition condition, void*);

// Listened to from the event loop at once, pictures or none: a helper that ends is
// reaped then, not left a zombie until the next picture.
void AdoptHelper(pid_t pid, int sock)
{
    g_helper.pid = pid;
    g_helper.sock = sock;
    g_helper.watch = g_unix_fd_add(g_helper.sock,
                                   static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                   OnHelperNews, nullptr);
}

// This program run again as the helper, with nothing of the game's but the socket and
// standard error; a helper forked from the game as it runs would keep every page the
// game has touched since, and whatever its threads held locked.
bool SpawnHelper()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // Above the helper's own socket, so that placing it there never lands it on itself.
    const int theirs = fcntl(ends[1], F_DUPFD_CLOEXEC, HELPER_SOCKET_FD + 1);
    close(ends[1]);
    std::string game = std::to_string(getpid());
    char name[] = "puzzle-helper";
    char flag[sizeof HELPER_FLAG];
    std::memcpy(flag, HELPER_FLAG, sizeof flag);
    char* argv[] = {name, flag, game.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawn_file_actions_adddup2(&actions, theirs, HELPER_SOCKET_FD);
    posix_spawn_file_actions_addclosefrom_np(&actions, HELPER_SOCKET_FD + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    sigaddset(&signals, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const bool bSpawned = theirs >= 0 && posix_spawn(&pid, "/proc/self/exe", &actions,
                                                     &attributes, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (theirs >= 0)
        close(theirs);
    if (!bSpawned)
    {
        close(ends[0]);
        return false;
    }
    AdoptHelper(pid, ends[0]);
    return true;
}

bool HaveHelper()
{
    return g_helper.pid > 0 || (g_bHelperMain && SpawnHelper());
}

bool SendOrder(uint32_t nSeq, const DecodeRequest& request, int picture, int answer)
{
    HelperOrder order = {HELPER_MAGIC, nSeq, request.nMaxW, request.nMaxH};
    const int fds[2] = {picture, answer};
    return SendWithDescriptors(g_helper.sock, &order, sizeof order, fds, 2,
                               MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(sizeof order);
}

// One message from the helper; false for one that is not a message of the helper's.
bool ReadNews(HelperNews& news, int& fd, bool& bNone)
{
    news = HelperNews();
    bNone = false;
    Received got = ReceiveWithDescriptors(g_helper.sock, &news, sizeof news, 1, MSG_DONTWAIT);
    fd = got.fds[0];
    if (got.n < 0 && (got.nError == EAGAIN || got.nError == EWOULDBLOCK))
    {
        bNone = true;
        return true;
    }
    const bool bNews = got.n == static_cast<ssize_t>(sizeof news) &&
                       !(got.nFlags & (MSG_TRUNC | MSG_CTRUNC)) && news.nMagic == HELPER_MAGIC &&
                       ((news.nKind == HELPER_STARTED && got.nFds == (news.nPid > 0 ? 1 : 0)) ||
                        (news.nKind == HELPER_ENDED && got.nFds == 0 && news.nPid > 0));
    if (!bNews)
        CloseIfOpen(fd);
    return bNews;
}
}

// Hands the helper's news to the decodes they are about.
struct HelperNewsReader
{
    // False when the helper has gone or said something it should not.
    static bool ReadAll()
    {
        for (;;)
        {
            HelperNews news;
            int fd = -1;
            bool bNone = false;
            if (!ReadNews(news, fd, bNone))
                return false;
            if (bNone)
                return true;
            const auto found = g_decodes.find(news.nSeq);
            PictureDecode* decode = found == g_decodes.end() ? nullptr : found->second;
            if (news.nKind == HELPER_STARTED)
            {
                if (decode && decode->m_pid < 0)
                    decode->Started(news.nPid, fd);
                else
                {
                    // A picture dropped before its decoder started.
                    SignalDecoder(fd);
                    CloseIfOpen(fd);
                }
            }
            else if (decode && decode->m_pid == news.nPid)
                decode->Ended(news.nStatus, news.nPeakKb);
            // A decode finished above may have ended the helper.
            if (g_helper.sock < 0)
                return true;
        }
    }

    // Every decode on its way to the helper that has ended: unreadable.
    static void LoseAll()
    {
        std::vector<uint32_t> lost;
        for (const auto& entry : g_decodes)
            lost.push_back(entry.first);
        for (uint32_t nSeq : lost)
        {
            const auto found = g_decodes.find(nSeq);
            if (found == g_decodes.end())
                continue;
            PictureDecode* decode = found->second;
            // A picture the helper had not begun: ordered again, of a new one.
            if (decode->m_pid < 0 && !decode->m_bOrderedAgain && !decode->m_bKilled)
            {
                decode->m_bOrderedAgain = true;
                if (decode->Order())
                    continue;
            }
            SignalDecoder(decode->m_pidfd);
            decode->Finish(false);
        }
    }
};

namespace
{
int OnHelperNews(int, GIOCondition condition, void*)
{
    const bool bHeard = HelperNewsReader::ReadAll();
    if (g_helper.sock >= 0 && (!bHeard || (condition & (G_IO_HUP | G_IO_ERR))))
        EndDecoderHelper();
    // Removed already where the helper has ended.
    return G_SOURCE_CONTINUE;
}
}

void EndDecoderHelper()
{
    if (g_helper.watch)
        g_source_remove(g_helper.watch);
    CloseIfOpen(g_helper.sock);
    const pid_t pid = g_helper.pid;
    g_helper = Helper();
    if (pid > 0)
    {
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    HelperNewsReader::LoseAll();
}

void UseDecoderHelper(pid_t pid, int sock)
{
    if (g_helper.pid > 0)
        EndDecoderHelper();
    AdoptHelper(pid, sock);
}

void ForkDecoderHelper(DecoderBody body)
{
    if (g_helper.pid > 0)
        EndDecoderHelper();
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const pid_t game = getpid();
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(ends[0]);
        RunDecoderHelper(ends[1], game, body);
    }
    close(ends[1]);
    if (pid > 0)
        AdoptHelper(pid, ends[0]);
    else
        close(ends[0]);
}

void StartDecoderHelper(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], HELPER_FLAG) == 0)
    {
        char* end = nullptr;
        const long game = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || game < 1)
            _exit(2);
        RunDecoderHelper(HELPER_SOCKET_FD, static_cast<pid_t>(game), ConfinedDecode);
    }
    g_bHelperMain = true;
    ForkDecoderHelper(ConfinedDecode);
}

pid_t DecoderHelperPid()
{
    return g_helper.pid;
}

int OpenPictureBytesFile()
{
    return memfd_create("puzzle-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
}

bool SealPictureBytesFile(int fd)
{
    // The decoder reads it as it is, and can change nothing in it.
    return fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) == 0;
}

int PictureBytesFile(const void* data, size_t n)
{
    int fd = OpenPictureBytesFile();
    const char* p = static_cast<const char*>(data);
    for (size_t done = 0; fd >= 0 && done < n;)
    {
        const ssize_t wrote = write(fd, p + done, n - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            CloseIfOpen(fd);
        else
            done += static_cast<size_t>(wrote);
    }
    if (fd >= 0 && !SealPictureBytesFile(fd))
        CloseIfOpen(fd);
    return fd;
}

PictureDecode::PictureDecode(int fd, const DecodeRequest& request, int nWaitMs, DecodeDone done)
    : m_done(std::move(done))
{
    // The answer goes to a file in memory, read once the decoder has ended: a pipe
    // would pass a big picture in many turns between the two processes.
    m_answer = memfd_create("puzzle-decoder-answer", MFD_CLOEXEC);
    m_picture = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    m_request = request;
    if (!Order())
    {
        m_endWatch = g_idle_add(&PictureDecode::OnNotStarted, this);
        return;
    }
    m_waitWatch = g_timeout_add(static_cast<unsigned>(std::max(0, nWaitMs)),
                                &PictureDecode::OnWaitOver, this);
}

bool PictureDecode::Order()
{
    g_decodes.erase(m_nSeq);
    if (m_answer < 0 || m_picture < 0)
        return false;
    m_nSeq = ++g_nLastSeq;
    bool bSent = HaveHelper() && SendOrder(m_nSeq, m_request, m_picture, m_answer);
    if (!bSent && g_bHelperMain)
    {
        // A helper that has ended, or no longer takes orders: a new one, once.
        EndDecoderHelper();
        bSent = HaveHelper() && SendOrder(m_nSeq, m_request, m_picture, m_answer);
    }
    if (bSent)
        g_decodes[m_nSeq] = this;
    return bSent;
}

PictureDecode::~PictureDecode()
{
    StopWatching();
    g_decodes.erase(m_nSeq);
    if (!m_bExited)
        SignalDecoder(m_pidfd);
    CloseIfOpen(m_pidfd);
    CloseIfOpen(m_answer);
    CloseIfOpen(m_picture);
}

void PictureDecode::StopWatching()
{
    if (m_endWatch)
        g_source_remove(m_endWatch);
    if (m_waitWatch)
        g_source_remove(m_waitWatch);
    m_endWatch = m_waitWatch = 0;
}

void PictureDecode::Started(pid_t pid, int pidfd)
{
    if (pid <= 0 || pidfd < 0)
    {
        close(pidfd);
        Finish(false);
        return;
    }
    m_pid = pid;
    m_pidfd = pidfd;
    CloseIfOpen(m_picture);
    ++g_nDecodersStarted;
    m_endWatch = g_unix_fd_add(
        m_pidfd, G_IO_IN,
        [](int fd, GIOCondition condition, void* self) -> gboolean {
            return PictureDecode::OnEnded(fd, condition, self);
        },
        this);
}

void PictureDecode::Ended(int status, long nPeakKb)
{
    m_bHasStatus = true;
    m_status = status;
    m_nPeakKb = nPeakKb;
    if (m_bExited)
        Finish(!m_bKilled);
}

int PictureDecode::OnEnded(int, unsigned, void* self)
{
    PictureDecode* decode = static_cast<PictureDecode*>(self);
    decode->m_endWatch = 0;
    decode->m_bExited = true;
    // Its answer is read once the kernel says it has ended and the helper has said how.
    if (decode->m_bKilled || decode->m_bHasStatus)
        decode->Finish(!decode->m_bKilled);
    return G_SOURCE_REMOVE;
}

int PictureDecode::OnWaitOver(void* self)
{
    PictureDecode* decode = static_cast<PictureDecode*>(self);
    decode->m_waitWatch = 0;
    decode->m_bKilled = true;
    if (decode->m_pidfd >= 0 && !decode->m_bExited)
    {
        // Finished once it has gone.
        SignalDecoder(decode->m_pidfd);
        return G_SOURCE_REMOVE;
    }
    // The helper has not started the decoder, or not said how it ended, in all this
    // time: it no longer serves.
    EndDecoderHelper();
    return G_SOURCE_REMOVE;
}

int PictureDecode::OnNotStarted(void* self)
{
    PictureDecode* decode = static_cast<PictureDecode*>(self);
    decode->m_endWatch = 0;
    decode->Finish(false);
    return G_SOURCE_REMOVE;
}

void PictureDecode::Finish(bool bEnded)
{
    StopWatching();
    g_decodes.erase(m_nSeq);
    const bool bSucceeded = m_bHasStatus && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0;
    const bool bRefusedTooLarge = m_bHasStatus && WIFEXITED(m_status) &&
                                  WEXITSTATUS(m_status) == DECODER_TOO_LARGE_STATUS;
    if (!m_bExited)
        SignalDecoder(m_pidfd);
    m_pid = -1;
    CloseIfOpen(m_pidfd);
    DecodedPicture picture;
    // The answer counts only as the kind its exit status announced.
    const bool bAnswered = bEnded && (bSucceeded || bRefusedTooLarge) &&
                           ReadDecoderAnswer(m_answer, picture) &&
                           picture.bTooLarge == bRefusedTooLarge;
    if (!bAnswered)
        picture = DecodedPicture();
    const bool bTaken = bAnswered && !picture.bTooLarge;
    CloseIfOpen(m_answer);
    CloseIfOpen(m_picture);
    // Told last: what it does may end this object.
    DecodeDone done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(bTaken, picture);
}

bool DecodeAndWait(int fd, const DecodeRequest& request, int nWaitMs, DecodedPicture& out,
                   long* pPeakKb, int* pStatus)
{
    bool bDone = false, bTaken = false;
    PictureDecode decode(fd, request, nWaitMs, [&](bool bOk, DecodedPicture& picture) {
        bDone = true;
        bTaken = bOk;
        if (bOk || picture.bTooLarge)
            out = picture;
    });
    while (!bDone)
        g_main_context_iteration(nullptr, TRUE);
    if (pPeakKb)
        *pPeakKb = decode.PeakKb();
    if (pStatus)
        *pStatus = decode.WaitStatus();
    return bTaken;
}
