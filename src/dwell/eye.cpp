// eye.cpp: the eye button on the top-left cell.
#include "board/canvas.h"

#include <wx/dc.h>

#include "app/frame.h"
#include "app/globals.h"
#include "core/eye.h"
#include "settings/assistance.h"

bool MyCanvas::FButton(int& state, wxRect cell, wxPoint origin)
{
    // The tolerance keeps a pointer wobbling at the cell's edge from
    // switching the view: it has to go well in, and well out again.
    const wxRect eye(origin, m_rectPiece.GetSize());
    const int nTolerance = MyAssistance::GetPointerTolerance();
    // A dwelling eye switches by a rest on it, not by a pass: the gesture's
    // bits stay as they are.
    if (MyAssistance::EyeDwells())
    {
        state &= VIEW_ORIGINAL;
        return OnEyeCell(m_ptLast, cell, eye, m_eyeDwell.m_eye.IsAimed(), nTolerance);
    }
    return EyeStep(state, OnEyeCell(m_ptLast, cell, eye, (state & VIEW_VISIT) != 0, nTolerance));
}

void MyCanvas::SwitchView()
{
    m_progress.Clear();
    if (m_nViewState & VIEW_ORIGINAL)
    {
        m_nViewState = 0;
        Refresh(true);
    }
    else
    {
        m_nViewState = VIEW_ORIGINAL;
        DrawNow([](wxDC& dc) { frame->MenuBitmap(dc); });
        // A bar must not spring up over the original picture.
        m_bSelectPending = false;
        if (m_timerSelect.IsRunning())
            m_timerSelect.Stop();
    }
    KeepClock();
}

void MyCanvas::EraseEyeProgress(const wxRect& eye)
{
    if (!m_progress.IsOn(eye))
        return;
    if (m_nViewState & VIEW_ORIGINAL)
    {
        DrawNow([](wxDC& dc) { frame->MenuBitmap(dc); });
        m_progress.Clear();
    }
    else
        m_progress.TakeOff(eye);
}
