// pointer_hold.cpp: the dwell targets' timers, their memory and the wander of the rests.
#include "assist/pointer_hold.h"

#include <algorithm>
#include <cmath>
#include <wx/display.h>
#include <wx/time.h>
#include <wx/window.h>

#include "assist/view_buttons.h"
#include "core/bar.h"
#include "core/eye.h"
#include "core/geometry.h"
#include "settings/assistance.h"

namespace
{
bool IsBoardCell(const wxRect& cell, const BoardPlace& place)
{
    return cell.GetSize() == place.piece && CellOnBoard(cell, place.nCols, place.nRows);
}
}

PointerHold::PointerHold(wxEvtHandler* owner, HoldLink link) : m_link(std::move(link))
{
    m_timerMemory.SetOwner(owner, wxNewId());
    owner->Bind(wxEVT_TIMER, &PointerHold::OnMemoryTimer, this, m_timerMemory.GetId());
}

void PointerHold::Watch(DwellTarget& target, wxTimer& timer, std::function<bool()> bPending)
{
    m_watched.push_back(Watched{&target, &timer, std::move(bPending)});
}

long long PointerHold::NowMs()
{
    return wxGetLocalTimeMillis().GetValue();
}

void PointerHold::StartDwell(wxTimer& timer, DwellTarget& target, int ms, const wxPoint& pt)
{
    timer.Start(ms, wxTIMER_ONE_SHOT);
    target.Start(NowMs(), ms);
    m_wander.Begin(pt, target.GetRect());
}

void PointerHold::FollowDwell(wxTimer& timer, DwellTarget& target, DwellChange change,
                              bool& bPending)
{
    switch (change)
    {
    case DWELL_SLIP:
        // Time away does not count: the timer waits for the pointer's return.
        if (timer.IsRunning())
            timer.Stop();
        break;
    case DWELL_BACK:
        if (bPending && target.IsRunning())
            timer.Start(static_cast<int>(target.RemainingMs(NowMs())), wxTIMER_ONE_SHOT);
        break;
    case DWELL_LAPSED:
    case DWELL_TAKEN:
        bPending = false;
        if (timer.IsRunning())
            timer.Stop();
        break;
    default:
        break;
    }
}

void PointerHold::PauseDwell(wxTimer& timer, DwellTarget& target, bool& bPending,
                             const DwellRule& rule, long long now)
{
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
}

void PointerHold::KeepMemory(const DwellRule& rule, bool bPassedToo)
{
    const long long now = NowMs();
    long long llEndMs = -1;
    for (const DwellTarget* target : Targets())
    {
        if (!target)
            continue;
        const long long end = target->MemoryEndMs(rule);
        if (end >= 0 && (bPassedToo || end > now) && (llEndMs < 0 || end < llEndMs))
            llEndMs = end;
    }
    if (llEndMs < 0)
    {
        if (m_timerMemory.IsRunning())
            m_timerMemory.Stop();
        return;
    }
    m_timerMemory.Start(static_cast<int>(std::max<long long>(1, llEndMs - now)),
                        wxTIMER_ONE_SHOT);
}

wxRect PointerHold::RestTarget() const
{
    for (const DwellTarget* target : Targets())
        if (target && target->IsRunning() && !target->IsAway())
            return target->GetRect();
    return wxRect();
}

std::vector<const DwellTarget*> PointerHold::Targets() const
{
    std::vector<const DwellTarget*> targets{&m_dwellButton, &m_dwellCell};
    for (const Watched& watched : m_watched)
        targets.push_back(watched.target);
    return targets;
}

void PointerHold::NewGame()
{
    m_dwellCell.Forget();
    m_dwellButton.Forget();
    m_timerMemory.Stop();
    const bool bOutside = m_steady.bOutside;
    m_steady = SteadyPlay();
    m_steady.bOutside = bOutside;
}

void PointerHold::OnMemoryTimer(wxTimerEvent&)
{
    m_link.memoryLapsed();
}

bool PointerHold::WithCurrentCell(const wxPoint& pt, const DwellRule& rule,
                                  const BoardPlace& place) const
{
    const int nButtonTolerance =
        rule.On(wxSize(place.nBarButton, place.nBarButton)).nTolerancePx;
    const wxRect cell = CellFromPoint(pt, place.piece.x, place.piece.y);
    return (!place.current.IsEmpty() && StaysOnCell(pt, place.current, cell, rule)) ||
           HoldsArea(place.bar.Contains(pt), pt, place.bar, nButtonTolerance);
}

bool PointerHold::StillPressRest(const DwellRule& rule, const wxPoint& pt, const wxSize& piece)
{
    // The rest that pressed a button was on the button, not on the piece that
    // lies under it once the bar is gone.
    if (!rule.IsSteady() || !m_steady.bPressRest)
        return false;
    const double away = std::hypot(pt.x - m_steady.ptPressed.x, pt.y - m_steady.ptPressed.y);
    if (away > std::max(1, rule.On(piece).nTolerancePx))
        m_steady.bPressRest = false;
    return m_steady.bPressRest;
}

int PointerHold::HoldButton(int column, const wxPoint& pt, const DwellRule& rule,
                            const BoardPlace& place, wxTimer& press, bool& bPressPending)
{
    const int held = HeldColumn(column, pt, rule, place, press, bPressPending);
    if (held != place.nHotButton)
    {
        if (held >= 0)
            m_dwellButton.Aim(BarButtonRect(place.bar, place.nBarFirst, held, place.nBarButton));
        else
            m_dwellButton.Forget();
    }
    return held;
}

int PointerHold::HeldColumn(int column, const wxPoint& pt, const DwellRule& rule,
                            const BoardPlace& place, wxTimer& press, bool& bPressPending)
{
    if (place.bar.IsEmpty())
        return column;
    if (place.nHotButton >= 0 && m_dwellButton.IsAimed())
    {
        // The bar's other button, or a piece beyond the reach of the current
        // one and its bar, takes the pointer from this button at once.
        const bool bOther =
            rule.IsSteady() && column != place.nHotButton &&
            (column >= 0 ||
             (!WithCurrentCell(pt, rule, place) &&
              IsBoardCell(CellFromPoint(pt, place.piece.x, place.piece.y), place)));
        const DwellChange change =
            m_dwellButton.Follow(column == place.nHotButton, pt, NowMs(), rule, bOther);
        FollowDwell(press, m_dwellButton, change, bPressPending);
        if (!IsLost(change))
            return place.nHotButton;
    }
    // A bar no button of which answers stays so, whatever the tolerance.
    if (column < 0 && place.bar.x > 0)
        column = BarColumnNear(place.bar, place.nBarFirst, place.bClipped, pt, rule.nTolerancePx,
                               place.current, place.nBarButton);
    return column;
}

void PointerHold::Press(const wxPoint& pt, const std::function<void()>& takeBarAway)
{
    m_steady.bPressing = true;
    takeBarAway();
    m_steady.bPressing = false;
    m_steady.ptPressed = pt;
    m_steady.bPressRest = true;
}

bool PointerHold::BarTakenAway(const DwellRule& rule, const BoardPlace& place)
{
    m_dwellCell.Release();
    m_dwellButton.Forget();
    // A shaky pointer's clip lasts while it goes straight on to use it: a bar
    // raised for another piece and left unpressed was a look elsewhere, and a
    // look that happened to clip must not wait there for a swap.
    return rule.IsSteady() && !m_steady.bPressing && place.bClipped &&
           place.current != place.clip;
}

bool PointerHold::ArrivedFromEye(int under, const DwellRule& rule, int nViewState,
                                 const wxPoint& pt, const wxSize& piece, int nPressMs)
{
    if (!rule.IsSteady())
        return true;
    const long long now = NowMs();
    const wxRect eye(wxPoint(0, 0), piece);
    // The view has just come up: the way to its buttons starts here.
    const bool bEntered = nViewState == VIEW_ORIGINAL && !m_steady.bWasOriginal;
    m_steady.bWasOriginal = nViewState == VIEW_ORIGINAL;
    if (bEntered && under < 0)
    {
        m_steady.bFromEye = true;
        m_steady.watch.Reset(pt, now);
        return false;
    }
    if (nViewState != VIEW_ORIGINAL || eye.IsEmpty() || eye.Contains(pt))
    {
        // From the eye cell the way to a button starts afresh; the game's
        // pieces are no start of it. An eye that asks for a rest is passed
        // over by a reading gaze at every line: in the original view the way
        // starts only where the rest on it brought the view up.
        m_steady.bFromEye = !eye.IsEmpty() && eye.Contains(pt) &&
                            !((nViewState & VIEW_ORIGINAL) && MyAssistance::EyeDwells());
        m_steady.watch.Reset(pt, now);
        return false;
    }
    // A rest anywhere on the way is a look at the picture: what follows is looking too.
    const int nTolerance = rule.On(wxSize(VIEW_BUTTON_PX, VIEW_BUTTON_PX)).nTolerancePx;
    if (under < 0 && m_steady.watch.Rested(pt, now, nTolerance, nPressMs))
        m_steady.bFromEye = false;
    return m_steady.bFromEye;
}

bool PointerHold::AtScreenEdge(const wxWindow& window, const wxPoint& pt)
{
    const int nDisplay = wxDisplay::GetFromWindow(&window);
    if (nDisplay == wxNOT_FOUND)
        return false;
    return OnScreenEdge(window.ClientToScreen(pt), wxDisplay(nDisplay).GetGeometry());
}

void PointerHold::LeaveWindow(const DwellRule& rule, bool bFromPiece, const GameDwells& game)
{
    if (!m_steady.bOutside)
        m_steady.llLeftPieceMs = bFromPiece ? NowMs() : -1;
    m_steady.bOutside = true;
    m_steady.bFromEye = false;
    PauseOutside(rule, game);
    KeepMemory(rule, false);
}

void PointerHold::PauseOutside(const DwellRule& rule, const GameDwells& game)
{
    // Nothing the pointer does out there is a rest on anything in here: each
    // running dwell slips, and lapses after the memory as anywhere else.
    const long long now = NowMs();
    PauseDwell(game.select, m_dwellCell, game.bSelectPending, rule, now);
    if (game.nHotButton >= 0)
        PauseDwell(game.press, m_dwellButton, game.bPressPending, rule, now);
    for (Watched& watched : m_watched)
    {
        bool bPending = watched.bPending();
        PauseDwell(*watched.timer, *watched.target, bPending, rule, now);
    }
}

bool PointerHold::ComeBack(const DwellRule& rule, bool bWithCell)
{
    // A glance out of the window (an eye tracker's offset beyond the edge by
    // the board) and back is still the way from the piece.
    const bool bFromPiece =
        rule.IsSteady() &&
        (m_steady.bOutside
             ? m_steady.llLeftPieceMs >= 0 && NowMs() - m_steady.llLeftPieceMs <= rule.nMemoryMs
             : bWithCell);
    m_steady.bOutside = false;
    return bFromPiece;
}
