// fitting.h: the arithmetic that turns a picture's size into a board of whole pieces.
#pragma once

const int BOARD_MAX_WIDTH = 960;
const int BOARD_MAX_HEIGHT = 640;

struct FitResult
{
    int nPieceW, nPieceH; // one piece
    int nMaxW, nMaxH;     // widest and tallest whole-piece board
    int nScaledW, nScaledH; // the picture after scaling
    int nCols, nRows;
    int nBoardW, nBoardH;
    int nPlaceX, nPlaceY; // top-left corner of the scaled picture on the board
    int nReducedW, nReducedH; // reduced copy; below 1 on an axis means none
};

// A w x h picture (both at least 1) scaled to fill boxW x boxH as far as its
// proportions allow, into outW x outH (each at least 1).
void ScaleInto(int w, int h, int boxW, int boxH, int& outW, int& outH);

// The largest size a picture is scaled to on a board of these pieces: every
// fitted picture's scaled size lies within it.
void LargestScaledSize(int nPieceSize, bool bSquare, int& w, int& h);

// Fits a picture of w x h pixels (both at least 1) to the board, with pieces
// of nPieceSize (40..640) on their shorter side, square or in the picture's
// proportions, and an eye icon of eyeW x eyeH for the reduced copy.
FitResult FitPicture(int w, int h, int nPieceSize, bool bSquare, int eyeW, int eyeH);
