// decode_reply.cpp: the decoder process's answer written and checked byte by byte.
#include "core/decode_reply.h"

#include <cstdint>
#include <cstring>

#include "core/picture_size.h"

namespace
{
// A header is these four bytes, then six 32-bit words at offsets 4 to 24: 28 bytes in all.
const unsigned char MAGIC[4] = {'P', 'Z', 'D', '1'};
// Bits of the word at offset 20. ALPHA and MASK may be set together; TOO_LARGE must stand alone,
// so 5 is refused.
const uint32_t ALPHA = 1, MASK = 2, TOO_LARGE = 4;

// Low byte first whatever the machine's own order: 0x0102 is stored as 02 01 00 00.
void PutWord(unsigned char* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t GetWord(const unsigned char* in)
{
    uint32_t value = 0;
    // Widened before the shift: a byte of 0x80 or more, promoted to a signed int, would not fit
    // once moved up 24 bits.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}
}

// The caller provides room for all 28 bytes at out.
void EncodeReplyHeader(const ReplyHeader& header, unsigned char* out)
{
    std::memcpy(out, MAGIC, sizeof MAGIC);
    PutWord(out + 4, static_cast<uint32_t>(header.nWidth));
    PutWord(out + 8, static_cast<uint32_t>(header.nHeight));
    PutWord(out + 12, static_cast<uint32_t>(header.nFullW));
    PutWord(out + 16, static_cast<uint32_t>(header.nFullH));
    PutWord(out + 20, (header.bAlpha ? ALPHA : 0u) | (header.bMask ? MASK : 0u) |
                          (header.bTooLarge ? TOO_LARGE : 0u));
    // Packed as 0xRRGGBB: red 255, green 128, blue 0 give 0xFF8000. Without a mask the word must
    // be 0, or DecodeReplyHeader refuses the header.
    PutWord(out + 24, header.bMask ? (static_cast<uint32_t>(header.nMaskRed) << 16) |
                                         (static_cast<uint32_t>(header.nMaskGreen) << 8) |
                                         header.nMaskBlue
                                   : 0u);
}

ReplyHeader TooLargeReply(int nFullW, int nFullH)
{
    ReplyHeader header;
    header.bTooLarge = true;
    header.nFullW = nFullW;
    header.nFullH = nFullH;
    return header;
}

// Reads 28 bytes, which the caller must have. Nothing is written to out until every check has
// passed, so a refusal leaves it as it was.
bool DecodeReplyHeader(const unsigned char* bytes, ReplyHeader& out)
{
    if (std::memcmp(bytes, MAGIC, sizeof MAGIC) != 0)
        return false;
    // Compared as unsigned words, a negative side shows up as a huge one: -1 arrives as 0xFFFFFFFF
    // and fails the upper limits.
    const uint32_t w = GetWord(bytes + 4), h = GetWord(bytes + 8);
    const uint32_t fullW = GetWord(bytes + 12), fullH = GetWord(bytes + 16);
    const uint32_t flags = GetWord(bytes + 20), mask = GetWord(bytes + 24);
    if (flags == TOO_LARGE)
    {
        // Its size alone: the picture was never decoded.
        if (w != 0 || h != 0 || mask != 0 || fullW > static_cast<uint32_t>(INT32_MAX) ||
            fullH > static_cast<uint32_t>(INT32_MAX) ||
            !IsPictureTooLarge(fullW, fullH))
            return false;
    }
    // A reduced decode is never larger than the picture it stands for.
    else if (w < 1 || h < 1 || !IsPictureSizeAllowed(w, h) || fullW < w || fullH < h ||
             fullW > static_cast<uint32_t>(MAX_FULL_SIDE) ||
             fullH > static_cast<uint32_t>(MAX_FULL_SIDE) || flags > (ALPHA | MASK) ||
             mask > 0xFFFFFF || (!(flags & MASK) && mask != 0))
        return false;
    out.nWidth = static_cast<int>(w);
    out.nHeight = static_cast<int>(h);
    out.nFullW = static_cast<int>(fullW);
    out.nFullH = static_cast<int>(fullH);
    out.bAlpha = (flags & ALPHA) != 0;
    out.bMask = (flags & MASK) != 0;
    out.bTooLarge = flags == TOO_LARGE;
    // The cast keeps the low eight bits: for 0xFF8000 the shift by 8 leaves 0xFF80, and green
    // becomes 0x80.
    out.nMaskRed = static_cast<unsigned char>(mask >> 16);
    out.nMaskGreen = static_cast<unsigned char>(mask >> 8);
    out.nMaskBlue = static_cast<unsigned char>(mask);
    return true;
}

size_t ReplyPixelBytes(const ReplyHeader& header)
{
    // Each side is widened first, so that the product is not formed in int.
    const size_t pixels = static_cast<size_t>(header.nWidth) * static_cast<size_t>(header.nHeight);
    // A mask colour adds no bytes: 10 by 10 pixels take 300, or 400 with alpha.
    return pixels * (header.bAlpha ? 4 : 3);
}
