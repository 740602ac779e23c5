// orientation.cpp: the orientation tag found in Exif (JPEG) and TIFF headers.
#include "core/orientation.h"

#include <cstring>

namespace
{
// The first directory of a TIFF structure of n bytes at t (a TIFF file, or
// the Exif body of a JPEG, which has the same layout).
int TiffOrientation(const unsigned char* t, size_t n)
{
    if (n < 8)
        return 1;
    const bool bLittle = t[0] == 'I' && t[1] == 'I';
    if (!bLittle && !(t[0] == 'M' && t[1] == 'M'))
        return 1;
    auto u16 = [&](size_t at) {
        return bLittle ? static_cast<unsigned>(t[at] | (t[at + 1] << 8))
                       : static_cast<unsigned>((t[at] << 8) | t[at + 1]);
    };
    auto u32 = [&](size_t at) {
        return (static_cast<unsigned long>(u16(bLittle ? at + 2 : at)) << 16) |
               u16(bLittle ? at : at + 2);
    };
    const unsigned long ifd = u32(4);
    if (ifd > n || n - ifd < 2)
        return 1;
    const unsigned count = u16(ifd);
    for (unsigned e = 0; e < count; ++e)
    {
        const size_t at = ifd + 2 + 12 * static_cast<size_t>(e);
        if (at + 12 > n)
            return 1;
        // A SHORT holding one value, which stands in the entry itself.
        if (u16(at) == 274 && u16(at + 2) == 3 && u32(at + 4) == 1)
        {
            const unsigned value = u16(at + 8);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

int JpegOrientation(const unsigned char* h, size_t n)
{
    static const char exif[6] = {'E', 'x', 'i', 'f', 0, 0};
    size_t i = 2;
    while (i + 4 <= n)
    {
        if (h[i] != 0xFF)
            return 1;
        const unsigned char marker = h[i + 1];
        if (marker == 0xFF)
        {
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            i += 2;
            continue;
        }
        // The Exif segment stands before the frame; none follows the scan.
        if (marker == 0xDA || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                               marker != 0xC8 && marker != 0xCC))
            return 1;
        const size_t length = (h[i + 2] << 8) | h[i + 3];
        if (length < 2)
            return 1;
        const size_t body = i + 4;
        const size_t end = i + 2 + length < n ? i + 2 + length : n;
        if (marker == 0xE1 && end >= body + 6 && std::memcmp(h + body, exif, 6) == 0)
            return TiffOrientation(h + body + 6, end - body - 6);
        i += 2 + length;
    }
    return 1;
}
}

int PictureOrientationFromHeader(const unsigned char* head, size_t n)
{
    if (n >= 4 && head[0] == 0xFF && head[1] == 0xD8)
        return JpegOrientation(head, n);
    if (n >= 8 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                   (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42)))
        return TiffOrientation(head, n);
    return 1;
}

bool IsOrientationTurned(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}
