// dwell.h: whether the pointer still dwells on a target: its tolerance, its memory of slips, and how far a resting pointer wanders.
#pragma once

#include <deque>
#include <vector>
#include <wx/gdicmn.h>

// How forgiving every dwell target is. The pointer holds a target while it
// stays within nTolerancePx of it; a slip beyond that, back within nMemoryMs,
// leaves an unfinished dwell where it stood. Both 0: a target is held by its
// own test alone, and any slip loses it.
struct DwellRule
{
    int nTolerancePx = 0;
    int nMemoryMs = 0;

    // Either is set: the rules for a shaky pointer apply. With neither, the
    // plain rules of a mouse hold, unchanged.
    bool IsSteady() const { return nTolerancePx > 0 || nMemoryMs > 0; }
    // The same rule on a target of the given size: its tolerance never more
    // than a quarter of the shorter side (see ToleranceFor).
    DwellRule On(const wxSize& area) const;
};

// The tolerance in effect on a target of the given size: at most a quarter of
// its shorter side, so that a pointer held by it never reaches the middle of
// a neighbour as large. The setting itself keeps its value.
int ToleranceFor(int nTolerancePx, const wxSize& area);

// Whether the pointer at pt, over cell, is still on the current cell. With no
// rule set, the plain rule: the cell itself, or the 5-pixel border band of any
// cell. With one, measured from the current cell alone: on it, or within the
// tolerance in effect of it; past that the pointer is on the cell under it.
bool StaysOnCell(const wxPoint& pt, const wxRect& current, const wxRect& cell,
                 const DwellRule& rule);

// Distance in pixels from pt to the nearest pixel of rect; 0 on it.
double DistanceToRect(const wxPoint& pt, const wxRect& rect);

// The pointer holds area: by the area's own test (bOwnTest), or, with a
// tolerance, when it is no more than the tolerance away from the area. With
// no tolerance the own test alone decides, pixel for pixel.
bool HoldsArea(bool bOwnTest, const wxPoint& pt, const wxRect& area, int nTolerancePx);

// True when pt lies more than nInsidePx inside every edge of rect.
bool DeepInside(const wxPoint& pt, const wxRect& rect, int nInsidePx);

// What a pointer event does to a target.
enum DwellChange
{
    DWELL_HELD,   // the pointer holds the target
    DWELL_SLIP,   // it has just slipped away: the dwell pauses, the target and what shows for it stay
    DWELL_AWAY,   // still away, within the memory: nothing changes
    DWELL_BACK,   // back within the memory: the dwell goes on where it stood
    DWELL_LAPSED, // away longer than the memory: the target is lost with its paused dwell
    DWELL_LOST,   // away with nothing to keep: the target is lost at once
    DWELL_TAKEN   // another target holds the pointer: lost at once, a paused dwell dropped
};

// True for the changes after which the target is no longer the pointer's.
inline bool IsLost(DwellChange change)
{
    return change == DWELL_LAPSED || change == DWELL_LOST || change == DWELL_TAKEN;
}

// One target the pointer dwells on, and the time its dwell has run. Times
// are milliseconds of any one clock the caller keeps to.
class DwellTarget
{
public:
    // A new target; nothing is kept for it until Engage or Start.
    void Aim(const wxRect& rect);
    // No target.
    void Forget();
    // The target has something a slip must not take away (a bar, a
    // highlight) even while no dwell runs on it.
    void Engage();
    // Nothing is kept for it any more (its dwell has done its work).
    void Release();
    // A dwell of nDwellMs starts on it now, from zero; it engages the target.
    void Start(long long nowMs, int nDwellMs);
    // The dwell has fired; the target stays engaged.
    void Finish();

    // The decision at a pointer event: bHeld says whether the pointer holds
    // the target now (see HoldsArea), bOtherHeld whether, not holding it, it
    // holds another target. The memory forgives a slip into nowhere only: a
    // pointer on another target has gone there, and nothing of this one is
    // kept to fire later.
    DwellChange Follow(bool bHeld, long long nowMs, const DwellRule& rule,
                       bool bOtherHeld = false);
    // The same, with the target's rectangle as the area.
    DwellChange Follow(bool bOwnTest, const wxPoint& pt, long long nowMs, const DwellRule& rule,
                       bool bOtherHeld = false);

    bool IsAimed() const { return m_bAimed; }
    bool IsEngaged() const { return m_bEngaged; }
    // A dwell has been started and has neither fired nor been lost.
    bool IsRunning() const { return m_bRunning; }
    bool IsAway() const { return m_llAwayMs >= 0; }
    const wxRect& GetRect() const { return m_rect; }
    int GetDwellMs() const { return m_nDwellMs; }

    // Time the dwell has run; time away does not count.
    long long ElapsedMs(long long nowMs) const;
    // Time left until the dwell fires, at least 1 while it runs.
    long long RemainingMs(long long nowMs) const;
    // When the present slip becomes a loss; -1 when the pointer is not away.
    long long MemoryEndMs(const DwellRule& rule) const;

private:
    wxRect m_rect{0, 0, 0, 0};
    bool m_bAimed = false;
    bool m_bEngaged = false;
    bool m_bRunning = false;
    int m_nDwellMs = 0;
    // When the dwell started, moved on by every time away.
    long long m_llStartMs = 0;
    // When the present slip began; -1 when the pointer holds the target.
    long long m_llAwayMs = -1;
};

// What the Assistance dialog offers for a measured wander.
struct WanderOffer
{
    int nTolerancePx = 0;
    int nButtonPercent = 100; // one of BUTTON_SIZES
};

// How far a resting pointer wanders: for each of the last rests, the
// distances of the pointer from where the rest began. A rest is on one
// target; positions off it (a slip, a move to the next target) never count.
class RestWander
{
public:
    static constexpr int RESTS = 20;

    // A rest on target begins at pt; an unfinished one before it is dropped.
    void Begin(const wxPoint& pt, const wxRect& target = wxRect());
    // The pointer during the rest, if one runs; it counts only while it
    // holds the rest's target (heldTarget, empty when it holds none).
    void Add(const wxPoint& pt, const wxRect& heldTarget);
    // The rest has lasted its whole dwell: it counts.
    void Finish();
    // The rest has been given up: it does not count.
    void Drop();

    // Rests counted, at most RESTS.
    int Count() const { return static_cast<int>(m_rests.size()); }
    // The distance the pointer stayed within for 95 in 100 of its positions
    // over the counted rests, in whole pixels rounded up; 0 with none.
    int Percentile95() const;
    // What the dialog offers as the tolerance: the wander, but never more
    // than a quarter of the shorter side of the smallest target given.
    static int Offer(int nWanderPx, const wxSize& piece, int nButtonPx);
    // The same with the bar's buttons at nButtonPercent: a wander beyond a
    // quarter of such a button is offered the next larger size as well, and
    // the tolerance that size allows. A button's edge then lies further from
    // a pointer aimed at its middle, so that a wobble which would have left
    // the smaller button stays on the larger one.
    static WanderOffer OfferWithButtons(int nWanderPx, const wxSize& piece, int nButtonPercent);

private:
    bool m_bResting = false;
    wxPoint m_ptStart;
    wxRect m_rectTarget;
    std::vector<double> m_distances;
    std::deque<std::vector<double>> m_rests;
};

// Whether a pointer at ptScreen lies on the outermost pixel row or column of
// the screen, where an eye tracker parks a gaze it has lost (a blink): no
// place a player looks at, and so, like a pointer out of the window, a pause.
bool OnScreenEdge(const wxPoint& ptScreen, const wxRect& screen);

// Tells, as the pointer moves, whether it has rested anywhere: stayed within
// a tolerance of one point for a given time. Seen at the motion that ends the
// rest, or at any motion while it lasts, so that no timer is needed.
class RestWatch
{
public:
    // Watching begins afresh at pt: nothing has rested yet.
    void Reset(const wxPoint& pt, long long nowMs);
    // The pointer is at pt now; true when it has rested nRestMs or more since
    // the last Reset (the result stays true until the next Reset).
    bool Rested(const wxPoint& pt, long long nowMs, int nTolerancePx, int nRestMs);

private:
    wxPoint m_ptAnchor;
    long long m_llAnchorMs = 0;
    bool m_bRested = false;
};

// What the play of a shaky pointer keeps besides its targets, so that a
// gaze that only looks presses nothing. Used only while a DwellRule is
// steady; the plain rules never look at it.
struct SteadyPlay
{
    // The pointer has left the window: every dwell pauses until it is back.
    bool bOutside = false;
    // When it left from the current piece or its bar; -1 when from elsewhere.
    // Back on a button within the memory, it has come from the piece.
    long long llLeftPieceMs = -1;
    // Where the last bar button was pressed: the rest that pressed it selects
    // nothing under it (bPressRest) until the pointer has moved on.
    wxPoint ptPressed;
    bool bPressRest = false;
    // A bar is being taken away by its own press, not refused.
    bool bPressing = false;
    // The pointer has come from the eye cell, or from where it was when the
    // original view came up, without resting anywhere on the way: the view's
    // buttons answer to such an arrival only.
    bool bFromEye = false;
    RestWatch watch;
    // The original view was on screen at the last motion.
    bool bWasOriginal = false;
};
