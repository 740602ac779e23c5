// answer.h: a decoder's answer to the game, written in a file in memory and read back strictly.
#pragma once

#include "decoder/decode.h"

// Decodes the picture file open on picture for request and writes the answer into the
// empty file answer: the picture scaled for the board, or the refusal of one too large
// (the size its header states). Returns the decoder's exit status: 0 for a picture,
// DECODER_TOO_LARGE_STATUS for a refusal for size, anything else for an unreadable file.
int DecodeToAnswer(int picture, int answer, const DecodeRequest& request);

// Reads and checks a decoder's answer from the file fd: a header, then exactly the pixels
// it announces; or a refusal for size, the header alone (out.bTooLarge, with the size).
// False, with out untouched, for anything else.
bool ReadDecoderAnswer(int fd, DecodedPicture& out);
