// decode_reply.h: what the decoder process sends back: a fixed header, then the pixels.
#pragma once

#include <cstddef>

// The decoded picture's sizes, whether an alpha plane follows its RGB bytes, and
// the colour that stands for transparent pixels in formats that mark them so.
// Or, for a picture refused before decoding for the size its header states, that
// size alone: no pixels, and nothing else set.
struct ReplyHeader
{
    int nWidth = 0, nHeight = 0; // the pixels sent
    int nFullW = 0, nFullH = 0;  // the picture's full size, which the fitting works from
    bool bAlpha = false;
    bool bMask = false;
    unsigned char nMaskRed = 0, nMaskGreen = 0, nMaskBlue = 0;
    bool bTooLarge = false;
};

const size_t REPLY_HEADER_BYTES = 28;

// No side of a full picture is longer: beyond the largest any handled format can
// state, and small enough that the fitting's arithmetic stays in range.
const int MAX_FULL_SIDE = 1 << 20;

void EncodeReplyHeader(const ReplyHeader& header, unsigned char* out);

// The header of a refusal for size: the full size the picture's header states, alone.
ReplyHeader TooLargeReply(int nFullW, int nFullH);

// The decoder's exit status when its answer is a refusal for size, so that neither
// a picture nor a refusal is read from a decoder that meant the other.
const int DECODER_TOO_LARGE_STATUS = 7;

// Reads a header from REPLY_HEADER_BYTES bytes; false unless it is well formed and
// describes a picture the game can take, or a refusal of one that is too large.
bool DecodeReplyHeader(const unsigned char* bytes, ReplyHeader& out);

// How many pixel bytes follow a valid header: RGB, then alpha if any.
size_t ReplyPixelBytes(const ReplyHeader& header);
