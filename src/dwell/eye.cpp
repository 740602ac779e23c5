// eye.cpp: the eye button on the top-left cell.
#include "board/canvas.h"

#include "core/eye.h"
#include "settings/assistance.h"

bool MyCanvas::FButton(int& state, wxRect cell, wxPoint origin)
{
    // The tolerance keeps a pointer wobbling at the cell's edge from
    // switching the view: it has to go well in, and well out again.
    const wxRect eye(origin, m_rectPiece.GetSize());
    return EyeStep(state, OnEyeCell(m_ptLast, cell, eye, (state & VIEW_VISIT) != 0,
                                    MyAssistance::GetPointerTolerance()));
}
