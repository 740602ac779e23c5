// alone.cpp: what the board tells its assistance parts, and its answers to their links.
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
    if (MyAssistance::AllOff())
    {
        timer.Start(ms, wxTIMER_ONE_SHOT);
        m_hold.m_wander.Begin(m_ptLast, PlainRest(&timer == &m_timerPress));
        return;
    }
    DwellTarget& target = &timer == &m_timerSelect           ? m_hold.m_dwellCell
                          : &timer == &m_timerPress          ? m_hold.m_dwellButton
                          : &timer == &m_eyeDwell.m_timerEye ? m_eyeDwell.m_eye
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
    if (m_eyeDwell.m_eye.IsRunning() && MyAssistance::EyeDwells())
    {
        spot.area = m_eyeDwell.m_eye.GetRect();
        spot.inset = CELL_INSET;
        spot.thickness = ProgressThickness(spot.area);
        spot.fraction = passed(m_eyeDwell.m_timerEye, m_eyeDwell.m_eye);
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

void MyCanvas::OnLeaveWindow(wxMouseEvent& event)
{
    m_viewButtons.PointerLeft();
    const DwellRule rule = MyAssistance::GetDwellRule();
    if (rule.IsSteady())
        m_hold.LeaveWindow(rule, m_hold.WithCurrentCell(m_ptLast, rule, PlaceNow()),
                           GameDwellsNow());
    event.Skip();
}

void MyCanvas::GiveUpSelect()
{
    if (!m_bSelectPending || m_bBarShown)
        return;
    m_bSelectPending = false;
    if (m_timerSelect.IsRunning())
        m_timerSelect.Stop();
    EraseSelectProgress();
    m_hold.m_dwellCell.Release();
}

BoardPlace MyCanvas::PlaceNow() const
{
    BoardPlace place;
    place.piece = m_rectPiece.GetSize();
    place.nCols = m_nCols;
    place.nRows = m_nRows;
    place.current = m_rectCurrent;
    place.bClipped = m_bClipped;
    place.clip = m_rectClip;
    place.bar = m_rectBar;
    place.nBarFirst = m_nBarFirst;
    place.nBarButton = m_nBarButton;
    place.nHotButton = m_nHotButton;
    return place;
}

GameDwells MyCanvas::GameDwellsNow()
{
    return GameDwells{m_timerSelect, m_bSelectPending, m_timerPress, m_bPressPending,
                      m_nHotButton};
}
