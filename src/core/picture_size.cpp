// picture_size.cpp: the pixel limit, and the first bytes of the picture formats the game reads.
#include "core/picture_size.h"

#include <cctype>
#include <cstring>

bool IsPictureSizeAllowed(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= MAX_PICTURE_PIXELS &&
           height <= MAX_PICTURE_PIXELS && width * height <= MAX_PICTURE_PIXELS;
}

bool IsPictureTooLarge(long long width, long long height)
{
    return width >= 1 && height >= 1 && !IsPictureSizeAllowed(width, height);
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
