// bar.cpp: placement and hit test of the button bar.
#include "core/bar.h"

#include <algorithm>

namespace
{
// The layouts beside the cell: to the right swap touches the cell and clip is
// the far button; to the left clip comes first and swap touches the cell.
BarLayout Beside(const wxRect& cell, int nSide, bool bClipped)
{
    BarLayout bar;
    bar.nSide = nSide;
    const int nWidth = bClipped ? 2 * BAR_BUTTON : BAR_BUTTON;
    if (nSide == BAR_RIGHT)
    {
        bar.nFirst = bClipped ? 0 : 1;
        bar.rectSrc = wxRect(bClipped ? 0 : BAR_BUTTON, 0, nWidth, BAR_BUTTON);
        bar.rectBar = wxRect(cell.x + cell.width, cell.y, nWidth, BAR_BUTTON);
    }
    else
    {
        bar.nFirst = 1;
        bar.rectSrc = wxRect(BAR_BUTTON, 0, nWidth, BAR_BUTTON);
        bar.rectBar = wxRect(cell.x - nWidth, cell.y, nWidth, BAR_BUTTON);
    }
    return bar;
}
}

BarLayout PlaceBar(const wxRect& cell, const wxSize& board, bool bClipped)
{
    // Two buttons' width is asked for even when only the clip button shows.
    const bool bRoomRight = board.x - (cell.x + cell.width) - 2 * BAR_BUTTON > 0;
    const BarLayout table = Beside(cell, bRoomRight ? BAR_RIGHT : BAR_LEFT, bClipped);
    if (table.rectBar.x > 0)
        return table;

    // No button of a bar at x 0 or less answers, which would leave a narrow
    // board unwinnable. Over the cell the bar would be under the resting
    // pointer, whose next tremor would start a press nobody chose.
    BarLayout bar = Beside(cell, BAR_RIGHT, bClipped);
    if (bar.rectBar.GetRight() < board.x)
        return bar;
    // Above or below keeps the right-hand order of the buttons, and stands as
    // near the cell's column as the board allows, but never at x 0.
    bar.rectBar.x = std::max(1, std::min(cell.x, board.x - bar.rectBar.width));
    if (cell.y - BAR_BUTTON >= 0)
    {
        bar.nSide = BAR_ABOVE;
        bar.rectBar.y = cell.y - BAR_BUTTON;
        return bar;
    }
    if (cell.y + cell.height + BAR_BUTTON <= board.y)
    {
        bar.nSide = BAR_BELOW;
        bar.rectBar.y = cell.y + cell.height;
        return bar;
    }
    // A board one row high and too narrow for the bar beside the cell: to the
    // right of it after all, in the window beyond the picture.
    return Beside(cell, BAR_RIGHT, bClipped);
}

int BarColumnAt(const wxRect& rectBar, int nSide, bool bClipped, const wxPoint& pt)
{
    const bool bInside = rectBar.x < pt.x && pt.x < rectBar.x + rectBar.width &&
                         rectBar.y < pt.y && pt.y < rectBar.y + rectBar.height &&
                         rectBar.x > 0;
    if (!bInside)
        return -1;
    const int k = (pt.x - rectBar.x) / BAR_BUTTON;
    if (nSide == BAR_RIGHT || nSide == BAR_ABOVE || nSide == BAR_BELOW)
        return bClipped ? k : k + 1;
    if (nSide == BAR_LEFT)
        return k + 1;
    return -1;
}
