// picture_size.h: the pixel limit on the pictures the game takes.
#pragma once

// Pictures above this many pixels are refused: decoded at 3 bytes a pixel
// they would take hundreds of megabytes before fitting shrinks them.
const long long MAX_PICTURE_PIXELS = 100000000LL;

// True when a picture of this size can be taken.
bool IsPictureSizeAllowed(long long width, long long height);
