// decode.h: one picture file decoded for the board, in this process.
#pragma once
#include <wx/image.h>
#include <wx/string.h>

// What the fitting will ask of the picture, so the decode can be reduced to just enough.
struct DecodeRequest
{
    int nPieceSize = 80;   // MyOptions::GetPieceSize()
    bool bSquare = true;   // MyOptions::IsSquare()
    int nEyeW = 76, nEyeH = 76; // OnScrMenuBtn size
};

struct DecodedPicture
{
    wxImage image;        // the pixels (alpha kept), possibly reduced, already upright
    int nFullW = 0;       // the picture's full size, upright: the fitting's geometry comes from it
    int nFullH = 0;
};

// Decodes the regular file open on fd with the toolkit's handler for its content,
// once its header has told a size within the pixel limit; false when it is not a
// picture the game can take. Reads with pread: the descriptor's offset is left alone.
bool DecodePicture(int fd, const DecodeRequest& request, DecodedPicture& out);

// The same for the file at path, opened here.
bool DecodePictureFile(const wxString& path, const DecodeRequest& request, DecodedPicture& out);

// Scales the pixels down to the size the fitting will scale them to, the same
// way it does, so that the board comes out the same while no more pixels than
// the board shows have to travel from the decoder to the game. A picture that
// the fitting would enlarge is left as it is.
void ScaleForBoard(DecodedPicture& picture, const DecodeRequest& request);
