// picture_size.cpp: the pixel limit.
#include "core/picture_size.h"

bool IsPictureSizeAllowed(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= MAX_PICTURE_PIXELS &&
           height <= MAX_PICTURE_PIXELS && width * height <= MAX_PICTURE_PIXELS;
}
