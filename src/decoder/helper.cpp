// helper.cpp: the decoder helper's loop: an order in, a confined decoder forked for it, its start and end told back.
#include "decoder/helper.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "decoder/passing.h"
#include "decoder/sandbox.h"

extern char** environ;

namespace
{
// More decoders at once than the game ever has (it drops a picture for the next).
const int MAX_RUNNING = 16;
const int HELPER_SOCKET_FD = 3;

struct Running
{
    pid_t pid = 0;
    uint32_t nSeq = 0;
};
Running g_running[MAX_RUNNING];

// No environment, not even in memory: the strings the game started with are wiped,
// so that no decoder forked from here holds the game's variables (a display, an
// agent's socket, a secret). Nothing that decodes reads any. No allocation: this
// process may be a fork of one with threads.
void ForgetEnvironment()
{
    static char* none[] = {nullptr};
    for (char** variable = environ; variable && *variable; ++variable)
        std::memset(*variable, 0, std::strlen(*variable));
    environ = none;
}

// Keeps the socket, on HELPER_SOCKET_FD, and standard error; closes everything else.
int KeepOnlySocket(int sock)
{
    if (sock != HELPER_SOCKET_FD)
    {
        const int above = fcntl(sock, F_DUPFD_CLOEXEC, HELPER_SOCKET_FD + 1);
        if (above < 0 || dup3(above, HELPER_SOCKET_FD, O_CLOEXEC) != HELPER_SOCKET_FD)
            _exit(1);
    }
    close_range(HELPER_SOCKET_FD + 1, ~0U, 0);
    close(0);
    close(1);
    return HELPER_SOCKET_FD;
}

void Tell(int sock, const HelperNews& news, int fd)
{
    // The game has gone: so does the helper.
    if (SendWithDescriptors(sock, &news, sizeof news, &fd, fd >= 0 ? 1 : 0, MSG_NOSIGNAL) < 0)
        _exit(0);
}

// The decoder, in the process just forked: alone with what it was handed.
[[noreturn]] void BeDecoder(pid_t helper, int picture, int answer, const HelperOrder& order,
                            DecoderBody body)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A helper that ended before the line above took effect.
    if (getppid() != helper)
        _exit(5);
    prctl(PR_SET_NAME, DECODER_PROCESS_NAME);
    const int answerAbove = fcntl(answer, F_DUPFD_CLOEXEC, 10);
    const int pictureAbove = fcntl(picture, F_DUPFD_CLOEXEC, 10);
    if (answerAbove < 0 || pictureAbove < 0 ||
        dup2(answerAbove, DECODER_ANSWER_FD) != DECODER_ANSWER_FD ||
        dup2(pictureAbove, DECODER_PICTURE_FD) != DECODER_PICTURE_FD)
        _exit(1);
    close_range(DECODER_PICTURE_FD + 1, ~0U, 0);
    close(0);
    close(1);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    DecodeRequest request;
    request.nMaxW = order.nMaxW;
    request.nMaxH = order.nMaxH;
    _exit(body(DECODER_PICTURE_FD, DECODER_ANSWER_FD, request));
}

// Takes one order and forks its decoder. False for anything but an order.
bool TakeOrder(int sock, DecoderBody body)
{
    HelperOrder order = {};
    Received got = ReceiveWithDescriptors(sock, &order, sizeof order, 2, 0);
    // The game has closed its end: it has ended, or ended this helper.
    if (got.n == 0 && !(got.nFlags & MSG_CTRUNC) && !got.bControl)
        _exit(0);
    const bool bOrder = got.n == static_cast<ssize_t>(sizeof order) &&
                        !(got.nFlags & (MSG_TRUNC | MSG_CTRUNC)) &&
                        order.nMagic == HELPER_MAGIC && got.nFds == 2 && order.nMaxW >= 1 &&
                        order.nMaxW <= 100000 && order.nMaxH >= 1 && order.nMaxH <= 100000;
    if (!bOrder)
    {
        got.CloseDescriptors();
        return false;
    }
    const int fds[2] = {got.fds[0], got.fds[1]};
    HelperNews news = {HELPER_MAGIC, order.nSeq, HELPER_STARTED, -1, 0, 0};
    Running* slot = nullptr;
    for (Running& running : g_running)
        if (running.pid == 0)
        {
            slot = &running;
            break;
        }
    const pid_t self = getpid();
    const pid_t pid = slot ? fork() : -1;
    if (pid == 0)
        BeDecoder(self, fds[0], fds[1], order, body);
    close(fds[0]);
    close(fds[1]);
    int pidfd = -1;
    if (pid > 0)
    {
        slot->pid = pid;
        slot->nSeq = order.nSeq;
        // Made before the decoder can be reaped, so it can only ever be that process.
        pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0)
            kill(pid, SIGKILL);
        else
            news.nPid = pid;
    }
    Tell(sock, news, pidfd);
    if (pidfd >= 0)
        close(pidfd);
    return true;
}

void ReapDecoders(int sock)
{
    int status = 0;
    rusage usage = {};
    pid_t pid;
    while ((pid = wait4(-1, &status, WNOHANG, &usage)) > 0)
    {
        for (Running& running : g_running)
        {
            if (running.pid != pid)
                continue;
            const HelperNews news = {HELPER_MAGIC, running.nSeq, HELPER_ENDED, pid, status,
                                     static_cast<int32_t>(usage.ru_maxrss)};
            running = Running();
            Tell(sock, news, -1);
        }
    }
}
}

void RunDecoderHelper(int sock, pid_t game, DecoderBody body)
{
    // It dies with the game, however the game ends, and so do its decoders with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != game)
        _exit(0);
    prctl(PR_SET_NAME, HELPER_PROCESS_NAME);
    sock = KeepOnlySocket(sock);
    ForgetEnvironment();
    EnterDecodersNetwork();
    PrepareDecoders();
    // Gives back what making the allow-list took: the helper lasts as long as the game.
    malloc_trim(0);
    // Ended decoders are heard on a descriptor, between orders.
    sigset_t ended;
    sigemptyset(&ended);
    sigaddset(&ended, SIGCHLD);
    sigprocmask(SIG_BLOCK, &ended, nullptr);
    const int endings = signalfd(-1, &ended, SFD_CLOEXEC | SFD_NONBLOCK);
    if (endings < 0)
        _exit(1);
    for (;;)
    {
        pollfd watched[2] = {{sock, POLLIN, 0}, {endings, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            _exit(1);
        }
        if (watched[1].revents & POLLIN)
        {
            signalfd_siginfo info;
            while (read(endings, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            {
            }
            ReapDecoders(sock);
        }
        if (watched[0].revents & POLLIN)
        {
            // A message that is no order: the game's side is not what it should be.
            if (!TakeOrder(sock, body))
                _exit(3);
        }
        else if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            _exit(0);
    }
}
