// decode_reply.cpp: the decoder process's answer written and checked byte by byte.
#include "core/decode_reply.h"

#include <cstdint>
#include <cstring>

#include "core/picture_size.h"

namespace
{
const unsigned char MAGIC[4] = {'P', 'Z', 'D', '1'};

void PutWord(unsigned char* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t GetWord(const unsigned char* in)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}
}

void EncodeReplyHeader(const ReplyHeader& header, unsigned char* out)
{
    std::memcpy(out, MAGIC, sizeof MAGIC);
    PutWord(out + 4, static_cast<uint32_t>(header.nWidth));
    PutWord(out + 8, static_cast<uint32_t>(header.nHeight));
    PutWord(out + 12, static_cast<uint32_t>(header.nFullW));
    PutWord(out + 16, static_cast<uint32_t>(header.nFullH));
    PutWord(out + 20, (header.bAlpha ? 1u : 0u) | (header.bMask ? 2u : 0u));
    PutWord(out + 24, header.bMask ? (static_cast<uint32_t>(header.nMaskRed) << 16) |
                                         (static_cast<uint32_t>(header.nMaskGreen) << 8) |
                                         header.nMaskBlue
                                   : 0u);
}

bool DecodeReplyHeader(const unsigned char* bytes, ReplyHeader& out)
{
    if (std::memcmp(bytes, MAGIC, sizeof MAGIC) != 0)
        return false;
    const uint32_t w = GetWord(bytes + 4), h = GetWord(bytes + 8);
    const uint32_t fullW = GetWord(bytes + 12), fullH = GetWord(bytes + 16);
    const uint32_t flags = GetWord(bytes + 20), mask = GetWord(bytes + 24);
    // A reduced decode is never larger than the picture it stands for.
    if (w < 1 || h < 1 || !IsPictureSizeAllowed(w, h) || fullW < w || fullH < h ||
        fullW > static_cast<uint32_t>(MAX_FULL_SIDE) ||
        fullH > static_cast<uint32_t>(MAX_FULL_SIDE) || flags > 3 || mask > 0xFFFFFF ||
        (!(flags & 2) && mask != 0))
        return false;
    out.nWidth = static_cast<int>(w);
    out.nHeight = static_cast<int>(h);
    out.nFullW = static_cast<int>(fullW);
    out.nFullH = static_cast<int>(fullH);
    out.bAlpha = (flags & 1) != 0;
    out.bMask = (flags & 2) != 0;
    out.nMaskRed = static_cast<unsigned char>(mask >> 16);
    out.nMaskGreen = static_cast<unsigned char>(mask >> 8);
    out.nMaskBlue = static_cast<unsigned char>(mask);
    return true;
}

size_t ReplyPixelBytes(const ReplyHeader& header)
{
    const size_t pixels = static_cast<size_t>(header.nWidth) * static_cast<size_t>(header.nHeight);
    return pixels * (header.bAlpha ? 4 : 3);
}
