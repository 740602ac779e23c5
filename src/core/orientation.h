// orientation.h: which way up a photo was taken, read from the orientation tag of a JPEG or TIFF.
#pragma once

#include <cstddef>

// The orientation tag's value (1 upright, 2-8 mirrored and/or turned by a
// quarter) from the Exif data of a JPEG or the first directory of a TIFF whose
// first n bytes are head; 1 when there is none or it cannot be read.
int PictureOrientationFromHeader(const unsigned char* head, size_t n);

// True when the picture must be turned by a quarter to stand upright, so that
// its stored width is its upright height.
bool IsOrientationTurned(int orientation);
