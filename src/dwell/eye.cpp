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
        return OnEyeCell(m_ptLast, cell, eye, m_hold.m_steady.eye.IsAimed(), nTolerance);
    }
    return EyeStep(state, OnEyeCell(m_ptLast, cell, eye, (state & VIEW_VISIT) != 0, nTolerance));
}

void MyCanvas::TrackEyeDwell(bool bOnEye, const wxRect& cell)
{
    const DwellRule rule = MyAssistance::GetDwellRule();
    if (m_hold.m_steady.eye.IsAimed())
    {
        const DwellChange change =
            m_hold.m_steady.eye.Follow(bOnEye, PointerHold::NowMs(), rule, !bOnEye && IsBoardCell(cell));
        bool bPending = m_hold.m_steady.eye.IsRunning();
        PointerHold::FollowDwell(m_hold.m_timerEye, m_hold.m_steady.eye, change, bPending);
        if (!IsLost(change))
            return;
        // Off the eye before its rest was done: nothing switches.
        if (m_hold.m_timerEye.IsRunning())
            m_hold.m_timerEye.Stop();
        EraseEyeProgress();
        m_hold.m_steady.eye.Forget();
        m_hold.m_steady.bEyeSpent = false;
    }
    if (!bOnEye || m_hold.m_steady.bEyeSpent || !IsPicture(g_Bitmap))
        return;
    // The eye is a target like a piece: a select running elsewhere stops here.
    if (m_bSelectPending && !m_bBarShown)
    {
        m_bSelectPending = false;
        if (m_timerSelect.IsRunning())
            m_timerSelect.Stop();
        EraseSelectProgress();
        m_hold.m_dwellCell.Release();
    }
    m_hold.m_steady.eye.Aim(wxRect(wxPoint(0, 0), m_rectPiece.GetSize()));
    StartDwell(m_hold.m_timerEye, m_nPressTime);
}

void MyCanvas::OnEyeTimer(wxTimerEvent&)
{
    if (!m_hold.m_steady.eye.IsRunning() || m_hold.m_steady.eye.IsAway() || !MyAssistance::EyeDwells())
        return;
    m_hold.m_steady.eye.Finish();
    m_hold.m_wander.Finish();
    m_hold.m_steady.bEyeSpent = true;
    SwitchView();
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

void MyCanvas::EraseEyeProgress()
{
    if (!m_progress.IsOn(m_hold.m_steady.eye.GetRect()))
        return;
    if (m_nViewState & VIEW_ORIGINAL)
    {
        DrawNow([](wxDC& dc) { frame->MenuBitmap(dc); });
        m_progress.Clear();
    }
    else
        m_progress.TakeOff(m_hold.m_steady.eye.GetRect());
}
