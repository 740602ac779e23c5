// decode_fuzzer.cpp: libFuzzer target over a picture file's decode in one process, the decoders' own path: the file read once, its header, the toolkit's decoders by content, and the fitting.
//
// The toolkit's decoders are not instrumented, so most of what this finds is a crash
// inside them: such a file is kept under fuzz/regressions/decode/ and replayed through
// the decoder process, which must contain it. A fault in our own code is fixed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

#include "decoder/decode.h"
#include "decoder/handlers.h"
#include "core/decode_reply.h"
#include "core/fitting.h"
#include "core/orientation.h"
#include "core/picture_size.h"
#include "decoder/picture_header.h"

namespace
{
std::string g_path;

// Assertions inside the toolkit are what a damaged picture does to it, not faults
// to stop at; the decoder process reports them, the fuzzer only wants crashes.
void IgnoreAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {}

// The board the fitting makes of a picture of this size holds whole cells within bounds.
void CheckFit(int w, int h, int nPieceSize, bool bSquare)
{
    const FitResult r = FitPicture(w, h, nPieceSize, bSquare, 76, 76);
    const bool bWhole = r.nPieceW >= 1 && r.nPieceH >= 1 && r.nScaledW >= 1 &&
                        r.nScaledH >= 1 && r.nCols >= 1 && r.nRows >= 1 &&
                        r.nBoardW == r.nPieceW * r.nCols && r.nBoardH == r.nPieceH * r.nRows &&
                        r.nBoardW <= BOARD_MAX_WIDTH && r.nBoardH <= BOARD_MAX_HEIGHT &&
                        r.nBoardW >= r.nScaledW && r.nBoardH >= r.nScaledH &&
                        r.nPlaceX >= 0 && r.nPlaceY >= 0;
    if (!bWhole)
    {
        std::fprintf(stderr, "fitting %dx%d (piece %d, square %d) gives no whole board\n", w, h,
                     nPieceSize, bSquare ? 1 : 0);
        std::abort();
    }
}

bool ReadHeaderOf(const std::string& path, PictureHeader& header)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    PictureFile file;
    const bool bTold = fd >= 0 && file.Read(fd) && ReadPictureHeader(file, header);
    if (fd >= 0)
        close(fd);
    return bTold;
}

// A refusal for size tells the size the header states, over the limit, in an answer the
// game takes as that refusal.
void CheckTooLarge(const DecodedPicture& picture)
{
    PictureHeader header;
    unsigned char bytes[REPLY_HEADER_BYTES];
    EncodeReplyHeader(TooLargeReply(picture.nFullW, picture.nFullH), bytes);
    ReplyHeader read;
    if (picture.image.IsOk() || !ReadHeaderOf(g_path, header) ||
        header.nWidth != picture.nFullW || header.nHeight != picture.nFullH ||
        !IsPictureTooLarge(picture.nFullW, picture.nFullH) || !DecodeReplyHeader(bytes, read) ||
        !read.bTooLarge || read.nFullW != picture.nFullW || read.nFullH != picture.nFullH)
    {
        std::fprintf(stderr, "refused as too large at %dx%d, its header told %lldx%lld\n",
                     picture.nFullW, picture.nFullH, header.nWidth, header.nHeight);
        std::abort();
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxSetAssertHandler(IgnoreAssert);
    wxLog::EnableLogging(false);
    RegisterImageHandlers();
    // The decode takes a path, as the game gives it: the input becomes a file in memory.
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_path = std::string(shm) + "/puzzle-fuzz-" + std::to_string(getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(g_path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    DecodedPicture picture;
    if (DecodePictureFile(wxString::FromUTF8(g_path.c_str()), DecodeRequest(), picture))
    {
        const wxImage& image = picture.image;
        if (!image.IsOk() || !image.GetData() ||
            !IsPictureSizeAllowed(image.GetWidth(), image.GetHeight()) ||
            picture.nFullW < image.GetWidth() || picture.nFullH < image.GetHeight())
        {
            std::fprintf(stderr, "a decoded picture the game cannot take was accepted\n");
            std::abort();
        }
        // Reading every pixel lets the sanitizer see a buffer shorter than the picture.
        const size_t n = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
        unsigned sum = 0;
        for (size_t i = 0; i < 3 * n; i += 61)
            sum += image.GetData()[i];
        sum += image.GetData()[3 * n - 1];
        if (image.HasAlpha())
            sum += image.GetAlpha()[n - 1];
        if (sum == 1u << 31)
            std::fprintf(stderr, "%u\n", sum);
        // The header read before the decode told the size the handler made: the
        // pixel limit held before anything was allocated.
        PictureHeader header;
        const bool bTold = ReadHeaderOf(g_path, header);
        const bool bTurned = IsOrientationTurned(header.nOrientation);
        const long long toldW = bTurned ? header.nHeight : header.nWidth;
        const long long toldH = bTurned ? header.nWidth : header.nHeight;
        if (!bTold || (header.format != PictureFormat::Jpeg &&
                       (toldW != picture.nFullW || toldH != picture.nFullH)))
        {
            std::fprintf(stderr, "header told %lldx%lld, the decoder made %dx%d\n", toldW, toldH,
                         picture.nFullW, picture.nFullH);
            std::abort();
        }
        for (int nPieceSize : {40, 80, 640})
            for (bool bSquare : {true, false})
                CheckFit(picture.nFullW, picture.nFullH, nPieceSize, bSquare);
    }
    else if (picture.bTooLarge)
        CheckTooLarge(picture);
    unlink(g_path.c_str());
    return 0;
}
