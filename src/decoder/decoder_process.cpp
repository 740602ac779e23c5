// decoder_process.cpp: the game's side of the decoder process: start it, bound it, check its answer.
#include "decoder/decoder_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>

#include "core/decode_reply.h"

extern char** environ;

int g_nDecoderWaitMs = DECODER_WAIT_MS;

namespace
{
const char* const DECODER_NAME = "puzzle-decoder";
const int REPLY_FD = 3;

using Clock = std::chrono::steady_clock;

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// The decoder, waited for and reaped whatever happens; killed first unless it
// has been seen to end.
class Child
{
public:
    explicit Child(pid_t pid) : m_pid(pid) {}
    ~Child()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        Reap();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }
    // True when it ended by itself with status 0.
    bool Succeeded()
    {
        const int status = Reap();
        m_pid = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    long PeakKb() const { return m_nPeakKb; }

private:
    int Reap()
    {
        int status = 0;
        rusage usage = {};
        while (wait4(m_pid, &status, 0, &usage) < 0 && errno == EINTR)
        {
        }
        m_nPeakKb = usage.ru_maxrss;
        return status;
    }
    pid_t m_pid;
    long m_nPeakKb = 0;
};

// Reads exactly n bytes at offset.
bool ReadAt(int fd, unsigned char* data, size_t n, off_t offset)
{
    while (n > 0)
    {
        const ssize_t done = pread(fd, data, n, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        n -= static_cast<size_t>(done);
        offset += done;
    }
    return true;
}

// Waits for the process behind pidfd to end, up to the deadline.
bool WaitForEnd(int pidfd, Clock::time_point deadline)
{
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p = {pidfd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

std::string Bytes(const wxString& text)
{
    const wxCharBuffer buffer = text.fn_str();
    return buffer.data() ? std::string(buffer.data()) : std::string();
}

}

bool ReadDecoderAnswer(int fd, DecodedPicture& out)
{
    unsigned char bytes[REPLY_HEADER_BYTES];
    ReplyHeader header;
    struct stat status;
    if (fstat(fd, &status) != 0 || !ReadAt(fd, bytes, sizeof bytes, 0) ||
        !DecodeReplyHeader(bytes, header))
        return false;
    const size_t rgbBytes = static_cast<size_t>(header.nWidth) * header.nHeight * 3;
    const size_t pixelBytes = ReplyPixelBytes(header);
    if (static_cast<unsigned long long>(status.st_size) != REPLY_HEADER_BYTES + pixelBytes)
        return false;
    unsigned char* rgb = static_cast<unsigned char*>(std::malloc(rgbBytes));
    unsigned char* alpha =
        header.bAlpha ? static_cast<unsigned char*>(std::malloc(pixelBytes - rgbBytes)) : nullptr;
    if (!rgb || (header.bAlpha && !alpha) || !ReadAt(fd, rgb, rgbBytes, REPLY_HEADER_BYTES) ||
        (alpha && !ReadAt(fd, alpha, pixelBytes - rgbBytes, REPLY_HEADER_BYTES + rgbBytes)))
    {
        std::free(rgb);
        std::free(alpha);
        return false;
    }
    wxImage image(header.nWidth, header.nHeight, rgb, false);
    if (alpha)
        image.SetAlpha(alpha, false);
    if (header.bMask)
        image.SetMaskColour(header.nMaskRed, header.nMaskGreen, header.nMaskBlue);
    out.image = image;
    out.nFullW = header.nFullW;
    out.nFullH = header.nFullH;
    return true;
}

wxString DecoderPath()
{
    char target[4096];
    const ssize_t n = readlink("/proc/self/exe", target, sizeof target - 1);
    if (n <= 0)
        return wxString();
    target[n] = '\0';
    const wxString dir = wxFileName(wxString(target, *wxConvFileName)).GetPath();
    for (const wxString& candidate :
         {dir + "/" + DECODER_NAME, dir + "/" + PUZZLE_DECODER_FROM_BIN + "/" + DECODER_NAME})
    {
        if (wxFileName::IsFileExecutable(candidate))
            return candidate;
    }
    return wxString();
}

pid_t StartDecoderProgram(const wxString& decoder, const std::vector<std::string>& args,
                          int nFd3)
{
    const std::string decoderBytes = Bytes(decoder);
    std::vector<char*> argv = {const_cast<char*>(decoderBytes.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The decoder gets nothing of the game's but its standard error: no input, its
    // standard output folded into standard error, its answer or its requests on
    // descriptor 3.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawn_file_actions_adddup2(&actions, nFd3, REPLY_FD);
    posix_spawn_file_actions_addclosefrom_np(&actions, REPLY_FD + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, decoderBytes.c_str(), &actions, &attributes,
                                    argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? pid : -1;
}

bool DecodeInDecoderProcess(const wxString& decoder, const wxString& path,
                            const DecodeRequest& request, int nWaitMs, DecodedPicture& out,
                            long* pPeakKb)
{
    if (decoder.empty() || path.empty())
        return false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(nWaitMs);

    // The answer goes to a file in memory, read once the decoder has ended: a pipe
    // would pass a big picture in many turns between the two processes, each of which
    // waits for the scheduler on a busy machine.
    Fd reply(memfd_create("puzzle-decoder-reply", MFD_CLOEXEC));
    // Dup'ing a descriptor onto itself would leave it closed on exec.
    if (reply.Get() == REPLY_FD)
        reply.Reset(fcntl(REPLY_FD, F_DUPFD_CLOEXEC, REPLY_FD + 1));
    if (reply.Get() < 0)
        return false;

    const std::vector<std::string> args = {
        Bytes(path), std::to_string(request.nPieceSize), request.bSquare ? "1" : "0",
        std::to_string(request.nEyeW), std::to_string(request.nEyeH)};
    const pid_t pid = StartDecoderProgram(decoder, args, reply.Get());
    if (pid < 0)
        return false;
    Child child(pid);
    // By system call: the C library of Debian 12 declares pidfd_open for C only.
    Fd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (pidfd.Get() < 0)
        return false;

    DecodedPicture picture;
    const bool bEnded = WaitForEnd(pidfd.Get(), deadline) && child.Succeeded();
    if (pPeakKb)
        *pPeakKb = child.PeakKb();
    if (!bEnded || !ReadDecoderAnswer(reply.Get(), picture))
        return false;
    out = picture;
    return true;
}
