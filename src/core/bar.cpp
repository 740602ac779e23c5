// bar.cpp: placement and hit test of the button bar.
#include "core/bar.h"

#include <algorithm>

BarLayout PlaceBar(const wxRect& cell, int nBoardWidth, bool bClipped)
{
    BarLayout bar;
    bar.rectBar.y = cell.y;
    bar.rectBar.height = BAR_BUTTON;
    bar.rectSrc.y = 0;
    bar.rectSrc.height = BAR_BUTTON;
    // Two buttons' width is asked for even when only the clip button shows.
    if (nBoardWidth - (cell.x + cell.width) - 2 * BAR_BUTTON > 0)
    {
        bar.nSide = BAR_RIGHT;
        bar.nFirst = bClipped ? 0 : 1;
        bar.rectSrc.x = bClipped ? 0 : BAR_BUTTON;
        bar.rectSrc.width = bClipped ? 2 * BAR_BUTTON : BAR_BUTTON;
        bar.rectBar.x = cell.x + cell.width;
    }
    else
    {
        bar.nSide = BAR_LEFT;
        bar.nFirst = 1;
        bar.rectSrc.x = BAR_BUTTON;
        bar.rectSrc.width = bClipped ? 2 * BAR_BUTTON : BAR_BUTTON;
        bar.rectBar.x = cell.x - bar.rectSrc.width;
    }
    bar.rectBar.width = bar.rectSrc.width;
    // A bar at x 0 or less can never be pressed, which would leave a board one
    // or two narrow columns wide unwinnable: such a bar moves right, over the
    // board, as far as needed and no further.
    if (bar.rectBar.x <= 0)
        bar.rectBar.x = std::max(1, std::min(cell.x + cell.width, nBoardWidth - bar.rectBar.width));
    return bar;
}

int BarColumnAt(const wxRect& rectBar, int nSide, bool bClipped, const wxPoint& pt)
{
    const bool bInside = rectBar.x < pt.x && pt.x < rectBar.x + rectBar.width &&
                         rectBar.y < pt.y && pt.y < rectBar.y + rectBar.height &&
                         rectBar.x > 0;
    if (!bInside)
        return -1;
    const int k = (pt.x - rectBar.x) / BAR_BUTTON;
    if (nSide == BAR_RIGHT)
        return bClipped ? k : k + 1;
    if (nSide == BAR_LEFT)
        return k + 1;
    return -1;
}
