// bar.h: where the pop-up button bar stands and which of its buttons is under a point.
#pragma once

#include <wx/gdicmn.h>

// The strip holds 72x72 button faces: columns 0 swap, 1 clip, 2 swap;
// row 0 normal, row 1 highlighted.
const int BAR_BUTTON = 72;

enum
{
    BAR_NONE = 0,
    BAR_RIGHT = 1,
    BAR_LEFT = 2
};

struct BarLayout
{
    int nSide;      // BAR_RIGHT or BAR_LEFT
    int nFirst;     // strip column of the leftmost button
    wxRect rectSrc; // part of strip row 0 shown
    wxRect rectBar; // place on the board
};

// The bar beside cell on a board nBoardWidth pixels wide: to the right when
// more than two buttons' width of board remains there, else to the left;
// never at x 0 or less, where no button could be pressed.
BarLayout PlaceBar(const wxRect& cell, int nBoardWidth, bool bClipped);

// Strip column of the button under pt, or -1. Strict bounds: the bar's
// leftmost column and top row answer for no button, and neither does a bar
// whose left edge is at x 0 or less.
int BarColumnAt(const wxRect& rectBar, int nSide, bool bClipped, const wxPoint& pt);
