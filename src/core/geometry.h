// geometry.h: the board grid: cells as rectangles of board pixels, and their indices.
#pragma once

#include <wx/gdicmn.h>

// The cell that contains pt, for pieces of pieceW x pieceH pixels. All zero
// while no piece size is known. Not limited to the board: a point past the
// last column or row gives a cell past the board.
wxRect CellFromPoint(const wxPoint& pt, int pieceW, int pieceH);

// Index of a grid cell: x / w + cols * (y / h).
int CellIndex(const wxRect& cell, int nCols);

// The rectangle of cell number index on a board of nCols columns.
wxRect CellRect(int index, int nCols, int pieceW, int pieceH);

// True when cell is one whole cell of a board of nCols x nRows cells.
bool CellOnBoard(const wxRect& cell, int nCols, int nRows);

// The pointer is still on the current cell: same cell, or within the 5-pixel
// band along any border of the cell under it (hysteresis against jitter).
bool IsSameCell(const wxPoint& pt, const wxRect& current, const wxRect& cell);

// The two rectangles share a pixel (wxRect's own test lives in the GUI library).
bool Overlaps(const wxRect& a, const wxRect& b);
