// decode.h: one picture decoded for the board, in this process.
#pragma once
#include <cstddef>
#include <wx/image.h>
#include <wx/string.h>

#include "core/fitting.h"

// The largest size the board can show the picture at: pixels beyond it are
// never needed, so the decode can be reduced to just enough.
struct DecodeRequest
{
    int nMaxW = BOARD_MAX_WIDTH - 10;
    int nMaxH = BOARD_MAX_HEIGHT - 10;
};

struct DecodedPicture
{
    wxImage image;        // the pixels (alpha kept), possibly reduced, already upright
    int nFullW = 0;       // the picture's full size, upright: the fitting's geometry comes from it
    int nFullH = 0;
    bool bTooLarge = false; // refused undecoded: nFullW x nFullH is the size its header states
};

class PictureFile;

// Decodes the picture file's bytes with the toolkit's handler for their content, once
// their header has told a size within the pixel limit; false when it is not a picture
// the game can take, with out.bTooLarge set where that size was over the limit.
bool DecodePicture(const PictureFile& file, const DecodeRequest& request, DecodedPicture& out);

// The same for the file open on fd, read whole once (PictureFile::Read) and decoded from
// what was read. Reads with pread: the descriptor's offset is left alone.
bool DecodePicture(int fd, const DecodeRequest& request, DecodedPicture& out);

// The same for the file at path, opened here.
bool DecodePictureFile(const wxString& path, const DecodeRequest& request, DecodedPicture& out);

// Opens a picture file for reading: a plain file only (IsPlainFile), so that a FIFO, a
// device, a folder or the kernel's own files named like a picture are refused at once.
// -1 when refused.
int OpenPictureFile(const wxString& path);

// Scales the pixels down to the largest size the request allows, so that no
// more pixels than the board shows have to travel from the decoder to the
// game. A picture smaller than that is left as it is.
void ScaleForBoard(DecodedPicture& picture, const DecodeRequest& request);

// Reads up to n bytes of the file fd at offset, whatever its own offset; how many came.
size_t ReadAt(int fd, unsigned char* data, size_t n, long long offset);
