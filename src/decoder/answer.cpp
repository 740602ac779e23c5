// answer.cpp: a decoder's answer: written by the decoder, read back and checked by the game.
#include "decoder/answer.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "core/decode_reply.h"

namespace
{
// Succeeds only once all n bytes are written: a write may take fewer than asked, so the loop
// advances p and shrinks n by what was taken.
bool WriteAll(int fd, const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0)
    {
        const ssize_t done = write(fd, p, n);
        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again.
        if (done < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since repeating a write that makes no progress could loop
        // forever.
        if (done <= 0)
            return false;
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// The refusal of a picture too large to decode: its stated size alone.
bool SendTooLarge(int fd, const DecodedPicture& picture)
{
    unsigned char bytes[REPLY_HEADER_BYTES];
    EncodeReplyHeader(TooLargeReply(picture.nFullW, picture.nFullH), bytes);
    ReplyHeader check;
    return DecodeReplyHeader(bytes, check) && check.bTooLarge && WriteAll(fd, bytes, sizeof bytes);
}

bool SendPicture(int fd, const DecodedPicture& picture)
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
    // The header is decoded again just as the reader will do it, so one it would refuse fails
    // here, before any byte reaches the answer.
    ReplyHeader check;
    if (!DecodeReplyHeader(bytes, check))
        return false;
    // The cast comes first so that the product is computed in size_t, not int. A 100 x 50 image
    // gives 15000 bytes of RGB, and a third of that, 5000, for alpha.
    const size_t rgb = static_cast<size_t>(header.nWidth) * header.nHeight * 3;
    return WriteAll(fd, bytes, sizeof bytes) && WriteAll(fd, image.GetData(), rgb) &&
           (!header.bAlpha || WriteAll(fd, image.GetAlpha(), rgb / 3));
}
}

int DecodeToAnswer(int picture, int answer, const DecodeRequest& request)
{
    DecodedPicture decoded;
    if (!DecodePicture(picture, request, decoded) || !decoded.image.IsOk())
    {
        // Status 1 means no usable picture; 4 means that the answer could not be encoded or
        // written.
        if (!decoded.bTooLarge)
            return 1;
        return SendTooLarge(answer, decoded) ? DECODER_TOO_LARGE_STATUS : 4;
    }
    // Must precede SendPicture, which takes the pixel dimensions from the image as it then is.
    ScaleForBoard(decoded, request);
    return SendPicture(answer, decoded) ? 0 : 4;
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
    // Checked before the buffers are allocated, so a header cannot ask for more memory than the
    // file has bytes to fill; trailing bytes are refused as well.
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
    // From malloc because wxImage releases its pixel and alpha buffers with free.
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
    // Passing false hands the buffer over to the image, as SetAlpha does below, so neither may be
    // freed here afterwards.
    wxImage image(header.nWidth, header.nHeight, rgb, false);
    if (alpha)
        image.SetAlpha(alpha, false);
    if (header.bMask)
        image.SetMaskColour(header.nMaskRed, header.nMaskGreen, header.nMaskBlue);
    // Assigned only after every check and read has succeeded, which keeps out untouched on
    // failure.
    out.image = image;
    out.nFullW = header.nFullW;
    out.nFullH = header.nFullH;
    return true;
}
