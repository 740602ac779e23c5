// picture_size.cpp: header sniffing for the picture formats the game reads.
#include "core/picture_size.h"

#include <cctype>
#include <cstring>

namespace
{
unsigned Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
unsigned Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned long Be32(const unsigned char* p)
{
    return (static_cast<unsigned long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
unsigned long Le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned long>(p[3]) << 24);
}

bool Jpeg(const unsigned char* h, size_t n, long long& w, long long& hh)
{
    size_t i = 2;
    while (i + 9 < n)
    {
        if (h[i] != 0xFF)
            return false;
        const unsigned char marker = h[i + 1];
        if (marker == 0xFF)
        {
            ++i;
            continue;
        }
        const bool bStandalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
        if (bStandalone)
        {
            i += 2;
            continue;
        }
        const bool bFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                            marker != 0xC8 && marker != 0xCC;
        if (bFrame)
        {
            hh = Be16(h + i + 5);
            w = Be16(h + i + 7);
            return true;
        }
        i += 2 + Be16(h + i + 2);
    }
    return false;
}

// The screen of a GIF, or its largest frame where that is larger: the decoder
// makes every frame at the frame's own size, and a screen of a few pixels can
// hold frames of 65535 x 65535. Told only once every frame has been seen, or
// one seen is too large already.
bool Gif(const unsigned char* h, size_t n, long long& w, long long& hh)
{
    w = Le16(h + 6);
    hh = Le16(h + 8);
    if (n < 13)
        return true; // too short to hold a frame: the screen is all there is
    size_t i = 13;
    if (h[10] & 0x80)
        i += 3u << ((h[10] & 7) + 1);
    while (i < n)
    {
        if (h[i] == 0x2C)
        {
            if (i + 10 > n)
                return false;
            const long long fw = Le16(h + i + 5), fh = Le16(h + i + 7);
            if (fw * fh > w * hh)
                w = fw, hh = fh;
            if (!IsPictureSizeAllowed(w, hh))
                return true;
            const unsigned char flags = h[i + 9];
            i += 10;
            if (flags & 0x80)
                i += 3u << ((flags & 7) + 1);
            ++i; // LZW code size
        }
        else if (h[i] == 0x21)
        {
            i += 2; // extension label
        }
        else
        {
            return true; // the trailer
        }
        while (i < n && h[i] != 0)
            i += h[i] + 1u;
        ++i;
    }
    return false;
}

// Next whitespace-separated number of a PNM header, skipping # comments.
bool PnmNumber(const unsigned char* h, size_t n, size_t& i, long long& value)
{
    while (i < n && (std::isspace(h[i]) || h[i] == '#'))
    {
        if (h[i] == '#')
            while (i < n && h[i] != '\n')
                ++i;
        else
            ++i;
    }
    if (i >= n || !std::isdigit(h[i]))
        return false;
    value = 0;
    while (i < n && std::isdigit(h[i]) && value < (1LL << 40))
        value = value * 10 + (h[i++] - '0');
    return true;
}

bool Tiff(const unsigned char* h, size_t n, long long& w, long long& hh)
{
    const bool bLittle = h[0] == 'I';
    auto u16 = [&](size_t at) { return bLittle ? Le16(h + at) : Be16(h + at); };
    auto u32 = [&](size_t at) { return bLittle ? Le32(h + at) : Be32(h + at); };
    const unsigned long ifd = u32(4);
    if (ifd + 2 > n)
        return false;
    const unsigned count = u16(ifd);
    bool bWidth = false, bHeight = false;
    for (unsigned e = 0; e < count; ++e)
    {
        const size_t at = ifd + 2 + 12 * static_cast<size_t>(e);
        if (at + 12 > n)
            return false;
        const unsigned tag = u16(at);
        const unsigned type = u16(at + 2);
        const unsigned long value = type == 3 ? u16(at + 8) : u32(at + 8);
        if (tag == 256)
            w = value, bWidth = true;
        else if (tag == 257)
            hh = value, bHeight = true;
    }
    return bWidth && bHeight;
}

bool Xpm(const unsigned char* h, size_t n, long long& w, long long& hh)
{
    // The first quoted string after the opening brace holds "width height ...".
    const void* brace = std::memchr(h, '{', n);
    if (!brace)
        return false;
    size_t i = static_cast<const unsigned char*>(brace) - h;
    while (i < n && h[i] != '"')
        ++i;
    ++i;
    return PnmNumber(h, n, i, w) && PnmNumber(h, n, i, hh);
}
}

bool PictureSizeFromHeader(const unsigned char* h, size_t n, long long& w, long long& hh)
{
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 24 && std::memcmp(h, png, 8) == 0 && std::memcmp(h + 12, "IHDR", 4) == 0)
    {
        w = Be32(h + 16);
        hh = Be32(h + 20);
        return true;
    }
    if (n >= 10 && (std::memcmp(h, "GIF87a", 6) == 0 || std::memcmp(h, "GIF89a", 6) == 0))
        return Gif(h, n, w, hh);
    if (n >= 26 && h[0] == 'B' && h[1] == 'M')
    {
        if (Le32(h + 14) == 12)
        {
            w = Le16(h + 18);
            hh = Le16(h + 20);
            return true;
        }
        // Heights are negative for top-down rows.
        w = static_cast<int>(Le32(h + 18));
        hh = static_cast<int>(Le32(h + 22));
        if (w < 0)
            w = -w;
        if (hh < 0)
            hh = -hh;
        return true;
    }
    if (n >= 4 && h[0] == 0xFF && h[1] == 0xD8)
        return Jpeg(h, n, w, hh);
    if (n >= 12 && h[0] == 0x0A && h[2] == 1)
    {
        w = static_cast<long long>(Le16(h + 8)) - Le16(h + 4) + 1;
        hh = static_cast<long long>(Le16(h + 10)) - Le16(h + 6) + 1;
        return true;
    }
    if (n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6' && std::isspace(h[2]))
    {
        size_t i = 2;
        return PnmNumber(h, n, i, w) && PnmNumber(h, n, i, hh);
    }
    if (n >= 8 && ((h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0) ||
                   (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42)))
        return Tiff(h, n, w, hh);
    if (n >= 9 && std::memcmp(h, "/* XPM */", 9) == 0)
        return Xpm(h, n, w, hh);
    return false;
}

bool IsPictureSizeAllowed(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= MAX_PICTURE_PIXELS &&
           height <= MAX_PICTURE_PIXELS && width * height <= MAX_PICTURE_PIXELS;
}
