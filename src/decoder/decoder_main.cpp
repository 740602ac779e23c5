// decoder_main.cpp: puzzle-decoder, which decodes one picture for the game and hands back its pixels.
//
// The game starts it without a shell, with the arguments MAX_W MAX_H GAME_PID: the picture as
// an open file on descriptor 4, a file in memory for its answer on descriptor 3. It opens no
// file itself. The game reads the answer once it has ended with status 0, or with
// DECODER_TOO_LARGE_STATUS for a picture refused for the size its header states, whose
// answer is that size alone. A decoder that crashes, loops or runs out of memory here
// costs the game nothing but this one picture.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

#include "decoder/decode.h"
#include "decoder/handlers.h"
#include "decoder/memory_limit.h"
#include "decoder/sandbox.h"
#include "core/decode_reply.h"
#include "core/fitting.h"
#include "core/picture_size.h"

#if defined(__SANITIZE_ADDRESS__)
#define PUZZLE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PUZZLE_ASAN 1
#endif
#endif

namespace
{
const int REPLY_FD = 3;
const int PICTURE_FD = 4;

// This process's share of the machine's memory, set when it starts.
rlim_t g_nMemoryLimitBytes = DECODER_MEMORY_CEILING;
// Wall-clock time is the game's to enforce; this only ends a loop the game has lost.
const rlim_t CPU_LIMIT_SECONDS = 30;
// The largest answer: the header, RGB and alpha of the largest picture the game takes.
const rlim_t MAX_REPLY_BYTES = REPLY_HEADER_BYTES + 4 * static_cast<rlim_t>(MAX_PICTURE_PIXELS);

#ifdef PUZZLE_ASAN
}
// AddressSanitizer reserves terabytes of address space, so no address-space or data
// limit can hold here; its allocator bounds each allocation, and WatchMemory the whole.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=1536:allocator_may_return_null=1";
}
static_assert(DECODER_MEMORY_CEILING == 1536ull << 20, "the sanitizer's bound above");
namespace
{
// Opened before the confinement, which lets no file be opened.
int g_nStatm = -1;

long ResidentKb()
{
    char text[128] = {};
    const ssize_t n = pread(g_nStatm, text, sizeof text - 1, 0);
    long size = 0, resident = 0;
    if (n <= 0 || std::sscanf(text, "%ld %ld", &size, &resident) != 2)
        return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The sanitizer's allocator bounds one allocation; this thread bounds the whole,
// started once the process is confined (a namespace of its own needs a single thread).
void WatchMemory()
{
    std::thread([] {
        for (;;)
        {
            if (ResidentKb() > static_cast<long>(g_nMemoryLimitBytes / 1024))
            {
                static const char message[] = "puzzle-decoder: over the memory limit\n";
                [[maybe_unused]] const ssize_t n = write(2, message, sizeof message - 1);
                _exit(6);
            }
            usleep(20000);
        }
    }).detach();
}
#endif

// Half of what the machine has available now, within the ceiling.
rlim_t MemoryLimit()
{
    char text[8192] = {};
    const int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return DECODER_MEMORY_CEILING;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    return n > 0 ? DecoderMemoryLimit(text) : DECODER_MEMORY_CEILING;
}

void LimitResources()
{
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    // The answer is a file in memory: it may grow to the largest picture and no further.
    // Past the limit a write fails instead of ending the decoder, so that standard error
    // being a long log file costs nothing.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit file = {MAX_REPLY_BYTES, MAX_REPLY_BYTES};
    setrlimit(RLIMIT_FSIZE, &file);
    const rlimit cpu = {CPU_LIMIT_SECONDS, CPU_LIMIT_SECONDS + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    g_nMemoryLimitBytes = MemoryLimit();
#ifndef PUZZLE_ASAN
    const rlimit data = {g_nMemoryLimitBytes, g_nMemoryLimitBytes};
    setrlimit(RLIMIT_DATA, &data);
#else
    g_nStatm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
#endif
}

bool ParseNumber(const char* text, long lo, long hi, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || n < lo || n > hi)
        return false;
    value = static_cast<int>(n);
    return true;
}

bool WriteAll(const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0)
    {
        const ssize_t done = write(REPLY_FD, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// Writes the refusal of a picture too large to decode, its stated size alone, from the
// file's start and cuts the file to it.
bool SendTooLarge(const DecodedPicture& picture)
{
    unsigned char bytes[REPLY_HEADER_BYTES];
    EncodeReplyHeader(TooLargeReply(picture.nFullW, picture.nFullH), bytes);
    ReplyHeader check;
    return DecodeReplyHeader(bytes, check) && check.bTooLarge && WriteAll(bytes, sizeof bytes) &&
           ftruncate(REPLY_FD, sizeof bytes) == 0;
}

// Writes the answer from the file's start and cuts the file to it.
bool SendPicture(const DecodedPicture& picture)
{
    const wxImage& image = picture.image;
    ReplyHeader header;
    header.nWidth = image.GetWidth();
    header.nHeight = image.GetHeight();
    header.nFullW = picture.nFullW;
    header.nFullH = picture.nFullH;
    header.bAlpha = image.HasAlpha();
    header.bMask = image.HasMask();
    if (header.bMask)
    {
        header.nMaskRed = image.GetMaskRed();
        header.nMaskGreen = image.GetMaskGreen();
        header.nMaskBlue = image.GetMaskBlue();
    }
    unsigned char bytes[REPLY_HEADER_BYTES];
    EncodeReplyHeader(header, bytes);
    ReplyHeader check;
    if (!DecodeReplyHeader(bytes, check))
        return false;
    const size_t rgb = static_cast<size_t>(header.nWidth) * header.nHeight * 3;
    const size_t total = sizeof bytes + ReplyPixelBytes(header);
    if (!WriteAll(bytes, sizeof bytes) || !WriteAll(image.GetData(), rgb) ||
             (header.bAlpha && !WriteAll(image.GetAlpha(), rgb / 3)))
        return false;
    return ftruncate(REPLY_FD, static_cast<off_t>(total)) == 0;
}

bool InitToolkit(wxInitializer& initializer)
{
    if (!initializer.IsOk())
        return false;
    // The toolkit's failed checks go to standard error; the decode goes on, as it
    // did when the player pressed Continue, and the game checks what comes of it.
    wxSetAssertHandler(AssertToStderr);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The toolkit's debug chatter (a handler registered twice) would bury what matters.
    wxLog::SetLogLevel(wxLOG_Message);
    RegisterImageHandlers();
    return true;
}

// Decodes the picture on PICTURE_FD into the answer on REPLY_FD; the exit status the game reads.
int DecodeAndSend(const DecodeRequest& request)
{
    // The picture was opened by the game; from here on no file can be.
    if (!ConfineDecoder())
        return 1;
#ifdef PUZZLE_ASAN
    WatchMemory();
#endif
    DecodedPicture picture;
    if (!DecodePicture(PICTURE_FD, request, picture) || !picture.image.IsOk())
    {
        if (!picture.bTooLarge)
            return 1;
        if (!SendTooLarge(picture))
            return 4;
        return close(REPLY_FD) == 0 ? DECODER_TOO_LARGE_STATUS : 4;
    }
    ScaleForBoard(picture, request);
    if (!SendPicture(picture))
        return 4;
    return close(REPLY_FD) == 0 ? 0 : 4;
}
}

int main(int argc, char** argv)
{
    // It dies with the game: no decoder outlives it, however the game ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    DecodeRequest request;
    int gamePid = 0;
    if (argc != 4 || !ParseNumber(argv[1], 1, 100000, request.nMaxW) ||
        !ParseNumber(argv[2], 1, 100000, request.nMaxH) ||
        !ParseNumber(argv[3], 1, INT32_MAX, gamePid))
    {
        std::fprintf(stderr, "usage: puzzle-decoder MAX_W MAX_H GAME_PID\n");
        return 2;
    }
    // A game that ended before the line above took effect.
    if (getppid() != gamePid)
        return 5;
    LimitResources();
    wxInitializer initializer;
    if (!InitToolkit(initializer))
        return 3;
    // The toolkit is loaded; nothing of the picture has been read yet. Ended at
    // once: the toolkit's clean-up would open files, which the confined process may not.
    _exit(DecodeAndSend(request));
}
