// fitting.cpp: board geometry for a picture.
#include "core/fitting.h"

#include <algorithm>

namespace
{
// Whole cells needed to cover n pixels.
int CellsToCover(int n, int piece)
{
    int cells = n / piece;
    if (n - cells * piece > 0)
        ++cells;
    return cells;
}
}

void ScaleInto(int w, int h, int boxW, int boxH, int& outW, int& outH)
{
    // Extended precision decides where a product lands just below a whole
    // number (1600 x 630/1200 gives 839, not 840).
    const long double fx = static_cast<long double>(boxW) / w;
    const long double fy = static_cast<long double>(boxH) / h;
    const long double f = fy < fx ? fy : fx;
    // A long, narrow picture still keeps one pixel on its short side.
    outW = std::max(1, static_cast<int>(w * f));
    outH = std::max(1, static_cast<int>(h * f));
}

void LargestScaledSize(int nPieceSize, bool bSquare, int& w, int& h)
{
    // Pieces in the picture's proportions can take any width up to the board's.
    const int pieceW = bSquare ? std::clamp(nPieceSize, 1, BOARD_MAX_WIDTH) : 1;
    const int pieceH = bSquare ? std::clamp(nPieceSize, 1, BOARD_MAX_HEIGHT) : 1;
    w = pieceW * (BOARD_MAX_WIDTH / pieceW) - 10;
    h = pieceH * (BOARD_MAX_HEIGHT / pieceH) - 10;
}

FitResult FitPicture(int w, int h, int nPieceSize, bool bSquare, int eyeW, int eyeH)
{
    FitResult r;
    const long long s = nPieceSize;
    if (bSquare)
    {
        r.nPieceW = r.nPieceH = nPieceSize;
    }
    else if (w > h)
    {
        r.nPieceW = static_cast<int>(std::min<long long>(s * w / h, BOARD_MAX_WIDTH));
        r.nPieceH = nPieceSize;
    }
    else
    {
        r.nPieceW = nPieceSize;
        r.nPieceH = static_cast<int>(std::min<long long>(s * h / w, BOARD_MAX_HEIGHT));
    }
    // One whole piece must fit even where the settings allow more.
    r.nPieceW = std::min(r.nPieceW, BOARD_MAX_WIDTH);
    r.nPieceH = std::min(r.nPieceH, BOARD_MAX_HEIGHT);

    r.nMaxW = r.nPieceW * (BOARD_MAX_WIDTH / r.nPieceW);
    r.nMaxH = r.nPieceH * (BOARD_MAX_HEIGHT / r.nPieceH);

    ScaleInto(w, h, r.nMaxW - 10, r.nMaxH - 10, r.nScaledW, r.nScaledH);

    r.nCols = CellsToCover(r.nScaledW, r.nPieceW);
    r.nBoardW = r.nPieceW * r.nCols;
    r.nRows = CellsToCover(r.nScaledH, r.nPieceH);
    r.nBoardH = r.nPieceH * r.nRows;

    r.nPlaceX = (r.nBoardW - r.nScaledW) / 2;
    r.nPlaceY = (r.nBoardH - r.nScaledH) / 2;

    r.nReducedW = r.nScaledW - 2 * eyeW;
    r.nReducedH = r.nScaledH - 2 * eyeH;
    return r;
}
