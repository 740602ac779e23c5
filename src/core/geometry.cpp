// geometry.cpp: the board grid.
#include "core/geometry.h"

wxRect CellFromPoint(const wxPoint& pt, int pieceW, int pieceH)
{
    // A zero size would divide by zero in the remainder below.
    if (pieceW == 0 || pieceH == 0)
        return wxRect(0, 0, 0, 0);
    // C++ remainder truncates toward zero, so -w < x < 0 maps to column 0.
    return wxRect(pt.x - pt.x % pieceW, pt.y - pt.y % pieceH, pieceW, pieceH);
}

int CellIndex(const wxRect& cell, int nCols)
{
    // With 8 columns, the 40x40 cell at (120, 40) is 3 + 8 * 1 = 11. The cell must not have a zero
    // side.
    return cell.x / cell.width + nCols * (cell.y / cell.height);
}

wxRect CellRect(int index, int nCols, int pieceW, int pieceH)
{
    // The inverse of CellIndex: 11 on 8 columns is column 3, row 1.
    return wxRect((index % nCols) * pieceW, (index / nCols) * pieceH, pieceW, pieceH);
}

bool CellOnBoard(const wxRect& cell, int nCols, int nRows)
{
    // Must come first, as it keeps zero sizes out of the divisions below.
    if (cell.width <= 0 || cell.height <= 0 || cell.x < 0 || cell.y < 0)
        return false;
    if (cell.x % cell.width != 0 || cell.y % cell.height != 0)
        return false;
    return cell.x / cell.width < nCols && cell.y / cell.height < nRows;
}

bool IsSameCell(const wxPoint& pt, const wxRect& current, const wxRect& cell)
{
    if (current.x == cell.x && current.y == cell.y)
        return true;
    const int band = 5;
    // For a cell from 40 with width 40, x up to 45 or from 75 is in the band.
    return pt.x <= cell.x + band || pt.x >= cell.x + cell.width - band ||
           pt.y <= cell.y + band || pt.y >= cell.y + cell.height - band;
}

bool Overlaps(const wxRect& a, const wxRect& b)
{
    // Strict comparisons: rectangles that merely touch do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}
