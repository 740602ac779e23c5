// pointer_hold.h: the targets a pointer rests on, held with the player's tolerance and memory.
#pragma once

#include <array>
#include <functional>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include "core/dwell.h"

class wxEvtHandler;

// What the hold needs of the board.
struct HoldLink
{
    // A slip has lasted the memory while the pointer stood still.
    std::function<void()> memoryLapsed;
};

// The board's dwell targets and their bookkeeping: each dwell's time runs
// here, the timers only fire. With no tolerance and no memory every target
// is held exactly as the pointer's cell or button, and no memory timer runs.
class PointerHold
{
public:
    // Its memory timer's events go to owner.
    PointerHold(wxEvtHandler* owner, HoldLink link);

    // The time the dwell targets keep.
    static long long NowMs();
    // The original view's button is held with the others: its memory kept,
    // its rest measured.
    void Watch(const DwellTarget& target) { m_pWatched = &target; }
    // Starts a one-shot dwell timer for target, the pointer at pt, and notes when.
    void StartDwell(wxTimer& timer, DwellTarget& target, int ms, const wxPoint& pt);
    // A dwell timer follows its target: paused while the pointer is away,
    // going on with what was left when it comes back, given up when the
    // memory lapses (then pending is cleared).
    static void FollowDwell(wxTimer& timer, DwellTarget& target, DwellChange change,
                            bool& bPending);
    // The pointer is out of the window: a running dwell slips there, and is
    // given up (pending cleared) when its memory has lapsed.
    static void PauseDwell(wxTimer& timer, DwellTarget& target, bool& bPending,
                           const DwellRule& rule, long long now);
    // Keeps the memory timer for the earliest slip that may lapse; with
    // bPassedToo, also for one whose memory has already run out.
    void KeepMemory(const DwellRule& rule, bool bPassedToo);
    // Where the running dwell's target is, while the pointer holds it; empty
    // when none runs or the pointer is away from it.
    wxRect RestTarget() const;
    // A new picture: nothing of the last one's rests is held, but a pointer
    // outside the window is still outside.
    void NewGame();

    // The current cell (with its bar) and the hot button.
    DwellTarget m_dwellCell;
    DwellTarget m_dwellButton;
    // Fires when a slip has lasted the memory, to lose its target.
    wxTimer m_timerMemory;
    // A shaky pointer's play: the eye's rest, where it pressed, whether it
    // is outside the window.
    SteadyPlay m_steady;
    // The rest on the eye cell, when the eye dwells.
    wxTimer m_timerEye;
    // How far the pointer wanders during the rests that ran their dwell.
    RestWander m_wander;
    // With a tolerance or memory set, the side of the current cell the pointer
    // came in from: its bar stands there when it can.
    int m_nCameFrom = 0;

private:
    void OnMemoryTimer(wxTimerEvent& event);
    // Every target held, the one a rest is first taken to be on first.
    std::array<const DwellTarget*, 4> Targets() const;

    HoldLink m_link;
    const DwellTarget* m_pWatched = nullptr;
};
