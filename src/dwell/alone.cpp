// alone.cpp: help for a player alone: the dwell's progress as it runs, and the buttons of the original view.
#include "board/canvas.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/time.h>

#include "app/frame.h"
#include "app/globals.h"
#include "app/resources.h"
#include "core/bar.h"
#include "core/eye.h"
#include "core/original_view.h"
#include "core/pace.h"
#include "core/progress.h"
#include "settings/assistance.h"
#include "settings/options.h"

namespace
{
// Often enough for the band to grow smoothly, about 30 steps a second.
const int PROGRESS_TICK_MS = 33;
// Inside a button the band keeps clear of its highlighted border.
const int BUTTON_INSET = 5;
const int BUTTON_BAND = 4;
// Just inside the one-pixel frame of a cell.
const int CELL_INSET = 1;
// The original view's buttons are the eye's size, or larger.
const int VIEW_BUTTON = 76;
const char* const VIEW_ARTWORK[VIEW_BUTTONS] = {"NextBtn", "SlowerBtn", "FasterBtn", "UndoBtn"};
}

void MyCanvas::StartDwell(wxTimer& timer, int ms)
{
    timer.Start(ms, wxTIMER_ONE_SHOT);
    const long long now = NowMs();
    DwellTarget& target = &timer == &m_timerSelect  ? m_dwellCell
                          : &timer == &m_timerPress ? m_dwellButton
                          : &timer == &m_timerEye   ? m_steady.eye
                                                    : m_dwellViewButton;
    target.Start(now, ms);
    m_wander.Begin(m_ptLast, target.GetRect());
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
    // The band keeps to the button's own proportions at any size.
    const auto button = [&](const wxRect& rect) {
        area = rect;
        inset = BUTTON_INSET * rect.width / BAR_BUTTON;
        thickness = BUTTON_BAND * rect.width / BAR_BUTTON;
    };
    if (m_steady.eye.IsRunning() && MyAssistance::EyeDwells())
    {
        area = m_steady.eye.GetRect();
        inset = CELL_INSET;
        thickness = ProgressThickness(area);
        fraction = passed(m_timerEye, m_steady.eye);
        return true;
    }
    if (m_nViewState == VIEW_ORIGINAL)
    {
        if (m_nViewButtonState != 1 || m_nViewButton < 0 ||
            m_rectsViewButton[m_nViewButton].IsEmpty() || !m_dwellViewButton.IsRunning())
            return false;
        button(m_rectsViewButton[m_nViewButton]);
        fraction = passed(m_timerViewButton, m_dwellViewButton);
        return true;
    }
    // The game is on screen off the eye cell, and during a visit begun in it.
    if (m_nViewState != 0 && m_nViewState != (VIEW_VISIT | VIEW_SWITCHED | VIEW_ORIGINAL))
        return false;
    if (m_bPressPending && m_nHotButton >= 0 && m_nHotButton == m_nDrawnButton &&
        !m_rectBar.IsEmpty())
    {
        button(BarButtonRect(m_rectBar, m_nBarFirst, m_nHotButton, m_nBarButton));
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

const wxBitmap& MyCanvas::ViewButtonFace(int k, int percent)
{
    if (m_nViewBitmapPercent[k] != percent)
    {
        // Drawn from the vectors at the size shown, never scaled from pixels.
        m_viewBitmaps[k] = ResourceBitmap(VIEW_ARTWORK[k], percent);
        m_nViewBitmapPercent[k] = percent;
    }
    return m_viewBitmaps[k];
}

void MyCanvas::DrawFacesAhead()
{
    const int percent = MyAssistance::ButtonSize();
    BarStrip(ScaledButton(BAR_BUTTON, percent));
    const bool bPace = MyAssistance::ShowsPaceButtons();
    const bool bOn[VIEW_BUTTONS] = {MyAssistance::ShowsNextPicture(), bPace, bPace,
                                    MyAssistance::OffersUndo()};
    for (int k = 0; k < VIEW_BUTTONS; ++k)
        if (bOn[k])
            ViewButtonFace(k, percent);
}

void MyCanvas::DrawViewButtons(wxDC& dc)
{
    m_rectsViewButton = ViewButtonRects();
    if (!IsPicture(g_Bitmap))
        return;
    const int percent = MyAssistance::ButtonSize();
    const int n = ScaledButton(VIEW_BUTTON, percent);
    const bool bPace = MyAssistance::ShowsPaceButtons();
    m_rectsViewButton = PlaceViewButtons(
        g_Bitmap->GetSize(), m_rectPiece.GetSize(), OnScrMenuBtn->GetSize(), n,
        {MyAssistance::ShowsNextPicture(), bPace, bPace, MyAssistance::OffersUndo()});
    for (int k = 0; k < VIEW_BUTTONS; ++k)
    {
        const wxRect& rect = m_rectsViewButton[k];
        if (rect.IsEmpty())
            continue;
        dc.DrawBitmap(ViewButtonFace(k, percent), rect.GetTopLeft(), false);
        if (k == m_nViewButton && m_nViewButtonState == 1)
        {
            // The bar's buttons show the pointer by a dark, heavier border.
            const int scale = rect.width;
            dc.SetPen(wxPen(wxColour(20, 20, 20), 4 * scale / VIEW_BUTTON));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRoundedRectangle(wxRect(rect).Deflate(2 * scale / VIEW_BUTTON),
                                    8.0 * scale / VIEW_BUTTON);
        }
    }
}

void MyCanvas::TrackViewButtons(const wxPoint& ptBefore)
{
    // Only the original view off the eye cell shows the buttons to rest on;
    // a visit begun in that view still shows them, un-highlighted.
    const bool bShown = m_nViewState == VIEW_ORIGINAL ||
                        m_nViewState == (VIEW_VISIT | VIEW_SWITCHED);
    const bool bInView = m_nViewState == VIEW_ORIGINAL;
    const DwellRule rule = MyAssistance::GetDwellRule();
    // One press per rest: a rest that began anywhere but on the pressed
    // button (it may have moved with a picture of another width) is a new one.
    if (m_nViewButtonState == 2)
    {
        const wxRect& pressed = m_rectsViewButton[m_nViewButton];
        if (!HoldsArea(pressed.Contains(ptBefore), ptBefore, pressed, rule.nTolerancePx))
            m_nViewButtonState = 0;
    }
    int under = -1;
    if (bInView)
        for (int k = 0; k < VIEW_BUTTONS; ++k)
            if (m_rectsViewButton[k].Contains(m_ptLast))
                under = k;
    const bool bDeliberate = ArrivedFromEye(under, rule);
    if (m_nViewButtonState != 0 && bInView)
    {
        const DwellChange change = m_dwellViewButton.Follow(
            under == m_nViewButton, m_ptLast, NowMs(), rule, under >= 0 && under != m_nViewButton);
        bool bPending = m_nViewButtonState == 1;
        FollowDwell(m_timerViewButton, m_dwellViewButton, change, bPending);
        // Held, or away no longer than the memory: the button keeps its rest.
        if (!IsLost(change))
            return;
    }
    if (m_nViewButtonState == 0 && under < 0)
        return;
    // Off the button, or onto another: the old one's dwell ends unpressed.
    const bool bWasHighlighted = m_nViewButtonState == 1;
    if (m_timerViewButton.IsRunning())
        m_timerViewButton.Stop();
    m_dwellViewButton.Forget();
    m_nViewButton = under;
    m_nViewButtonState = under < 0 ? 0 : 1;
    if (bShown && (bWasHighlighted || m_nViewButtonState == 1))
        DrawNow([this](wxDC& dc) { DrawViewButtons(dc); });
    if (m_nViewButtonState == 1)
    {
        m_dwellViewButton.Aim(m_rectsViewButton[under]);
        // A shaky pointer's gaze that wanders onto a button is highlighted
        // on it, but presses only when it came straight from the eye.
        if (bDeliberate)
            StartDwell(m_timerViewButton, m_nPressTime);
    }
}

bool MyCanvas::ArrivedFromEye(int under, const DwellRule& rule)
{
    if (!rule.IsSteady())
        return true;
    const long long now = NowMs();
    const wxRect eye(wxPoint(0, 0), m_rectPiece.GetSize());
    // The view has just come up: the way to its buttons starts here.
    const bool bEntered = m_nViewState == VIEW_ORIGINAL && !m_steady.bWasOriginal;
    m_steady.bWasOriginal = m_nViewState == VIEW_ORIGINAL;
    if (bEntered && under < 0)
    {
        m_steady.bFromEye = true;
        m_steady.watch.Reset(m_ptLast, now);
        return false;
    }
    if (m_nViewState != VIEW_ORIGINAL || m_rectPiece.IsEmpty() || eye.Contains(m_ptLast))
    {
        // From the eye cell the way to a button starts afresh; the game's
        // pieces are no start of it. An eye that asks for a rest is passed
        // over by a reading gaze at every line: in the original view the way
        // starts only where the rest on it brought the view up.
        m_steady.bFromEye = !m_rectPiece.IsEmpty() && eye.Contains(m_ptLast) &&
                            !((m_nViewState & VIEW_ORIGINAL) && MyAssistance::EyeDwells());
        m_steady.watch.Reset(m_ptLast, now);
        return false;
    }
    // A rest anywhere on the way is a look at the picture: what follows is looking too.
    const int nTolerance = rule.On(wxSize(VIEW_BUTTON, VIEW_BUTTON)).nTolerancePx;
    if (under < 0 && m_steady.watch.Rested(m_ptLast, now, nTolerance, m_nPressTime))
        m_steady.bFromEye = false;
    return m_steady.bFromEye;
}

void MyCanvas::OnLeaveWindow(wxMouseEvent& event)
{
    // The pointer has gone out of the window: its next rest on a button of
    // the original view, wherever that then stands, is a new one.
    if (m_nViewButtonState == 2)
        m_nViewButtonState = 0;
    if (MyAssistance::GetDwellRule().IsSteady())
    {
        if (!m_steady.bOutside)
            m_steady.llLeftPieceMs =
                WithCurrentCell(m_ptLast, MyAssistance::GetDwellRule()) ? NowMs() : -1;
        m_steady.bOutside = true;
        m_steady.bFromEye = false;
        PauseOutside();
        KeepMemory(MyAssistance::GetDwellRule(), false);
    }
    event.Skip();
}

void MyCanvas::PauseOutside()
{
    // Nothing the pointer does out there is a rest on anything in here: each
    // running dwell slips, and lapses after the memory as anywhere else.
    const DwellRule rule = MyAssistance::GetDwellRule();
    const long long now = NowMs();
    const auto pause = [&](wxTimer& timer, DwellTarget& target, bool& bPending) {
        if (!target.IsAimed() || (!bPending && !target.IsEngaged()))
            return;
        const DwellChange change = target.Follow(false, now, rule);
        FollowDwell(timer, target, change, bPending);
        if (change == DWELL_LOST)
        {
            bPending = false;
            target.Release();
            if (timer.IsRunning())
                timer.Stop();
        }
    };
    pause(m_timerSelect, m_dwellCell, m_bSelectPending);
    if (m_nHotButton >= 0)
        pause(m_timerPress, m_dwellButton, m_bPressPending);
    bool bViewPending = m_nViewButtonState == 1 && m_dwellViewButton.IsRunning();
    pause(m_timerViewButton, m_dwellViewButton, bViewPending);
    bool bEyePending = m_steady.eye.IsRunning();
    pause(m_timerEye, m_steady.eye, bEyePending);
}

void MyCanvas::OnViewButtonTimer(wxTimerEvent&)
{
    if (m_nViewButtonState != 1 || m_nViewState != VIEW_ORIGINAL || m_dwellViewButton.IsAway() ||
        !m_dwellViewButton.IsRunning())
        return;
    m_dwellViewButton.Finish();
    m_wander.Finish();
    m_nViewButtonState = 2;
    DrawNow([this](wxDC& dc) { DrawViewButtons(dc); });
    switch (m_nViewButton)
    {
    case VIEW_NEXT:
        frame->LoadNextPicture();
        break;
    case VIEW_SLOWER:
    case VIEW_FASTER:
        PaceDwell(m_nViewButton == VIEW_SLOWER);
        break;
    case VIEW_UNDO:
        UndoSwap();
        break;
    }
}

void MyCanvas::PaceDwell(bool bSlower)
{
    const int nSelect = PacedTime(MyOptions::GetSelectTime(), bSlower);
    const int nPress = PacedTime(MyOptions::GetButtonTime(), bSlower);
    MyOptions::m_strSelect = wxString::Format("%d", nSelect);
    MyOptions::m_strButton = wxString::Format("%d", nPress);
    MyOptions::WriteConfig();
    // Running dwells keep their time; the next ones take the new one.
    frame->UpdateConfig();
    frame->SetStatusText(PaceText(m_nSelectTime, m_nPressTime), 0);
}
