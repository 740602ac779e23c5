// bar.cpp: placement and hit test of the button bar.
#include "core/bar.h"

#include <algorithm>

#include "core/dwell.h"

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

// The bar of n-pixel buttons beside, above or below cell. bWhole asks for a
// bar wholly on the board (false when there is none); without it a bar may
// reach past the board's bottom or right edge, as the buttons' own size does.
bool Place(const wxRect& cell, const wxSize& board, bool bClipped, int n, bool bWhole,
           BarLayout& bar)
{
    // Two buttons' width is asked for even when only the clip button shows.
    const bool bRoomRight = board.x - (cell.x + cell.width) - 2 * n > 0;
    bar = Beside(cell, bRoomRight ? BAR_RIGHT : BAR_LEFT, bClipped, n);
    // Larger buttons are lifted to stay on the board; beside the cell they
    // never cover it, whatever their height.
    const int nLowest = board.y - n;
    if (bWhole)
    {
        if (nLowest < 0)
            return false;
        bar.rectBar.y = std::min(bar.rectBar.y, nLowest);
    }
    if (bar.rectBar.x > 0)
        return true;

    // No button of a bar at x 0 or less answers, which would leave a narrow
    // board unwinnable. Over the cell the bar would be under the resting
    // pointer, whose next tremor would start a press nobody chose.
    bar = Beside(cell, BAR_RIGHT, bClipped, n);
    if (bWhole)
        bar.rectBar.y = std::min(bar.rectBar.y, nLowest);
    if (bar.rectBar.GetRight() < board.x)
        return true;
    // Above or below keeps the right-hand order of the buttons, and stands as
    // near the cell's column as the board allows, but never at x 0.
    bar.rectBar.x = std::max(1, std::min(cell.x, board.x - bar.rectBar.width));
    if (bWhole && bar.rectBar.GetRight() >= board.x)
        return false;
    if (cell.y - n >= 0)
    {
        bar.nSide = BAR_ABOVE;
        bar.rectBar.y = cell.y - n;
        return true;
    }
    if (cell.y + cell.height + n <= board.y)
    {
        bar.nSide = BAR_BELOW;
        bar.rectBar.y = cell.y + cell.height;
        return true;
    }
    // A board one row high and too narrow for the bar beside the cell: to the
    // right of it after all, in the window beyond the picture.
    bar = Beside(cell, BAR_RIGHT, bClipped, n);
    return !bWhole;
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

BarLayout PlaceBar(const wxRect& cell, const wxSize& board, bool bClipped, int nButton)
{
    BarLayout bar;
    if (nButton > BAR_BUTTON && Place(cell, board, bClipped, nButton, true, bar))
        return bar;
    for (auto size = std::rbegin(BUTTON_SIZES); size != std::rend(BUTTON_SIZES); ++size)
    {
        const int n = ScaledButton(BAR_BUTTON, *size);
        if (n < nButton && n > BAR_BUTTON && Place(cell, board, bClipped, n, true, bar))
            return bar;
    }
    Place(cell, board, bClipped, BAR_BUTTON, false, bar);
    return bar;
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
