// resume.h: a game kept on disk so that it survives a restart: the text and its strict reading.
#pragma once

#include <vector>
#include <wx/string.h>

#include "core/undo.h"

// The picture file a game was made from, as the working folder holds it.
struct PictureIdentity
{
    wxString strName;       // file name in the working folder
    long long nBytes = 0;   // its size
    long long nModified = 0; // its modification time, seconds since 1970
};

// The board a picture was fitted to: the settings that decided it and the grid they gave.
struct BoardIdentity
{
    int nPieceSize = 0;
    bool bSquare = true;
    int nCols = 0;
    int nRows = 0;
};

struct KeptGame
{
    PictureIdentity picture;
    BoardIdentity board;
    std::vector<int> map; // piece in each cell
    int nClip = -1;       // clipped cell, -1 for none
    int nSeconds = 0;
    std::vector<CellSwap> undo; // swaps that can be undone, the last one last
};

bool operator==(const PictureIdentity& a, const PictureIdentity& b);
bool operator==(const BoardIdentity& a, const BoardIdentity& b);

// The game as text; empty when it cannot be kept (a picture name holding a
// line break, or a game that breaks the rules checked by ReadKeptGame).
wxString KeptGameText(const KeptGame& game);

// Reads text written by KeptGameText. Anything else (another program's file,
// a cut-off or edited one, a map that is not a permutation or moves the eye's
// piece, a clip outside the board, a swap to undo that is not one of two
// cells in play) gives false and leaves game unchanged.
bool ReadKeptGame(const wxString& text, KeptGame& game);

// The kept game belongs to this picture and this board, and is still to be
// played: a won game starts afresh.
bool CanResume(const KeptGame& game, const PictureIdentity& picture, const BoardIdentity& board);
