// decoder_main.cpp: puzzle-decoder, which decodes one picture file for the game and hands back its pixels.
//
// The game starts it without a shell, with the arguments PATH PIECE_SIZE SQUARE EYE_W EYE_H,
// and reads its answer from file descriptor 3 once it has ended with status 0. A decoder that crashes, loops or runs out of
// memory here costs the game nothing but this one picture.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

#include "app/decode.h"
#include "app/handlers.h"
#include "core/decode_reply.h"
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

// The largest picture the game takes (100 million pixels) decodes within this,
// with the handlers' working copies of its rows.
const rlim_t MEMORY_LIMIT_BYTES = 1536ull << 20;
// Wall-clock time is the game's to enforce; this only ends a loop the game has lost.
const rlim_t CPU_LIMIT_SECONDS = 30;
// The largest answer: the header, RGB and alpha of the largest picture the game takes.
const rlim_t MAX_REPLY_BYTES = REPLY_HEADER_BYTES + 4 * static_cast<rlim_t>(MAX_PICTURE_PIXELS);

#ifdef PUZZLE_ASAN
}
// AddressSanitizer reserves terabytes of address space, so no address-space or data
// limit can hold here; its own allocator keeps the memory limit instead.
extern "C" const char* __asan_default_options()
{
    return "hard_rss_limit_mb=1536:max_allocation_size_mb=1536:allocator_may_return_null=1";
}
namespace
{
#endif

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
#ifndef PUZZLE_ASAN
    const rlimit data = {MEMORY_LIMIT_BYTES, MEMORY_LIMIT_BYTES};
    setrlimit(RLIMIT_DATA, &data);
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

// The toolkit's assertions go to standard error; the decode goes on, as it did
// when the player pressed Continue, and the game checks what comes of it.
void AssertToStderr(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg)
{
    std::fprintf(stderr, "puzzle-decoder: assertion \"%s\" failed in %s at %s:%d: %s\n",
                 static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(func.utf8_str()),
                 static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(msg.utf8_str()));
}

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
    return WriteAll(bytes, sizeof bytes) && WriteAll(image.GetData(), rgb) &&
           (!header.bAlpha || WriteAll(image.GetAlpha(), rgb / 3));
}
}

int main(int argc, char** argv)
{
    LimitResources();
    DecodeRequest request;
    int nSquare = 1;
    if (argc != 6 || !ParseNumber(argv[2], 1, 100000, request.nPieceSize) ||
        !ParseNumber(argv[3], 0, 1, nSquare) || !ParseNumber(argv[4], 0, 100000, request.nEyeW) ||
        !ParseNumber(argv[5], 0, 100000, request.nEyeH))
    {
        std::fprintf(stderr, "usage: puzzle-decoder PATH PIECE_SIZE SQUARE EYE_W EYE_H\n");
        return 2;
    }
    request.bSquare = nSquare == 1;
    // File names are converted as the game converted them, by the user's locale.
    std::setlocale(LC_ALL, "");

    wxInitializer initializer;
    if (!initializer.IsOk())
        return 3;
    wxSetAssertHandler(AssertToStderr);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The toolkit's debug chatter (a handler registered twice) would bury what matters.
    wxLog::SetLogLevel(wxLOG_Message);
    RegisterImageHandlers();

    DecodedPicture picture;
    if (!DecodePictureFile(wxString(argv[1], *wxConvFileName), request, picture) ||
        !picture.image.IsOk())
        return 1;
    ScaleForBoard(picture, request);
    if (!SendPicture(picture))
        return 4;
    return close(REPLY_FD) == 0 ? 0 : 4;
}
