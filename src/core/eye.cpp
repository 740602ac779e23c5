// eye.cpp: the eye-button gesture.
#include "core/eye.h"

bool EyeGesture(int& state, const wxRect& cell, const wxPoint& origin)
{
    if (cell.x != origin.x || cell.y != origin.y)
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
