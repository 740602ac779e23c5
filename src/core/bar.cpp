// bar.cpp: placement and hit test of the button bar.
#include "core/bar.h"

#include <algorithm>
#include <cstdlib>

#include "core/dwell.h"
#include "core/geometry.h"

namespace
{
// The layouts beside the cell: to the right swap touches the cell and clip is
// the far button; to the left clip comes first and swap touches the cell.
BarLayout Beside(const wxRect& cell, int nSide, bool bClipped, int n)
{
    BarLayout bar;
    bar.nSide = nSide;
    bar.nButton = n;
    const int nWidth = bClipped ? 2 * n : n;
    if (nSide == BAR_RIGHT)
    {
        bar.nFirst = bClipped ? 0 : 1;
        bar.rectSrc = wxRect(bClipped ? 0 : n, 0, nWidth, n);
        bar.rectBar = wxRect(cell.x + cell.width, cell.y, nWidth, n);
    }
    else
    {
        bar.nFirst = 1;
        bar.rectSrc = wxRect(n, 0, nWidth, n);
        bar.rectBar = wxRect(cell.x - nWidth, cell.y, nWidth, n);
    }
    return bar;
}

// The bar of n-pixel buttons above or below cell, in the right-hand order of
// its buttons, as near the cell's column as the board allows but never at x 0.
BarLayout OverOrUnder(const wxRect& cell, const wxSize& board, bool bClipped, int n, int nSide)
{
    BarLayout bar = Beside(cell, BAR_RIGHT, bClipped, n);
    bar.nSide = nSide;
    bar.rectBar.x = std::max(1, std::min(cell.x, board.x - bar.rectBar.width));
    bar.rectBar.y = nSide == BAR_ABOVE ? cell.y - n : cell.y + cell.height;
    return bar;
}

bool WhollyOnBoard(const wxRect& r, const wxSize& board)
{
    // No button of a bar at x 0 or less answers.
    return r.x > 0 && r.y >= 0 && r.x + r.width <= board.x && r.y + r.height <= board.y;
}

// The bar of n-pixel buttons beside, above or below cell, where the buttons'
// own size puts it: it may reach past the board's bottom or right edge.
BarLayout PlaceOwnSize(const wxRect& cell, const wxSize& board, bool bClipped, int n)
{
    // Two buttons' width is asked for even when only the clip button shows.
    const bool bRoomRight = board.x - (cell.x + cell.width) - 2 * n > 0;
    BarLayout bar = Beside(cell, bRoomRight ? BAR_RIGHT : BAR_LEFT, bClipped, n);
    if (bar.rectBar.x > 0)
        return bar;

    // No button of a bar at x 0 or less answers, which would leave a narrow
    // board unwinnable. Over the cell the bar would be under the resting
    // pointer, whose next tremor would start a press nobody chose.
    bar = Beside(cell, BAR_RIGHT, bClipped, n);
    if (bar.rectBar.GetRight() < board.x)
        return bar;
    if (cell.y - n >= 0)
        return OverOrUnder(cell, board, bClipped, n, BAR_ABOVE);
    if (cell.y + cell.height + n <= board.y)
        return OverOrUnder(cell, board, bClipped, n, BAR_BELOW);
    // A board one row high and too narrow for the bar beside the cell: to the
    // right of it after all, in the window beyond the picture.
    return Beside(cell, BAR_RIGHT, bClipped, n);
}


// A bar of larger buttons wholly on the board, in the same order of places:
// beside the cell (level with it as far as the board lets it), the side with
// room first, then above or below it; never over the cell nor under the
// pointer. False when the board has no such place.
bool PlaceWhole(const wxRect& cell, const wxSize& board, bool bClipped, int n, const wxPoint& pt,
                int nCameFrom, BarLayout& bar)
{
    const bool bRoomRight = board.x - (cell.x + cell.width) - 2 * n > 0;
    const int y = std::min(cell.y, board.y - n);
    BarLayout right = Beside(cell, BAR_RIGHT, bClipped, n);
    BarLayout left = Beside(cell, BAR_LEFT, bClipped, n);
    right.rectBar.y = left.rectBar.y = y;
    const BarLayout above = OverOrUnder(cell, board, bClipped, n, BAR_ABOVE);
    const BarLayout below = OverOrUnder(cell, board, bClipped, n, BAR_BELOW);
    const BarLayout* came = nCameFrom == BAR_RIGHT  ? &right
                            : nCameFrom == BAR_LEFT  ? &left
                            : nCameFrom == BAR_ABOVE ? &above
                            : nCameFrom == BAR_BELOW ? &below
                                                     : nullptr;
    const std::initializer_list<const BarLayout*> places = {
        came, bRoomRight ? &right : &left, bRoomRight ? &left : &right, &above, &below};
    for (const BarLayout* place : places)
    {
        if (place == nullptr)
            continue;
        const wxRect& r = place->rectBar;
        if (WhollyOnBoard(r, board) && !Overlaps(r, cell) && !Overlaps(r, wxRect(pt.x, pt.y, 1, 1)))
        {
            bar = *place;
            return true;
        }
    }
    return false;
}
}

int ButtonPercent(int percent)
{
    for (int size : BUTTON_SIZES)
        if (size == percent)
            return percent;
    return 100;
}

int ScaledButton(int nBase, int percent)
{
    return nBase * ButtonPercent(percent) / 100;
}

BarLayout PlaceBar(const wxRect& cell, const wxSize& board, bool bClipped, int nButton,
                   const wxPoint& pt, int nCameFrom)
{
    BarLayout bar;
    if (nButton > BAR_BUTTON && PlaceWhole(cell, board, bClipped, nButton, pt, nCameFrom, bar))
        return bar;
    for (auto size = std::rbegin(BUTTON_SIZES); size != std::rend(BUTTON_SIZES); ++size)
    {
        const int n = ScaledButton(BAR_BUTTON, *size);
        if (n < nButton && n > BAR_BUTTON &&
            PlaceWhole(cell, board, bClipped, n, pt, nCameFrom, bar))
            return bar;
    }
    const int n = BAR_BUTTON;
    if (nCameFrom == BAR_LEFT || nCameFrom == BAR_RIGHT)
    {
        bar = Beside(cell, nCameFrom, bClipped, n);
        if (WhollyOnBoard(bar.rectBar, board))
            return bar;
    }
    else if (nCameFrom == BAR_ABOVE || nCameFrom == BAR_BELOW)
    {
        bar = OverOrUnder(cell, board, bClipped, n, nCameFrom);
        if (WhollyOnBoard(bar.rectBar, board) && !Overlaps(bar.rectBar, cell))
            return bar;
    }
    return PlaceOwnSize(cell, board, bClipped, n);
}

int SideCameFrom(const wxPoint& ptFrom, const wxPoint& ptTo)
{
    const int dx = ptTo.x - ptFrom.x, dy = ptTo.y - ptFrom.y;
    if (dx == 0 && dy == 0)
        return BAR_NONE;
    if (std::abs(dy) > std::abs(dx))
        return dy > 0 ? BAR_ABOVE : BAR_BELOW;
    return dx > 0 ? BAR_LEFT : BAR_RIGHT;
}

int BarColumnAt(const wxRect& rectBar, int nSide, bool bClipped, const wxPoint& pt, int nButton)
{
    const bool bInside = rectBar.x < pt.x && pt.x < rectBar.x + rectBar.width &&
                         rectBar.y < pt.y && pt.y < rectBar.y + rectBar.height &&
                         rectBar.x > 0;
    if (!bInside || nButton <= 0)
        return -1;
    const int k = (pt.x - rectBar.x) / nButton;
    if (nSide == BAR_RIGHT || nSide == BAR_ABOVE || nSide == BAR_BELOW)
        return bClipped ? k : k + 1;
    if (nSide == BAR_LEFT)
        return k + 1;
    return -1;
}

wxRect BarButtonRect(const wxRect& rectBar, int nFirst, int column, int nButton)
{
    return wxRect(rectBar.x + (column - nFirst) * nButton, rectBar.y, nButton, nButton);
}

int BarColumnNear(const wxRect& rectBar, int nFirst, bool bClipped, const wxPoint& pt,
                  int nTolerancePx, const wxRect& rectCell, int nButton)
{
    int best = -1;
    if (!rectCell.IsEmpty() && DistanceToRect(pt, rectCell) == 0)
        return best;
    nTolerancePx = ToleranceFor(nTolerancePx, wxSize(nButton, nButton));
    double bestDistance = 0;
    const int nButtons = bClipped ? 2 : 1;
    for (int column = nFirst; column < nFirst + nButtons; ++column)
    {
        const wxRect button = BarButtonRect(rectBar, nFirst, column, nButton);
        const double d = DistanceToRect(pt, button);
        if (HoldsArea(false, pt, button, nTolerancePx) && (best < 0 || d < bestDistance))
        {
            best = column;
            bestDistance = d;
        }
    }
    return best;
}
