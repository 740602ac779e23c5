// picture_size.h: the pixel limit, and the first bytes that tell a file can be a picture.
#pragma once

#include <cstddef>

// Pictures above this many pixels are refused: decoded at 3 bytes a pixel
// they would take hundreds of megabytes before fitting shrinks them.
const long long MAX_PICTURE_PIXELS = 100000000LL;

// A pasted picture's file above this many bytes is refused before it is held
// whole: the largest picture taken, at 3 bytes a pixel, uncompressed.
const long long MAX_PASTED_BYTES = 3 * MAX_PICTURE_PIXELS;

// True when a picture of this size can be taken.
bool IsPictureSizeAllowed(long long width, long long height);

// True when a picture of this size has pixels, only too many: the one refusal the
// player is told the size of. An empty or negative side is no size at all.
bool IsPictureTooLarge(long long width, long long height);

// Enough of a file's start to tell whether it can be a picture.
const size_t PICTURE_SIGNATURE_BYTES = 16;

// The first n bytes of a file (up to PICTURE_SIGNATURE_BYTES) begin as a
// BMP, PNG, JPEG, TIFF, GIF, PCX, PNM or XPM file does: anything else is
// plainly no picture the game can read.
bool HasPictureSignature(const unsigned char* head, size_t n);
