// alone.cpp: the board's side of the assistance parts: where a running dwell is, and the steady rules of the original view and of a pointer out of the window.
#include "board/canvas.h"

#include "core/bar.h"
#include "core/eye.h"
#include "core/progress.h"
#include "settings/assistance.h"

namespace
{
// Inside a button the band keeps clear of its highlighted border.
const int BUTTON_INSET = 5;
const int BUTTON_BAND = 4;
// Just inside the one-pixel frame of a cell.
const int CELL_INSET = 1;
}

void MyCanvas::StartDwell(wxTimer& timer, int ms)
{
    DwellTarget& target = &timer == &m_timerSelect       ? m_hold.m_dwellCell
                          : &timer == &m_timerPress      ? m_hold.m_dwellButton
                          : &timer == &m_hold.m_timerEye ? m_hold.m_steady.eye
                                                         : m_viewButtons.m_dwellViewButton;
    m_hold.StartDwell(timer, target, ms, m_ptLast);
    m_progress.DwellStarted();
}

bool MyCanvas::ProgressNow(ProgressSpot& spot)
{
    // A dwell whose timer has fired but whose event waits shows as complete;
    // one paused by a slip, as far as it had come.
    const auto passed = [](const wxTimer& timer, const DwellTarget& target) {
        if (!timer.IsRunning() && !target.IsAway())
            return 1.0;
        return DwellFraction(target.ElapsedMs(PointerHold::NowMs()), target.GetDwellMs());
    };
    // The band keeps to the button's own proportions at any size.
    const auto button = [&](const wxRect& rect) {
        spot.area = rect;
        spot.inset = BUTTON_INSET * rect.width / BAR_BUTTON;
        spot.thickness = BUTTON_BAND * rect.width / BAR_BUTTON;
    };
    if (m_hold.m_steady.eye.IsRunning() && MyAssistance::EyeDwells())
    {
        spot.area = m_hold.m_steady.eye.GetRect();
        spot.inset = CELL_INSET;
        spot.thickness = ProgressThickness(spot.area);
        spot.fraction = passed(m_hold.m_timerEye, m_hold.m_steady.eye);
        return true;
    }
    if (m_nViewState == VIEW_ORIGINAL)
    {
        wxRect rect;
        if (!m_viewButtons.Resting(rect))
            return false;
        button(rect);
        spot.fraction = passed(m_viewButtons.m_timerViewButton, m_viewButtons.m_dwellViewButton);
        return true;
    }
    // The game is on screen off the eye cell, and during a visit begun in it.
    if (m_nViewState != 0 && m_nViewState != (VIEW_VISIT | VIEW_SWITCHED | VIEW_ORIGINAL))
        return false;
    if (m_bPressPending && m_nHotButton >= 0 && m_nHotButton == m_nDrawnButton &&
        !m_rectBar.IsEmpty())
    {
        button(BarButtonRect(m_rectBar, m_nBarFirst, m_nHotButton, m_nBarButton));
        spot.fraction = passed(m_timerPress, m_hold.m_dwellButton);
        return true;
    }
    if (m_bSelectPending && !m_bBarShown && IsPlayCell(m_rectCurrent))
    {
        spot.area = m_rectCurrent;
        spot.inset = CELL_INSET;
        spot.thickness = ProgressThickness(m_rectCurrent);
        spot.fraction = passed(m_timerSelect, m_hold.m_dwellCell);
        return true;
    }
    return false;
}

void MyCanvas::EraseSelectProgress()
{
    m_progress.TakeOff(m_rectCurrent);
}

void MyCanvas::DrawFacesAhead()
{
    const int percent = MyAssistance::ButtonSize();
    BarStrip(ScaledButton(BAR_BUTTON, percent));
    m_viewButtons.DrawFacesAhead(percent);
}

bool MyCanvas::ArrivedFromEye(int under, const DwellRule& rule)
{
    if (!rule.IsSteady())
        return true;
    const long long now = PointerHold::NowMs();
    const wxRect eye(wxPoint(0, 0), m_rectPiece.GetSize());
    // The view has just come up: the way to its buttons starts here.
    const bool bEntered = m_nViewState == VIEW_ORIGINAL && !m_hold.m_steady.bWasOriginal;
    m_hold.m_steady.bWasOriginal = m_nViewState == VIEW_ORIGINAL;
    if (bEntered && under < 0)
    {
        m_hold.m_steady.bFromEye = true;
        m_hold.m_steady.watch.Reset(m_ptLast, now);
        return false;
    }
    if (m_nViewState != VIEW_ORIGINAL || m_rectPiece.IsEmpty() || eye.Contains(m_ptLast))
    {
        // From the eye cell the way to a button starts afresh; the game's
        // pieces are no start of it. An eye that asks for a rest is passed
        // over by a reading gaze at every line: in the original view the way
        // starts only where the rest on it brought the view up.
        m_hold.m_steady.bFromEye =
            !m_rectPiece.IsEmpty() && eye.Contains(m_ptLast) &&
            !((m_nViewState & VIEW_ORIGINAL) && MyAssistance::EyeDwells());
        m_hold.m_steady.watch.Reset(m_ptLast, now);
        return false;
    }
    // A rest anywhere on the way is a look at the picture: what follows is looking too.
    const int nTolerance = rule.On(wxSize(VIEW_BUTTON_PX, VIEW_BUTTON_PX)).nTolerancePx;
    if (under < 0 && m_hold.m_steady.watch.Rested(m_ptLast, now, nTolerance, m_nPressTime))
        m_hold.m_steady.bFromEye = false;
    return m_hold.m_steady.bFromEye;
}

void MyCanvas::OnLeaveWindow(wxMouseEvent& event)
{
    m_viewButtons.PointerLeft();
    if (MyAssistance::GetDwellRule().IsSteady())
    {
        if (!m_hold.m_steady.bOutside)
            m_hold.m_steady.llLeftPieceMs = WithCurrentCell(m_ptLast, MyAssistance::GetDwellRule())
                                                ? PointerHold::NowMs()
                                                : -1;
        m_hold.m_steady.bOutside = true;
        m_hold.m_steady.bFromEye = false;
        PauseOutside();
        m_hold.KeepMemory(MyAssistance::GetDwellRule(), false);
    }
    event.Skip();
}

void MyCanvas::PauseOutside()
{
    // Nothing the pointer does out there is a rest on anything in here: each
    // running dwell slips, and lapses after the memory as anywhere else.
    const DwellRule rule = MyAssistance::GetDwellRule();
    const long long now = PointerHold::NowMs();
    const auto pause = [&](wxTimer& timer, DwellTarget& target, bool& bPending)
    { PointerHold::PauseDwell(timer, target, bPending, rule, now); };
    pause(m_timerSelect, m_hold.m_dwellCell, m_bSelectPending);
    if (m_nHotButton >= 0)
        pause(m_timerPress, m_hold.m_dwellButton, m_bPressPending);
    bool bViewPending =
        m_viewButtons.m_nViewButtonState == 1 && m_viewButtons.m_dwellViewButton.IsRunning();
    pause(m_viewButtons.m_timerViewButton, m_viewButtons.m_dwellViewButton, bViewPending);
    bool bEyePending = m_hold.m_steady.eye.IsRunning();
    pause(m_hold.m_timerEye, m_hold.m_steady.eye, bEyePending);
}
