// eye.cpp: the eye-button gesture.
#include "core/eye.h"

#include <algorithm>

#include "core/dwell.h"

bool EyeGesture(int& state, const wxRect& cell, const wxPoint& origin)
{
    return EyeStep(state, cell.x == origin.x && cell.y == origin.y);
}

bool EyeStep(int& state, bool bOnEye)
{
    if (!bOnEye)
    {
        state &= VIEW_ORIGINAL | VIEW_VISIT;
        return false;
    }
    if ((state & (VIEW_ORIGINAL | VIEW_SWITCHED)) == 0)
        state = VIEW_ORIGINAL | VIEW_SWITCHED;
    if ((state & (VIEW_ORIGINAL | VIEW_SWITCHED)) == VIEW_ORIGINAL)
        state = VIEW_SWITCHED;
    state |= VIEW_VISIT;
    return true;
}

bool OnEyeCell(const wxPoint& pt, const wxRect& cellUnder, const wxRect& eye, bool bVisiting,
               int nTolerancePx)
{
    if (nTolerancePx <= 0 || eye.IsEmpty())
        return cellUnder.x == eye.x && cellUnder.y == eye.y;
    nTolerancePx = ToleranceFor(nTolerancePx, eye.GetSize());
    if (bVisiting)
        return HoldsArea(DistanceToRect(pt, eye) == 0, pt, eye, nTolerancePx);
    // Never so deep that the middle half of the cell would not count: on a cell
    // not four tolerances wide the visit could not begin at all, and the player
    // could never leave the original view.
    const int nDepth = std::min(nTolerancePx, std::min(eye.width, eye.height) / 4);
    return DeepInside(pt, eye, nDepth);
}
