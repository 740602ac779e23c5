// pointer_hold.h: the targets a pointer rests on, held with the player's tolerance and memory.
#pragma once

#include <functional>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include "core/dwell.h"

class wxEvtHandler;
class wxWindow;

// What the hold needs of the board.
struct HoldLink
{
    // A slip has lasted the memory while the pointer stood still.
    std::function<void()> memoryLapsed;
};

// The board as a call finds it: the pointer is weighed against these.
struct BoardPlace
{
    wxSize piece;
    int nCols = 0;
    int nRows = 0;
    wxRect current;
    bool bClipped = false;
    wxRect clip;
    // The bar, its first strip column, the side of its buttons, and the
    // button under the pointer (-1 none).
    wxRect bar;
    int nBarFirst = -1;
    int nBarButton = 0;
    int nHotButton = -1;
};

// The board's select and press timers with their pending flags, lent for one call.
struct GameDwells
{
    wxTimer& select;
    bool& bSelectPending;
    wxTimer& press;
    bool& bPressPending;
    // The bar button under the pointer, -1 none.
    int nHotButton;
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
    // Another part's target is held with the board's: its memory kept, its
    // rest measured, and paused with the others out of the window (bPending:
    // whether its timer waits to fire).
    void Watch(DwellTarget& target, wxTimer& timer, std::function<bool()> bPending);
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

    // The steady rules, each exactly the plain test with a plain rule.
    // Whether pt is with the current cell or its bar.
    bool WithCurrentCell(const wxPoint& pt, const DwellRule& rule, const BoardPlace& place) const;
    // The rest that pressed a bar button goes on where the button stood: it
    // selects nothing there until the pointer at pt moves on.
    bool StillPressRest(const DwellRule& rule, const wxPoint& pt, const wxSize& piece);
    // The hot button as the tolerance and memory hold it, given the column
    // under pt by the strict hit test; the button's target follows it.
    int HoldButton(int column, const wxPoint& pt, const DwellRule& rule, const BoardPlace& place,
                   wxTimer& press, bool& bPressPending);
    // A bar button is pressed with the pointer at pt: takeBarAway takes the
    // bar away as its own press, and the rest that pressed goes on there.
    void Press(const wxPoint& pt, const std::function<void()>& takeBarAway);
    // The bar is taken away: nothing is left to keep for the cell, nor any
    // button to hold. True when the clip goes with it.
    bool BarTakenAway(const DwellRule& rule, const BoardPlace& place);
    // Whether the pointer at pt over the original view's button under (or
    // -1) came there straight from the eye cell; always so with the plain
    // rules. nViewState is the eye gesture's bits, nPressMs the rest that
    // counts as a look.
    bool ArrivedFromEye(int under, const DwellRule& rule, int nViewState, const wxPoint& pt,
                        const wxSize& piece, int nPressMs);
    // Whether window's point pt lies on the outermost pixels of its screen.
    static bool AtScreenEdge(const wxWindow& window, const wxPoint& pt);
    // The pointer has left the window (or parked at the screen's edge), from
    // the current piece or its bar when bFromPiece: every running dwell pauses.
    void LeaveWindow(const DwellRule& rule, bool bFromPiece, const GameDwells& game);
    // Every running dwell pauses out of the window, or is given up without a memory.
    void PauseOutside(const DwellRule& rule, const GameDwells& game);
    // The pointer is back in the window; true when it comes from the piece
    // (bWithCell: the last position was with the current cell).
    bool ComeBack(const DwellRule& rule, bool bWithCell);

    // The current cell (with its bar) and the hot button.
    DwellTarget m_dwellCell;
    DwellTarget m_dwellButton;
    // Fires when a slip has lasted the memory, to lose its target.
    wxTimer m_timerMemory;
    // A shaky pointer's play: where it pressed, whether it is outside the window.
    SteadyPlay m_steady;
    // How far the pointer wanders during the rests that ran their dwell.
    RestWander m_wander;
    // With a tolerance or memory set, the side of the current cell the pointer
    // came in from: its bar stands there when it can.
    int m_nCameFrom = 0;

private:
    struct Watched
    {
        DwellTarget* target;
        wxTimer* timer;
        std::function<bool()> bPending;
    };

    void OnMemoryTimer(wxTimerEvent& event);
    // Every target held, the one a rest is first taken to be on first.
    std::vector<const DwellTarget*> Targets() const;
    int HeldColumn(int column, const wxPoint& pt, const DwellRule& rule, const BoardPlace& place,
                   wxTimer& press, bool& bPressPending);

    HoldLink m_link;
    std::vector<Watched> m_watched;
};
