// tracking.cpp: pointer motion and the three timers turned into frames, bars and presses.
#include "board/canvas.h"

#include <climits>

#include "app/frame.h"
#include "app/globals.h"
#include "core/bar.h"
#include "core/eye.h"
#include "core/game.h"
#include "core/geometry.h"
#include "settings/assistance.h"

namespace
{
// How often a game in play is kept, in seconds of play.
const int KEEP_EVERY_S = 3;
}

bool MyCanvas::IsSameRect(wxPoint pt, wxRect current, wxRect cell)
{
    return IsSameCell(pt, current, cell);
}

void MyCanvas::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint ptBefore = m_ptLast;
    m_ptLast = event.GetPosition();
    TrackPointer(ptBefore);
}

void MyCanvas::TrackPointer(const wxPoint& ptBefore)
{
    if (MyAssistance::AllOff())
    {
        TrackPlainPointer();
        return;
    }
    const DwellRule rule = MyAssistance::GetDwellRule();
    const bool bWasWithCell = m_hold.WithCurrentCell(ptBefore, rule, PlaceNow());
    if (rule.IsSteady() && PointerHold::AtScreenEdge(*this, m_ptLast))
    {
        // A lost gaze parked at the screen's edge is away, not on whatever
        // piece lies there: every rest pauses as out of the window.
        if (!m_hold.m_steady.bOutside)
            m_hold.LeaveWindow(rule, bWasWithCell, GameDwellsNow());
        else
            m_hold.KeepMemory(rule, false);
        ShowRunningText();
        return;
    }
    const wxRect cell = GetSquareFromPoint(m_ptLast);
    const int nPrevHot = m_nHotButton;
    // Where the pointer came from, before the bar and the current cell follow it.
    const bool bFromPiece = m_hold.ComeBack(rule, bWasWithCell);
    TrackHotButton();
    // On the eye cell nothing else changes: timers run on, the current cell stays.
    // A bar standing over the eye cell is on top of it: to an eye that dwells,
    // a pointer on its button is on the button, whose rest presses it and
    // never also switches the view.
    const bool bOnEye = FButton(m_nViewState, cell, wxPoint(0, 0)) &&
                        !(MyAssistance::EyeDwells() && m_nHotButton >= 0);
    if (!bOnEye)
    {
        EndEyeVisit();
        KeepClock();
        if (!(m_nViewState & VIEW_ORIGINAL))
        {
            RestartPress(nPrevHot, bFromPiece);
            TrackCell(cell, ptBefore);
        }
    }
    m_eyeDwell.Track(bOnEye, IsBoardCell(cell), wxRect(wxPoint(0, 0), m_rectPiece.GetSize()),
                     IsPicture(g_Bitmap), m_nPressTime);
    m_viewButtons.Track(ptBefore);
    m_hold.m_wander.Add(m_ptLast, m_hold.RestTarget());
    m_hold.KeepMemory(rule, true);
    ShowRunningText();
}

void MyCanvas::TrackPlainPointer()
{
    const wxRect cell = GetSquareFromPoint(m_ptLast);
    const int nPrevHot = m_nHotButton;
    TrackHotButton();
    if (!FButton(m_nViewState, cell, wxPoint(0, 0)))
    {
        EndEyeVisit();
        KeepClock();
        if (!(m_nViewState & VIEW_ORIGINAL))
        {
            RestartPress(nPrevHot, false);
            TrackPlainCell(cell);
        }
    }
    // The dialog offers the wander as the tolerance: it is measured before
    // any setting is on.
    m_hold.m_wander.Add(m_ptLast, PlainRest(m_bPressPending && m_timerPress.IsRunning()));
    ShowRunningText();
}

void MyCanvas::LoseSlippedTarget()
{
    // The pointer has not moved, but a slip has lasted the memory: its target
    // is lost as a motion here would lose it. A still pointer then rests on
    // the new cell, as a second motion there would tell.
    if (m_hold.m_steady.bOutside)
    {
        // Out of the window the pointer holds nothing: the slip goes on there.
        m_hold.PauseOutside(MyAssistance::GetDwellRule(), GameDwellsNow());
        m_hold.KeepMemory(MyAssistance::GetDwellRule(), false);
        return;
    }
    const wxRect before = m_rectCurrent;
    TrackPointer(m_ptLast);
    if (m_rectCurrent != before)
        TrackPointer(m_ptLast);
    // A slip whose step does not run where the pointer is (the eye cell, the
    // original view) waits for the motion that takes it there, not the timer.
    m_hold.KeepMemory(MyAssistance::GetDwellRule(), false);
}

void MyCanvas::TrackHotButton()
{
    // The bar answers on the eye cell and in the original view too: a bar
    // may lie over the eye cell, and leaving it takes it away.
    m_nHotButton = m_bBarShown ? ToolbarButton(m_ptLast, true) : -1;
}

void MyCanvas::EndEyeVisit()
{
    // The view switches when the pointer leaves the eye cell, not when it enters.
    if (!(m_nViewState & VIEW_VISIT))
        return;
    if (m_nViewState & VIEW_ORIGINAL)
    {
        DrawNow([](wxDC& dc) { frame->MenuBitmap(dc); });
        // A bar must not spring up over the original picture.
        m_bSelectPending = false;
        if (m_timerSelect.IsRunning())
            m_timerSelect.Stop();
    }
    else
    {
        Refresh(true);
    }
    m_nViewState &= VIEW_ORIGINAL;
}

void MyCanvas::KeepClock()
{
    // The game time counts while the game is on screen only.
    if (m_nViewState & VIEW_ORIGINAL)
    {
        if (m_bClockRunning)
        {
            m_timerClock.Stop();
            m_bClockRunning = false;
            // The time stands still here: keep it as it stands.
            KeepGame();
        }
    }
    else if (!m_bClockRunning)
    {
        m_timerClock.Start(1000, wxTIMER_CONTINUOUS);
        m_bClockRunning = true;
    }
}

void MyCanvas::RestartPress(int nPrevHot, bool bFromPiece)
{
    // A new button under the pointer starts the press time afresh; resting on
    // one never restarts it.
    if (m_nHotButton == nPrevHot)
        return;
    if (m_nHotButton < 0)
    {
        m_bPressPending = false;
        if (m_timerPress.IsRunning())
            m_timerPress.Stop();
        return;
    }
    // A shaky pointer presses only what it goes to from the piece (or from
    // the bar's other button); one back from outside the window, or come
    // over from elsewhere, is looking.
    if (MyAssistance::GetDwellRule().IsSteady() && !bFromPiece && nPrevHot < 0)
    {
        m_bPressPending = false;
        if (m_timerPress.IsRunning())
            m_timerPress.Stop();
        return;
    }
    StartDwell(m_timerPress, m_nPressTime);
    m_bPressPending = true;
}

void MyCanvas::TrackCell(const wxRect& cell, const wxPoint& ptBefore)
{
    const DwellRule rule = MyAssistance::GetDwellRule();
    // The bar hangs off the current cell: near either, the pointer is still with the cell.
    const bool bHeld =
        rule.IsSteady()
            ? m_hold.WithCurrentCell(m_ptLast, rule, PlaceNow())
            : HoldsArea(IsSameRect(m_ptLast, m_rectCurrent, cell), m_ptLast, m_rectCurrent,
                        rule.nTolerancePx) ||
                  HoldsArea(false, m_ptLast, m_rectBar, rule.nTolerancePx);
    // Another piece under the pointer has it: nothing of this one is kept.
    const bool bOther = !bHeld && IsBoardCell(cell) && m_nHotButton < 0;
    const DwellChange change = m_hold.m_dwellCell.Follow(bHeld, PointerHold::NowMs(), rule, bOther);
    PointerHold::FollowDwell(m_timerSelect, m_hold.m_dwellCell, change, m_bSelectPending);
    if (change == DWELL_SLIP || change == DWELL_AWAY)
        return;
    if (!IsLost(change))
    {
        // Small movements never put the bar off: the select time counts from
        // the first rest on the cell.
        if (!m_timerSelect.IsRunning() && !m_bBarShown && IsPlayCell(m_rectCurrent) &&
            !m_hold.StillPressRest(rule, m_ptLast, m_rectPiece.GetSize()))
        {
            StartDwell(m_timerSelect, m_nSelectTime);
            m_bSelectPending = true;
        }
        return;
    }
    // On a bar button the pointer is over other cells, which it does not select.
    if (m_nHotButton >= 0 || !IsBoardCell(cell))
        return;
    // A reading gaze goes on away from where it came in, and so the bar there
    // is out of its way.
    m_hold.m_nCameFrom = rule.IsSteady() ? SideCameFrom(ptBefore, m_ptLast) : BAR_NONE;
    MoveCurrentCell(cell);
    m_hold.m_dwellCell.Aim(cell);
    // A shaky pointer's rest on the new piece counts from its arrival, not
    // from the next motion, which a still pointer may never make.
    if (rule.IsSteady() && IsPlayCell(cell) &&
        !m_hold.StillPressRest(rule, m_ptLast, m_rectPiece.GetSize()))
    {
        StartDwell(m_timerSelect, m_nSelectTime);
        m_bSelectPending = true;
    }
}

void MyCanvas::TrackPlainCell(const wxRect& cell)
{
    if (IsSameRect(m_ptLast, m_rectCurrent, cell))
    {
        // Small movements never put the bar off: the select time counts from
        // the first rest on the cell.
        if (!m_timerSelect.IsRunning() && !m_bBarShown && IsPlayCell(m_rectCurrent))
        {
            StartDwell(m_timerSelect, m_nSelectTime);
            m_bSelectPending = true;
        }
        return;
    }
    // On a bar button the pointer is over other cells, which it does not select.
    if (m_nHotButton >= 0 || !IsBoardCell(cell))
        return;
    MoveCurrentCell(cell);
}

void MyCanvas::MoveCurrentCell(const wxRect& cell)
{
    ToolbarDrawBar(false);
    RectShow(m_rectCurrent, cell);
    m_bBarShown = false;
    m_bSelectPending = false;
    m_rectCurrent = cell;
    if (m_timerSelect.IsRunning())
        m_timerSelect.Stop();
}

wxRect MyCanvas::PlainRest(bool bPress) const
{
    if (bPress && m_nHotButton >= 0)
        return BarButtonRect(m_rectBar, m_nBarFirst, m_nHotButton, m_nBarButton);
    if (m_bSelectPending && m_timerSelect.IsRunning())
        return m_rectCurrent;
    return wxRect();
}

void MyCanvas::ShowRunningText()
{
    // Rewritten on every motion, so a win's text gives way at the next one;
    // formatted only when its numbers change, since motion comes many times a second.
    if (m_nWrong != m_nTextWrong || m_nSeconds != m_nTextSeconds)
    {
        m_strRunningText = RunningText(m_nWrong, m_nSeconds);
        m_nTextWrong = m_nWrong;
        m_nTextSeconds = m_nSeconds;
    }
    frame->SetStatusText(m_strRunningText, 1);
}

void MyCanvas::OnTimer(wxTimerEvent& event)
{
    // A one-shot timer reads as stopped inside its own event; the pending
    // flags tell which dwell has just ended.
    if (event.GetId() == m_timerClock.GetId() && m_bClockRunning)
    {
        // The clock stops at its largest count rather than turn negative.
        if (m_nSeconds < INT_MAX)
            ++m_nSeconds;
        // A kill loses at most these seconds of play.
        if (m_nSeconds % KEEP_EVERY_S == 0)
            KeepGame();
    }

    // A dwell paused by a slip has its timer stopped, not fired.
    const bool bPlain = MyAssistance::AllOff();
    if (m_bSelectPending && !m_timerSelect.IsRunning() &&
        (bPlain || !m_hold.m_dwellCell.IsAway()))
        RaiseBar(bPlain);
    if (m_bPressPending && !m_timerPress.IsRunning() && m_nHotButton >= 0 &&
        (bPlain || !m_hold.m_dwellButton.IsAway()))
        PressHotButton(bPlain);
}

void MyCanvas::RaiseBar(bool bPlain)
{
    m_hold.m_wander.Finish();
    if (!bPlain)
    {
        m_hold.m_dwellCell.Finish();
        EraseSelectProgress();
    }
    m_bBarShown = true;
    m_bSelectPending = false;
    RectMark(*wxWHITE_PEN, m_rectCurrent);
    ToolbarCreate(m_rectCurrent, true);
}

void MyCanvas::PressHotButton(bool bPlain)
{
    m_hold.m_wander.Finish();
    m_bPressPending = false;
    if (bPlain)
        ToolbarDrawBar(false);
    else
        m_hold.Press(m_ptLast, [this] { ToolbarDrawBar(false); });
    switch (m_nButtonAction[m_nHotButton])
    {
    case ACTION_CLIP:
        MarkSet(m_ptLast);
        break;
    case ACTION_SWAP:
        PlayerSwap();
        break;
    }
    KeepGame();
}
