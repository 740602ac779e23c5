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
};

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
    DWELL_LOST    // away with nothing to keep: the target is lost at once
};

// True for the changes after which the target is no longer the pointer's.
inline bool IsLost(DwellChange change)
{
    return change == DWELL_LAPSED || change == DWELL_LOST;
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
    // the target now (see HoldsArea).
    DwellChange Follow(bool bHeld, long long nowMs, const DwellRule& rule);
    // The same, with the target's rectangle as the area.
    DwellChange Follow(bool bOwnTest, const wxPoint& pt, long long nowMs, const DwellRule& rule);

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

// How far a resting pointer wanders: for each of the last rests, the
// distances of the pointer from where the rest began.
class RestWander
{
public:
    static constexpr int RESTS = 20;

    // A rest begins at pt; an unfinished one before it is dropped.
    void Begin(const wxPoint& pt);
    // The pointer during the rest, if one runs.
    void Add(const wxPoint& pt);
    // The rest has lasted its whole dwell: it counts.
    void Finish();
    // The rest has been given up: it does not count.
    void Drop();

    // Rests counted, at most RESTS.
    int Count() const { return static_cast<int>(m_rests.size()); }
    // The distance the pointer stayed within for 95 in 100 of its positions
    // over the counted rests, in whole pixels rounded up; 0 with none.
    int Percentile95() const;

private:
    bool m_bResting = false;
    wxPoint m_ptStart;
    std::vector<double> m_distances;
    std::deque<std::vector<double>> m_rests;
};
