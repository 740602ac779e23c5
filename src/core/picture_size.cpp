// picture_size.cpp: header sniffing for the picture formats the game reads.
#include "core/picture_size.h"

#include <cctype>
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

bool Jpeg(const unsigned char* head, size_t n, long long& w, long long& h)
{
    size_t i = 2;
    while (i + 9 < n)
    {
        if (head[i] != 0xFF)
            return false;
        const unsigned char marker = head[i + 1];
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
            h = Be16(head + i + 5);
            w = Be16(head + i + 7);
            return true;
        }
        i += 2 + Be16(head + i + 2);
    }
    return false;
}

// The screen of a GIF, or its largest frame where that is larger: the decoder
// makes every frame at the frame's own size, and a screen of a few pixels can
// hold frames of 65535 x 65535. Told only once every frame has been seen, or
// one seen is too large already.
bool Gif(const unsigned char* head, size_t n, long long& w, long long& h)
{
    w = Le16(head + 6);
    h = Le16(head + 8);
    if (n < 13)
        return true; // too short to hold a frame: the screen is all there is
    size_t i = 13;
    if (head[10] & 0x80)
        i += 3u << ((head[10] & 7) + 1);
    while (i < n)
    {
        if (head[i] == 0x2C)
        {
            if (i + 10 > n)
                return false;
            const long long fw = Le16(head + i + 5), fh = Le16(head + i + 7);
            if (fw * fh > w * h)
                w = fw, h = fh;
            if (!IsPictureSizeAllowed(w, h))
                return true;
            const unsigned char flags = head[i + 9];
            i += 10;
            if (flags & 0x80)
                i += 3u << ((flags & 7) + 1);
            ++i; // LZW code size
        }
        else if (head[i] == 0x21)
        {
            i += 2; // extension label
        }
        else
        {
            return true; // the trailer
        }
        while (i < n && head[i] != 0)
            i += head[i] + 1u;
        ++i;
    }
    return false;
}

// Next whitespace-separated number of a PNM header, skipping # comments.
bool PnmNumber(const unsigned char* head, size_t n, size_t& i, long long& value)
{
    while (i < n && (std::isspace(head[i]) || head[i] == '#'))
    {
        if (head[i] == '#')
            while (i < n && head[i] != '\n')
                ++i;
        else
            ++i;
    }
    if (i >= n || !std::isdigit(head[i]))
        return false;
    value = 0;
    while (i < n && std::isdigit(head[i]) && value < (1LL << 40))
        value = value * 10 + (head[i++] - '0');
    return true;
}

bool Tiff(const unsigned char* head, size_t n, long long& w, long long& h)
{
    const bool bLittle = head[0] == 'I';
    auto u16 = [&](size_t at) { return bLittle ? Le16(head + at) : Be16(head + at); };
    auto u32 = [&](size_t at) { return bLittle ? Le32(head + at) : Be32(head + at); };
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
            h = value, bHeight = true;
    }
    return bWidth && bHeight;
}

bool Xpm(const unsigned char* head, size_t n, long long& w, long long& h)
{
    // The first quoted string after the opening brace holds "width height ...".
    const void* brace = std::memchr(head, '{', n);
    if (!brace)
        return false;
    size_t i = static_cast<const unsigned char*>(brace) - head;
    while (i < n && head[i] != '"')
        ++i;
    ++i;
    return PnmNumber(head, n, i, w) && PnmNumber(head, n, i, h);
}
}

bool PictureSizeFromHeader(const unsigned char* head, size_t n, long long& w, long long& h)
{
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 24 && std::memcmp(head, png, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0)
    {
        w = Be32(head + 16);
        h = Be32(head + 20);
        return true;
    }
    if (n >= 10 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
        return Gif(head, n, w, h);
    if (n >= 26 && head[0] == 'B' && head[1] == 'M')
    {
        if (Le32(head + 14) == 12)
        {
            w = Le16(head + 18);
            h = Le16(head + 20);
            return true;
        }
        // Heights are negative for top-down rows.
        w = static_cast<int>(Le32(head + 18));
        h = static_cast<int>(Le32(head + 22));
        if (w < 0)
            w = -w;
        if (h < 0)
            h = -h;
        return true;
    }
    if (n >= 4 && head[0] == 0xFF && head[1] == 0xD8)
        return Jpeg(head, n, w, h);
    if (n >= 12 && head[0] == 0x0A && head[2] == 1)
    {
        w = static_cast<long long>(Le16(head + 8)) - Le16(head + 4) + 1;
        h = static_cast<long long>(Le16(head + 10)) - Le16(head + 6) + 1;
        return true;
    }
    if (n >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' && std::isspace(head[2]))
    {
        size_t i = 2;
        return PnmNumber(head, n, i, w) && PnmNumber(head, n, i, h);
    }
    if (n >= 8 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                   (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42)))
        return Tiff(head, n, w, h);
    if (n >= 9 && std::memcmp(head, "/* XPM */", 9) == 0)
        return Xpm(head, n, w, h);
    return false;
}

bool IsPictureSizeAllowed(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= MAX_PICTURE_PIXELS &&
           height <= MAX_PICTURE_PIXELS && width * height <= MAX_PICTURE_PIXELS;
}

bool HasPictureSignature(const unsigned char* head, size_t n)
{
    const auto startsWith = [&](const char* magic, size_t length) {
        return n >= length && std::memcmp(head, magic, length) == 0;
    };
    // PNM, which may open with white space and comment lines.
    if (n >= 1 && (head[0] == 'P' || head[0] == '#' || std::isspace(head[0])))
        return true;
    // PCX: its maker's byte.
    if (n >= 1 && head[0] == 0x0A)
        return true;
    return startsWith("\xFF\xD8", 2) || startsWith("\x89PNG", 4) || startsWith("GIF8", 4) ||
           startsWith("BM", 2) || startsWith("II*\0", 4) || startsWith("MM\0*", 4) ||
           startsWith("II+\0", 4) || startsWith("MM\0+", 4) || startsWith("/* XPM */", 9) ||
           startsWith("! XPM2", 6);
}
