// decoder_process.cpp: the game's side of the decoder process: start it, bound it, check its answer.
#include "decoder/decoder_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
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
int g_nDecodersStarted = 0;

namespace
{
const char* const DECODER_NAME = "puzzle-decoder";
const int REPLY_FD = 3;
const int PICTURE_FD = 4;

// A descriptor above those the decoder is given, so that placing it there never
// lands a descriptor on itself (which would leave it closed on exec).
int Above(int fd)
{
    return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, PICTURE_FD + 1);
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Moves a descriptor of our own above the decoder's: the original is closed, or every
// picture would keep one descriptor and its memory for the life of the game.
int MovedAbove(int fd)
{
    const int moved = Above(fd);
    CloseIfOpen(fd);
    return moved;
}

pid_t StartDecoderProgram(const wxString& decoder, const DecodeRequest& request, int answer,
                          int picture)
{
    const wxCharBuffer decoderBytes = decoder.fn_str();
    if (!decoderBytes.data())
        return -1;
    std::vector<std::string> args = {decoderBytes.data(), std::to_string(request.nMaxW),
                                     std::to_string(request.nMaxH), std::to_string(getpid())};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The decoder gets nothing of the game's but its standard error: no input, its
    // standard output folded into standard error, its answer file and the picture.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    posix_spawn_file_actions_adddup2(&actions, answer, REPLY_FD);
    posix_spawn_file_actions_adddup2(&actions, picture, PICTURE_FD);
    posix_spawn_file_actions_addclosefrom_np(&actions, PICTURE_FD + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? pid : -1;
}
}

bool ReadDecoderAnswer(int fd, DecodedPicture& out)
{
    unsigned char bytes[REPLY_HEADER_BYTES];
    ReplyHeader header;
    struct stat status;
    if (fstat(fd, &status) != 0 || ReadAt(fd, bytes, sizeof bytes, 0) != sizeof bytes ||
        !DecodeReplyHeader(bytes, header))
        return false;
    const size_t rgbBytes = static_cast<size_t>(header.nWidth) * header.nHeight * 3;
    const size_t pixelBytes = ReplyPixelBytes(header);
    const size_t alphaBytes = pixelBytes - rgbBytes;
    if (static_cast<unsigned long long>(status.st_size) != REPLY_HEADER_BYTES + pixelBytes)
        return false;
    if (header.bTooLarge)
    {
        out = DecodedPicture();
        out.bTooLarge = true;
        out.nFullW = header.nFullW;
        out.nFullH = header.nFullH;
        return true;
    }
    unsigned char* rgb = static_cast<unsigned char*>(std::malloc(rgbBytes));
    unsigned char* alpha =
        header.bAlpha ? static_cast<unsigned char*>(std::malloc(alphaBytes)) : nullptr;
    if (!rgb || (header.bAlpha && !alpha) ||
        ReadAt(fd, rgb, rgbBytes, REPLY_HEADER_BYTES) != rgbBytes ||
        (alpha && ReadAt(fd, alpha, alphaBytes, REPLY_HEADER_BYTES + rgbBytes) != alphaBytes))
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

int PictureBytesFile(const void* data, size_t n)
{
    int fd = memfd_create("puzzle-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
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
    // The decoder reads it as it is, and can change nothing in it.
    if (fd >= 0 && fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0)
        CloseIfOpen(fd);
    return fd;
}

PictureDecode::PictureDecode(const wxString& decoder, int fd, const DecodeRequest& request,
                             int nWaitMs, DecodeDone done)
    : m_done(std::move(done))
{
    // The answer goes to a file in memory, read once the decoder has ended: a pipe
    // would pass a big picture in many turns between the two processes.
    m_answer = MovedAbove(memfd_create("puzzle-decoder-reply", MFD_CLOEXEC));
    int picture = Above(fd);
    if (!decoder.empty() && m_answer >= 0 && picture >= 0)
        m_pid = StartDecoderProgram(decoder, request, m_answer, picture);
    if (m_pid > 0)
        ++g_nDecodersStarted;
    CloseIfOpen(picture);
    // By system call: the C library of Debian 12 declares pidfd_open for C only.
    if (m_pid > 0)
        m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    if (m_pidfd < 0)
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGKILL);
            while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR)
            {
            }
            m_pid = -1;
        }
        m_endWatch = g_idle_add(&PictureDecode::OnNotStarted, this);
        return;
    }
    m_endWatch = g_unix_fd_add(
        m_pidfd, G_IO_IN,
        [](int fd, GIOCondition condition, void* self) -> gboolean {
            return PictureDecode::OnEnded(fd, condition, self);
        },
        this);
    m_waitWatch = g_timeout_add(static_cast<unsigned>(std::max(0, nWaitMs)),
                                &PictureDecode::OnWaitOver, this);
}

PictureDecode::~PictureDecode()
{
    StopWatching();
    if (m_pid > 0)
        kill(m_pid, SIGKILL);
    m_done = nullptr;
    if (m_pid > 0)
        Finish(false);
    CloseIfOpen(m_answer);
}

void PictureDecode::StopWatching()
{
    if (m_endWatch)
        g_source_remove(m_endWatch);
    if (m_waitWatch)
        g_source_remove(m_waitWatch);
    m_endWatch = m_waitWatch = 0;
}

int PictureDecode::OnEnded(int, unsigned, void* self)
{
    PictureDecode* decode = static_cast<PictureDecode*>(self);
    decode->m_endWatch = 0;
    decode->Finish(true);
    return G_SOURCE_REMOVE;
}

int PictureDecode::OnWaitOver(void* self)
{
    PictureDecode* decode = static_cast<PictureDecode*>(self);
    decode->m_waitWatch = 0;
    kill(decode->m_pid, SIGKILL);
    decode->Finish(false);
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
    bool bSucceeded = false, bRefusedTooLarge = false;
    if (m_pid > 0)
    {
        int status = 0;
        rusage usage = {};
        while (wait4(m_pid, &status, 0, &usage) < 0 && errno == EINTR)
        {
        }
        m_nPeakKb = usage.ru_maxrss;
        bSucceeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        bRefusedTooLarge = WIFEXITED(status) && WEXITSTATUS(status) == DECODER_TOO_LARGE_STATUS;
        m_pid = -1;
    }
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
    // Told last: what it does may end this object.
    DecodeDone done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(bTaken, picture);
}

bool DecodeAndWait(const wxString& decoder, int fd, const DecodeRequest& request, int nWaitMs,
                   DecodedPicture& out, long* pPeakKb)
{
    bool bDone = false, bTaken = false;
    PictureDecode decode(decoder, fd, request, nWaitMs, [&](bool bOk, DecodedPicture& picture) {
        bDone = true;
        bTaken = bOk;
        if (bOk || picture.bTooLarge)
            out = picture;
    });
    while (!bDone)
        g_main_context_iteration(nullptr, TRUE);
    if (pPeakKb)
        *pPeakKb = decode.PeakKb();
    return bTaken;
}
