// bar.cpp: placement and hit test of the button bar.
#include "core/bar.h"

#include <algorithm>

#include "core/dwell.h"

namespace
{
// The layouts beside the cell: to the right swap touches the cell and clip is
// the far button; to the left clip comes first and swap touches the cell.
BarLayout Beside(const wxRect& cell, int nSide, bool bClipped, int nButton)
{
    BarLayout bar;
    bar.nSide = nSide;
    const int nWidth = bClipped ? 2 * nButton : nButton;
    if (nSide == BAR_RIGHT)
    {
        bar.nFirst = bClipped ? 0 : 1;
        bar.rectSrc = wxRect(bClipped ? 0 : nButton, 0, nWidth, nButton);
        bar.rectBar = wxRect(cell.x + cell.width, cell.y, nWidth, nButton);
    }
    else
    {
        bar.nFirst = 1;
        bar.rectSrc = wxRect(nButton, 0, nWidth, nButton);
        bar.rectBar = wxRect(cell.x - nWidth, cell.y, nWidth, nButton);
    }
    return bar;
}
}

BarLayout PlaceBar(const wxRect& cell, const wxSize& board, bool bClipped, int nButton)
{
    // Two buttons' width is asked for even when only the clip button shows.
    const bool bRoomRight = board.x - (cell.x + cell.width) - 2 * nButton > 0;
    const BarLayout table = Beside(cell, bRoomRight ? BAR_RIGHT : BAR_LEFT, bClipped, nButton);
    if (table.rectBar.x > 0)
        return table;

    // No button of a bar at x 0 or less answers, which would leave a narrow
    // board unwinnable. Over the cell the bar would be under the resting
    // pointer, whose next tremor would start a press nobody chose.
    BarLayout bar = Beside(cell, BAR_RIGHT, bClipped, nButton);
    if (bar.rectBar.GetRight() < board.x)
        return bar;
    // Above or below keeps the right-hand order of the buttons, and stands as
    // near the cell's column as the board allows, but never at x 0.
    bar.rectBar.x = std::max(1, std::min(cell.x, board.x - bar.rectBar.width));
    if (cell.y - nButton >= 0)
    {
        bar.nSide = BAR_ABOVE;
        bar.rectBar.y = cell.y - nButton;
        return bar;
    }
    if (cell.y + cell.height + nButton <= board.y)
    {
        bar.nSide = BAR_BELOW;
        bar.rectBar.y = cell.y + cell.height;
        return bar;
    }
    // A board one row high and too narrow for the bar beside the cell: to the
    // right of it after all, in the window beyond the picture.
    return Beside(cell, BAR_RIGHT, bClipped, nButton);
}

int BarColumnAt(const wxRect& rectBar, int nSide, bool bClipped, const wxPoint& pt,
                int nButton)
{
    const bool bInside = rectBar.x < pt.x && pt.x < rectBar.x + rectBar.width &&
                         rectBar.y < pt.y && pt.y < rectBar.y + rectBar.height &&
                         rectBar.x > 0;
    if (!bInside)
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
                  int nTolerancePx, int nButton)
{
    int best = -1;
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
