// decoder_server.cpp: the game's side of the decoder server: start it, send it pictures, bound their decoder processes.
#include "decoder/decoder_server.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/filefn.h>

#include "decoder/decoder_process.h"
#include "decoder/decoder_protocol.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Servers in a row without a verdict before the game stops starting them.
const int MAX_SERVER_FAILURES = 3;

// Owns one descriptor, or none when negative, and closes it when it goes out of scope. Copying is
// deleted, since two owners would close the same number twice.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// A name that cannot be converted comes back empty, which Decode refuses.
std::string Bytes(const wxString& text)
{
    const wxCharBuffer buffer = text.fn_str();
    return buffer.data() ? std::string(buffer.data()) : std::string();
}

// A pidfd keeps meaning the same process, so a reused process number is never hit. A negative one
// is ignored, which lets Ask call this before any decoder process was reported.
void KillByPidfd(int pidfd)
{
    if (pidfd >= 0)
        syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
}
}

DecoderServer::DecoderServer(const wxString& decoder) : m_strDecoder(decoder) {}

DecoderServer::~DecoderServer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    StopLocked();
}

void DecoderServer::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    StartLocked();
}

// Waits for a Decode under way, which holds the mutex throughout. The number stays until
// StopLocked, even if the server has died by itself meanwhile.
pid_t DecoderServer::Pid()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pid;
}

// After a picture taken early, the peak is still to come on the channel kept in m_fdEnding, so
// this may wait for it; with no such channel it returns at once.
long DecoderServer::LastPeakKb()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    HearEndingLocked(DECODER_WAIT_MS);
    return m_nLastPeakKb;
}

// Takes the channel out of m_fdEnding and closes it on return whatever was heard, so each ending
// has one chance. A wait of 0 just drops it. Without a valid report the earlier peak stays.
void DecoderServer::HearEndingLocked(int nWaitMs)
{
    Fd ending(m_fdEnding);
    m_fdEnding = -1;
    if (ending.Get() < 0 || nWaitMs <= 0)
        return;
    pollfd p = {ending.Get(), POLLIN, 0};
    DecoderReport report = {};
    if (poll(&p, 1, nWaitMs) > 0 &&
        recv(ending.Get(), &report, sizeof report, MSG_DONTWAIT) == sizeof report &&
        report.nKind == DECODER_ENDED)
        m_nLastPeakKb = static_cast<long>(report.nPeakKb);
}

// Reports nothing back: callers look at m_fdSocket to learn whether there is a server. Does
// nothing while one is held.
void DecoderServer::StartLocked()
{
    if (m_fdSocket >= 0 || m_strDecoder.empty() || m_nFailures >= MAX_SERVER_FAILURES)
        return;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    // The game's copy of the server's end closes on return; kept open, it would hide a dead server
    // from later sends.
    Fd ours(ends[0]), its(ends[1]);
    const pid_t pid = StartDecoderProgram(m_strDecoder, {DECODER_SERVER_ARG}, its.Get());
    if (pid < 0)
        return;
    m_fdSocket = ours.Release();
    m_pid = pid;
}

// Leaves both fields at -1, so it may be called with no server running and StartLocked may follow
// at once. The killed server is reaped here, or it would stay a zombie.
void DecoderServer::StopLocked()
{
    HearEndingLocked(0);
    if (m_fdSocket >= 0)
        close(m_fdSocket);
    m_fdSocket = -1;
    if (m_pid > 0)
    {
        kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    m_pid = -1;
}

// True means only that the request was queued, not that the server has read it. The channel stays
// the caller's to close.
bool DecoderServer::SendRequest(const std::string& path, const DecodeRequest& request,
                                int channel)
{
    const DecoderRequest head = {DECODER_REQUEST_MAGIC, request.nPieceSize,
                                 request.bSquare ? 1 : 0, request.nEyeW, request.nEyeH};
    // Never blocks: a server that takes no more requests is one that cannot answer.
    return SendDecoderRequest(m_fdSocket, head, path.data(), path.size(), &channel, 1);
}

// Needs the mutex held and a socket open. Taken and NotTaken are verdicts on the picture;
// Unanswered says only that the server failed, and sends Decode to its fallback. Only Taken writes
// to out.
DecoderServer::Outcome DecoderServer::Ask(const std::string& path, const DecodeRequest& request,
                                          Clock::time_point deadline, DecodedPicture& out)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return Outcome::Unanswered;
    Fd channel(ends[0]);
    {
        // Closed at the end of this block, before the wait: while the game held this end itself,
        // the channel would never show that the other side had gone.
        Fd its(ends[1]);
        // A server found gone is started again once, for this picture.
        bool bSent = SendRequest(path, request, its.Get());
        if (!bSent)
        {
            StopLocked();
            StartLocked();
            bSent = m_fdSocket >= 0 && SendRequest(path, request, its.Get());
        }
        if (!bSent)
            return Outcome::Unanswered;
    }

    Fd pidfd, reply;
    for (;;)
    {
        // Worked out anew each turn, so interrupted or empty polls do not lengthen the wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
        {
            // Past the wait: a decoder process still busy is killed here, whatever
            // the server does; a server that never started one is of no more use.
            if (pidfd.Get() < 0)
                return Outcome::Unanswered;
            KillByPidfd(pidfd.Get());
            return Outcome::NotTaken;
        }
        pollfd p = {channel.Get(), POLLIN, 0};
        // With 2500 ms left and nothing heard, the polls last about 1000, 1000 and 500 ms. The cap
        // also keeps the value within an int.
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return Outcome::Unanswered;
        if (ready <= 0)
            continue;

        DecoderReport report = {};
        iovec part = {&report, sizeof report};
        msghdr message = {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(channel.Get(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        int fds[2] = {-1, -1};
        const size_t nReceived = TakeDescriptors(message, fds, 2);
        // Owned before the report is judged, so that each return below closes them.
        Fd received[2] = {Fd(fds[0]), Fd(fds[1])};
        // A closed channel reads as 0 bytes and ends up here as well.
        if (n != static_cast<ssize_t>(sizeof report) || (message.msg_flags & MSG_CTRUNC))
        {
            // The server went away with the decoder process started: end that too.
            KillByPidfd(pidfd.Get());
            return Outcome::Unanswered;
        }
        // Accepted once, with the pidfd first and the answer file second; a repeated start fails
        // the next check.
        if (report.nKind == DECODER_STARTED && pidfd.Get() < 0 && nReceived == 2)
        {
            pidfd.Reset(received[0].Release());
            reply.Reset(received[1].Release());
            continue;
        }
        if (pidfd.Get() < 0 ||
            (report.nKind != DECODER_ENDED && report.nKind != DECODER_ANSWERED))
        {
            KillByPidfd(pidfd.Get());
            return Outcome::Unanswered;
        }
        // An early DECODER_ANSWERED carries no exit status to judge, so there the answer's own
        // validity decides.
        if (report.nKind == DECODER_ENDED)
        {
            m_nLastPeakKb = static_cast<long>(report.nPeakKb);
            // A status of 256 is an exit with code 1 and a status of 9 is death by SIGKILL;
            // neither answer is read.
            if (!WIFEXITED(report.nStatus) || WEXITSTATUS(report.nStatus) != 0)
                return Outcome::NotTaken;
        }
        DecodedPicture picture;
        if (!ReadDecoderAnswer(reply.Get(), picture))
            return Outcome::NotTaken;
        // A picture taken while its decoder process is torn down: its end is still heard.
        if (report.nKind == DECODER_ANSWERED)
            m_fdEnding = channel.Release();
        out = picture;
        return Outcome::Taken;
    }
}

// Tries the server first, then a decoder process started for this picture alone, both within one
// deadline. The mutex is held to the end, so pictures go one at a time.
bool DecoderServer::Decode(const wxString& path, const DecodeRequest& request, int nWaitMs,
                           DecodedPicture& out)
{
    if (m_strDecoder.empty() || path.empty())
        return false;
    // Set before the mutex is taken, so queueing counts: of 10000 ms, 3000 spent behind another
    // picture leave 7000.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(nWaitMs);
    // The server runs in the folder it was started in; a name is the game's, from
    // the folder the game is in now.
    const std::string pathBytes = Bytes(path.StartsWith("/") ? path : wxGetCwd() + "/" + path);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The last picture's end is not waited for: closing its channel tells the server so.
    HearEndingLocked(0);
    if (pathBytes.empty() || pathBytes.size() > static_cast<size_t>(DECODER_MAX_PATH_BYTES))
        return false;
    StartLocked();
    const Outcome outcome =
        m_fdSocket >= 0 ? Ask(pathBytes, request, deadline, out) : Outcome::Unanswered;
    // A refused picture also clears the count, since the server did its work.
    if (outcome != Outcome::Unanswered)
    {
        m_nFailures = 0;
        return outcome == Outcome::Taken;
    }
    // Counted only where there was a server to fail. It is stopped so that the next picture meets
    // a fresh one; after the third failure in a row StartLocked declines and pictures go straight
    // to the fallback.
    if (m_fdSocket >= 0)
    {
        StopLocked();
        ++m_nFailures;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A server lost after 2000 of 10000 ms leaves the fallback about 8000; one silent to the
    // deadline leaves none.
    return left > 0 && DecodeInDecoderProcess(m_strDecoder, path, request, static_cast<int>(left),
                                              out, &m_nLastPeakKb);
}

DecoderServer& TheDecoderServer()
{
    // Built at the first call, once even if threads race to it, and destroyed at normal exit,
    // which stops the server.
    static DecoderServer server(DecoderPath());
    return server;
}
