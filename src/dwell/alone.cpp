// alone.cpp: help for a player alone: the dwell's progress as it runs, and the next-picture button.
#include "board/canvas.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/time.h>

#include "app/frame.h"
#include "app/globals.h"
#include "core/bar.h"
#include "core/eye.h"
#include "core/original_view.h"
#include "core/progress.h"
#include "settings/assistance.h"

namespace
{
// Often enough for the band to grow smoothly, about 30 steps a second.
const int PROGRESS_TICK_MS = 33;
// Inside a button the band keeps clear of its highlighted border.
const int BUTTON_INSET = 5;
const int BUTTON_BAND = 4;
// Just inside the one-pixel frame of a cell.
const int CELL_INSET = 1;
const int NEXT_BUTTON = 76;
}

void MyCanvas::StartDwell(wxTimer& timer, int ms)
{
    timer.Start(ms, wxTIMER_ONE_SHOT);
    const long long now = NowMs();
    if (&timer == &m_timerSelect)
        m_dwellCell.Start(now, ms);
    else if (&timer == &m_timerPress)
        m_dwellButton.Start(now, ms);
    else
        m_dwellNext.Start(now, ms);
    m_wander.Begin(m_ptLast);
    // Its own timer: the dwell timers fire when they would without it.
    if (MyAssistance::ShowsProgress() && !m_timerProgress.IsRunning())
        m_timerProgress.Start(PROGRESS_TICK_MS, wxTIMER_CONTINUOUS);
}

bool MyCanvas::ProgressNow(wxRect& area, int& inset, int& thickness, double& fraction)
{
    // A dwell whose timer has fired but whose event waits shows as complete;
    // one paused by a slip, as far as it had come.
    const auto passed = [](const wxTimer& timer, const DwellTarget& target) {
        if (!timer.IsRunning() && !target.IsAway())
            return 1.0;
        return DwellFraction(target.ElapsedMs(NowMs()), target.GetDwellMs());
    };
    inset = BUTTON_INSET;
    thickness = BUTTON_BAND;
    if (m_nViewState == VIEW_ORIGINAL)
    {
        if (m_nNextState != 1 || m_rectNextButton.IsEmpty())
            return false;
        area = m_rectNextButton;
        fraction = passed(m_timerNext, m_dwellNext);
        return true;
    }
    // The game is on screen off the eye cell, and during a visit begun in it.
    if (m_nViewState != 0 && m_nViewState != (VIEW_VISIT | VIEW_SWITCHED | VIEW_ORIGINAL))
        return false;
    if (m_bPressPending && m_nHotButton >= 0 && m_nHotButton == m_nDrawnButton &&
        !m_rectBar.IsEmpty())
    {
        area = BarButtonRect(m_rectBar, m_nBarFirst, m_nHotButton);
        fraction = passed(m_timerPress, m_dwellButton);
        return true;
    }
    if (m_bSelectPending && !m_bBarShown && IsPlayCell(m_rectCurrent))
    {
        area = m_rectCurrent;
        inset = CELL_INSET;
        thickness = ProgressThickness(m_rectCurrent);
        fraction = passed(m_timerSelect, m_dwellCell);
        return true;
    }
    return false;
}

void MyCanvas::OnProgressTimer(wxTimerEvent&)
{
    wxRect area;
    int inset = 0, thickness = 0;
    double fraction = 0;
    if (!MyAssistance::ShowsProgress() || !ProgressNow(area, inset, thickness, fraction))
    {
        // Whatever ended the dwell has drawn its own picture over the band.
        m_timerProgress.Stop();
        return;
    }
    m_rectProgressArea = area;
    m_rectsProgress = ProgressBands(area, inset, thickness, fraction);
    DrawNow([this](wxDC& dc) {
        // Red like the frame, edged in white so that it reads on any picture.
        dc.SetPen(*wxWHITE_PEN);
        dc.SetBrush(*wxRED_BRUSH);
        for (const wxRect& band : m_rectsProgress)
            dc.DrawRectangle(band);
    });
}

void MyCanvas::EraseSelectProgress()
{
    if (m_rectProgressArea == m_rectCurrent && IsPicture(g_Bitmap))
    {
        // The bands lie inside the frame: the picture under them is all
        // there is, whatever frame the cell has.
        DrawNow([this](wxDC& dc) {
            for (const wxRect& band : m_rectsProgress)
                DrawPart(dc, *g_Bitmap, band, band.GetTopLeft());
        });
    }
    m_rectsProgress.clear();
    m_rectProgressArea = wxRect();
}

void MyCanvas::DrawNextButton(wxDC& dc, bool highlight)
{
    m_rectNextButton = wxRect();
    if (!MyAssistance::ShowsNextPicture() || !IsPicture(g_Bitmap) || !m_pNextBitmap)
        return;
    m_rectNextButton = NextButtonRect(g_Bitmap->GetSize(), m_rectPiece.GetSize(),
                                      OnScrMenuBtn->GetSize(), wxSize(NEXT_BUTTON, NEXT_BUTTON));
    if (m_rectNextButton.IsEmpty())
        return;
    dc.DrawBitmap(*m_pNextBitmap, m_rectNextButton.GetTopLeft(), false);
    if (highlight)
    {
        // The bar's buttons show the pointer by a dark, heavier border.
        dc.SetPen(wxPen(wxColour(20, 20, 20), 4));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRoundedRectangle(wxRect(m_rectNextButton).Deflate(2), 8);
    }
}

void MyCanvas::TrackNextButton(const wxPoint& ptBefore)
{
    // Only the original view off the eye cell shows the button to rest on;
    // a visit begun in that view still shows it, un-highlighted.
    const bool bShown = m_nViewState == VIEW_ORIGINAL ||
                        m_nViewState == (VIEW_VISIT | VIEW_SWITCHED);
    const bool bInView = m_nViewState == VIEW_ORIGINAL;
    const DwellRule rule = MyAssistance::GetDwellRule();
    // One press per rest: a rest that began anywhere but on this button (it
    // may have moved with a picture of another width) is a new one.
    if (m_nNextState == 2 &&
        !HoldsArea(m_rectNextButton.Contains(ptBefore), ptBefore, m_rectNextButton,
                   rule.nTolerancePx))
        m_nNextState = 0;
    bool bOn = bInView && m_rectNextButton.Contains(m_ptLast);
    if (m_nNextState != 0 && bInView)
    {
        const DwellChange change = m_dwellNext.Follow(bOn, m_ptLast, NowMs(), rule);
        bool bPending = m_nNextState == 1;
        FollowDwell(m_timerNext, m_dwellNext, change, bPending);
        bOn = !IsLost(change);
    }
    if (!bOn)
    {
        if (m_nNextState == 1 && bShown)
            DrawNow([this](wxDC& dc) { DrawNextButton(dc, false); });
        if (m_timerNext.IsRunning())
            m_timerNext.Stop();
        m_nNextState = 0;
        m_dwellNext.Forget();
        return;
    }
    if (m_nNextState != 0)
        return;
    m_nNextState = 1;
    DrawNow([this](wxDC& dc) { DrawNextButton(dc, true); });
    m_dwellNext.Aim(m_rectNextButton);
    StartDwell(m_timerNext, m_nPressTime);
}

void MyCanvas::OnLeaveWindow(wxMouseEvent& event)
{
    // The pointer has gone out of the window: its next rest on the
    // next-picture button, wherever that then stands, is a new one.
    if (m_nNextState == 2)
        m_nNextState = 0;
    event.Skip();
}

void MyCanvas::OnNextTimer(wxTimerEvent&)
{
    if (m_nNextState != 1 || m_nViewState != VIEW_ORIGINAL || m_dwellNext.IsAway())
        return;
    m_dwellNext.Finish();
    m_wander.Finish();
    m_nNextState = 2;
    DrawNow([this](wxDC& dc) { DrawNextButton(dc, false); });
    frame->LoadNextPicture();
}
