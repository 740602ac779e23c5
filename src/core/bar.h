// bar.h: where the pop-up button bar stands and which of its buttons is under a point.
#pragma once

#include <wx/gdicmn.h>

// The strip holds 72x72 button faces: columns 0 swap, 1 clip, 2 swap;
// row 0 normal, row 1 highlighted. Larger buttons are the same strip drawn
// larger, every size in proportion.
const int BAR_BUTTON = 72;

// Where the bar stands next to its cell. Above and below serve only boards too
// narrow for a bar beside the cell.
enum
{
    BAR_NONE = 0,
    BAR_RIGHT = 1,
    BAR_LEFT = 2,
    BAR_ABOVE = 3,
    BAR_BELOW = 4
};

// The sizes a player may give the buttons, in percent of their own size.
const int BUTTON_SIZES[] = {100, 150, 200};

// percent when it is one of BUTTON_SIZES, else 100.
int ButtonPercent(int percent);

// A button of nBase pixels drawn at percent of its size.
int ScaledButton(int nBase, int percent);

struct BarLayout
{
    int nSide;      // BAR_RIGHT, BAR_LEFT, BAR_ABOVE or BAR_BELOW
    int nFirst;     // strip column of the leftmost button
    wxRect rectSrc; // part of strip row 0 shown, in the strip drawn at nButton
    wxRect rectBar; // place on the board
    int nButton = BAR_BUTTON; // side of each button
};

// The bar beside cell on a board of the given size: to the right when more
// than two buttons' width of board remains there, else to the left. Where the
// left place would start at x 0 or less, so that no button could be pressed,
// the bar goes where it can be pressed without covering the cell: to its
// right, above it or below it.
// Buttons are nButton pixels square (the strip's faces drawn at that size).
// Larger than their own size, the bar stands wholly on the board, beside the
// cell and level with it as far as the board lets it (the side with room
// first, then the other), or above or below it, and never under the resting
// pointer pt; on a board with no such place for it, it takes the next smaller
// of the sizes offered that has one, down to the buttons' own size (nButton
// of the layout says which), placed as above without regard to pt.
// nCameFrom, when not BAR_NONE, is the side to take first wherever the bar
// stands there wholly on the board and can be pressed.
BarLayout PlaceBar(const wxRect& cell, const wxSize& board, bool bClipped,
                   int nButton = BAR_BUTTON, const wxPoint& pt = wxPoint(-1, -1),
                   int nCameFrom = BAR_NONE);

// The side of a cell a pointer moving from ptFrom to ptTo came from (BAR_LEFT
// for a move to the right), along the move's longer axis; BAR_NONE for no move.
// A gaze that reads on goes away from that side, so a bar there stays out of
// its path, and the hand that just came that way goes back to it.
int SideCameFrom(const wxPoint& ptFrom, const wxPoint& ptTo);

// Strip column of the button under pt, or -1. Strict bounds: the bar's
// leftmost column and top row answer for no button, and neither does a bar
// whose left edge is at x 0 or less.
int BarColumnAt(const wxRect& rectBar, int nSide, bool bClipped, const wxPoint& pt,
                int nButton = BAR_BUTTON);

// Where the button of strip column column stands on a bar whose leftmost
// button is strip column nFirst.
wxRect BarButtonRect(const wxRect& rectBar, int nFirst, int column, int nButton = BAR_BUTTON);

// The strip column of the bar button nearest pt that lies within
// nTolerancePx of it, or -1. A pointer in rectCell, the cell the bar serves,
// rests on that cell: on a small cell its centre may lie within the tolerance
// of a button, which must not press itself under a pointer that stayed put.
int BarColumnNear(const wxRect& rectBar, int nFirst, bool bClipped, const wxPoint& pt,
                  int nTolerancePx, const wxRect& rectCell, int nButton = BAR_BUTTON);
