// eye.cpp: the eye button on the top-left cell.
#include "board/canvas.h"

#include "core/eye.h"

bool MyCanvas::FButton(int& state, wxRect cell, wxPoint origin)
{
    return EyeGesture(state, cell, origin);
}
