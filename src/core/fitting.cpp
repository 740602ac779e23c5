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

    // Extended precision decides where a product lands just below a whole
    // number (1600 x 630/1200 gives 839, not 840).
    const long double fx = static_cast<long double>(r.nMaxW - 10) / w;
    const long double fy = static_cast<long double>(r.nMaxH - 10) / h;
    const long double f = fy < fx ? fy : fx;
    const long double sw = w * f;
    const long double sh = h * f;
    // A long, narrow picture still keeps one pixel on its short side.
    r.nScaledW = std::max(1, static_cast<int>(sw));
    r.nScaledH = std::max(1, static_cast<int>(sh));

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
