// tracking.cpp: pointer motion and the three timers turned into frames, bars and presses.
#include "board/canvas.h"

#include "app/frame.h"
#include "app/globals.h"
#include "core/eye.h"
#include "core/game.h"
#include "core/geometry.h"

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
    // 1, 2: where the pointer is, and the cell under it.
    m_ptLast = event.GetPosition();
    const wxRect cell = GetSquareFromPoint(m_ptLast);

    // 3: bar hit test, on the eye cell and in the original view too.
    const int nPrevHot = m_nHotButton;
    m_nHotButton = m_bBarShown ? ToolbarButton(m_ptLast, true) : -1;

    // 4: on the eye cell nothing else changes.
    if (!FButton(m_nViewState, cell, wxPoint(0, 0)))
    {
        // 5: the end of an eye visit shows the view it selected.
        if (m_nViewState & VIEW_VISIT)
        {
            if (m_nViewState & VIEW_ORIGINAL)
            {
                frame->MenuBitmap();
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

        // 6: the clock runs in the game view only.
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
        else
        {
            if (!m_bClockRunning)
            {
                m_timerClock.Start(1000, wxTIMER_CONTINUOUS);
                m_bClockRunning = true;
            }

            // 7: a new button under the pointer starts the press time afresh.
            if (m_nHotButton != nPrevHot)
            {
                if (m_nHotButton < 0)
                {
                    m_bPressPending = false;
                    if (m_timerPress.IsRunning())
                        m_timerPress.Stop();
                }
                else
                {
                    StartDwell(m_timerPress, m_nPressTime);
                    m_bPressPending = true;
                }
            }

            // 8: dwell on the current cell, or a move into another one.
            if (IsSameRect(m_ptLast, m_rectCurrent, cell))
            {
                if (!m_timerSelect.IsRunning() && !m_bBarShown && IsPlayCell(m_rectCurrent))
                {
                    StartDwell(m_timerSelect, m_nSelectTime);
                    m_bSelectPending = true;
                }
            }
            else if (m_nHotButton >= 0)
            {
                // On a bar button: the bar lies over other cells.
            }
            else if (IsBoardCell(cell))
            {
                ToolbarDrawBar(false);
                RectShow(m_rectCurrent, cell);
                m_bBarShown = false;
                m_bSelectPending = false;
                m_rectCurrent = cell;
                if (m_timerSelect.IsRunning())
                    m_timerSelect.Stop();
            }
        }
    }

    TrackNextButton();

    // 9: the running text, on every motion event; formatted only when its
    // numbers change, since motion comes many times a second.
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
        ++m_nSeconds;
        // A kill loses at most these seconds of play.
        if (m_nSeconds % KEEP_EVERY_S == 0)
            KeepGame();
    }

    if (m_bSelectPending && !m_timerSelect.IsRunning())
    {
        m_bBarShown = true;
        m_bSelectPending = false;
        EraseSelectProgress();
        RectMark(*wxWHITE_PEN, m_rectCurrent);
        ToolbarCreate(m_rectCurrent, true);
    }

    if (m_bPressPending && !m_timerPress.IsRunning() && m_nHotButton >= 0)
    {
        m_bPressPending = false;
        ToolbarDrawBar(false);
        switch (m_nButtonAction[m_nHotButton])
        {
        case ACTION_CLIP:
            MarkSet(m_ptLast);
            break;
        case ACTION_SWAP:
            RectSwap(false);
            CheckForWin();
            break;
        }
        KeepGame();
    }
}
