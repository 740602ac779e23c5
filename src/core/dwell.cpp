// dwell.cpp: dwell targets held with a tolerance and a memory, and the wander of a resting pointer.
#include "core/dwell.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/bar.h"
#include "core/geometry.h"

int ToleranceFor(int nTolerancePx, const wxSize& area)
{
    // The division rounds down, so 30 on a 100x50 target becomes 12; a side under 4 pixels leaves
    // no tolerance at all, and a negative setting counts as 0.
    return std::max(0, std::min(nTolerancePx, std::min(area.x, area.y) / 4));
}

DwellRule DwellRule::On(const wxSize& area) const
{
    // Only the tolerance shrinks with the target. The memory is copied unchanged, so the result
    // can still be steady with a tolerance of 0.
    DwellRule rule = *this;
    rule.nTolerancePx = ToleranceFor(nTolerancePx, area);
    return rule;
}

bool StaysOnCell(const wxPoint& pt, const wxRect& current, const wxRect& cell,
                 const DwellRule& rule)
{
    if (!rule.IsSteady())
        return IsSameCell(pt, current, cell);
    // The band of a far cell would keep the old one under a pointer that has
    // jumped: only the current cell's own neighbourhood keeps it.
    if (current.x == cell.x && current.y == cell.y)
        return true;
    // The pointer is over another cell here, so the own test is false and only the distance
    // counts. With a memory but no tolerance this is false, and the cell under the pointer takes
    // over at once.
    return HoldsArea(false, pt, current, rule.On(current.GetSize()).nTolerancePx);
}

double DistanceToRect(const wxPoint& pt, const wxRect& rect)
{
    // The rectangle's pixels run from x to x + width - 1.
    const double dx = std::max({0, rect.x - pt.x, pt.x - (rect.x + rect.width - 1)});
    // At most one of the two differences is positive, and 0 wins between the edges: for y 10 and
    // height 5 the last row is 14, so a pointer at 17 is 3 away.
    const double dy = std::max({0, rect.y - pt.y, pt.y - (rect.y + rect.height - 1)});
    return std::sqrt(dx * dx + dy * dy);
}

bool HoldsArea(bool bOwnTest, const wxPoint& pt, const wxRect& area, int nTolerancePx)
{
    if (bOwnTest)
        return true;
    return nTolerancePx > 0 && !area.IsEmpty() && DistanceToRect(pt, area) <= nTolerancePx;
}

bool DeepInside(const wxPoint& pt, const wxRect& rect, int nInsidePx)
{
    // Strict on every side: with a depth of 10, a rect from 0 to 159 accepts 11 to 148. A rect too
    // small for the depth accepts no point.
    return pt.x - rect.x > nInsidePx && rect.x + rect.width - 1 - pt.x > nInsidePx &&
           pt.y - rect.y > nInsidePx && rect.y + rect.height - 1 - pt.y > nInsidePx;
}

void DwellTarget::Aim(const wxRect& rect)
{
    m_rect = rect;
    m_bAimed = true;
    // Until Engage or Start is called, leaving the new target gives DWELL_LOST, not a slip.
    m_bEngaged = false;
    m_bRunning = false;
    m_llAwayMs = -1;
}

void DwellTarget::Forget()
{
    *this = DwellTarget();
}

void DwellTarget::Engage()
{
    m_bEngaged = true;
}

void DwellTarget::Release()
{
    // The rectangle and m_bAimed stay, so the target can still be followed and started again
    // without a new Aim.
    m_bEngaged = false;
    m_bRunning = false;
    m_llAwayMs = -1;
}

void DwellTarget::Start(long long nowMs, int nDwellMs)
{
    m_bEngaged = true;
    m_bRunning = true;
    m_nDwellMs = nDwellMs;
    m_llStartMs = nowMs;
    m_llAwayMs = -1;
}

void DwellTarget::Finish()
{
    m_bRunning = false;
}

DwellChange DwellTarget::Follow(bool bHeld, long long nowMs, const DwellRule& rule,
                                bool bOtherHeld)
{
    if (bHeld)
    {
        // A return is reported once, as DWELL_BACK; later events on the target give DWELL_HELD.
        if (!IsAway())
            return DWELL_HELD;
        // Moving the start by the time away keeps the elapsed time: started at 1000, slipped at
        // 1400, back at 1600, the start becomes 1200 and 400 ms have run, as at the slip.
        m_llStartMs += nowMs - m_llAwayMs;
        m_llAwayMs = -1;
        return DWELL_BACK;
    }
    // Tested before the memory, so that moving to another target ends even a slip that is still
    // within it.
    if (bOtherHeld && rule.IsSteady())
    {
        Release();
        return DWELL_TAKEN;
    }
    if (IsAway())
    {
        // The limit itself is already too late: with a memory of 300 and a slip at 1400, 1699 is
        // still away and 1700 has lapsed.
        if (nowMs - m_llAwayMs < rule.nMemoryMs)
            return DWELL_AWAY;
        Release();
        return DWELL_LAPSED;
    }
    // Nothing to keep, or no memory to keep it with: lost at once, as
    // without any memory; what follows is the caller's.
    if (!m_bAimed || !m_bEngaged || rule.nMemoryMs <= 0)
        return DWELL_LOST;
    m_llAwayMs = nowMs;
    return DWELL_SLIP;
}

DwellChange DwellTarget::Follow(bool bOwnTest, const wxPoint& pt, long long nowMs,
                                const DwellRule& rule, bool bOtherHeld)
{
    return Follow(HoldsArea(bOwnTest, pt, m_rect, rule.On(m_rect.GetSize()).nTolerancePx),
                  nowMs, rule, bOtherHeld);
}

long long DwellTarget::ElapsedMs(long long nowMs) const
{
    if (!m_bRunning)
        return 0;
    // During a slip the clock stands at the moment the slip began.
    return (IsAway() ? m_llAwayMs : nowMs) - m_llStartMs;
}

long long DwellTarget::RemainingMs(long long nowMs) const
{
    // An overdue dwell gives 1 rather than 0 or less: 620 ms run of 500 would be -120. With no
    // dwell running, the whole of the last set length comes back.
    return std::max<long long>(1, m_nDwellMs - ElapsedMs(nowMs));
}

long long DwellTarget::MemoryEndMs(const DwellRule& rule) const
{
    // The first moment at which Follow reports a lapse.
    return IsAway() ? m_llAwayMs + rule.nMemoryMs : -1;
}

void RestWander::Begin(const wxPoint& pt, const wxRect& target)
{
    m_bResting = true;
    m_ptStart = pt;
    m_rectTarget = target;
    m_distances.clear();
}

void RestWander::Add(const wxPoint& pt, const wxRect& heldTarget)
{
    // The rectangles must match exactly, so a target that has moved or changed size during the
    // rest adds nothing more.
    if (!m_bResting || heldTarget.IsEmpty() || heldTarget != m_rectTarget)
        return;
    const double dx = pt.x - m_ptStart.x, dy = pt.y - m_ptStart.y;
    m_distances.push_back(std::sqrt(dx * dx + dy * dy));
}

void RestWander::Finish()
{
    if (!m_bResting)
        return;
    m_bResting = false;
    // A rest with no motion at all still tells that the pointer stood still.
    if (m_distances.empty())
        m_distances.push_back(0);
    m_rests.push_back(std::move(m_distances));
    // A moved-from vector has no guaranteed content, so it is emptied explicitly for the next
    // rest.
    m_distances.clear();
    while (m_rests.size() > RESTS)
        m_rests.pop_front();
}

void RestWander::Drop()
{
    m_bResting = false;
    m_distances.clear();
}

int RestWander::Percentile95() const
{
    // Positions of all rests are pooled, so a rest with many motions weighs more than one with
    // few.
    std::vector<double> all;
    for (const std::vector<double>& rest : m_rests)
        all.insert(all.end(), rest.begin(), rest.end());
    if (all.empty())
        return 0;
    // Nearest rank: the smallest distance at least 95 in 100 positions keep to.
    const size_t rank = (all.size() * 95 + 99) / 100;
    // The rank is rounded up and counts from 1: 20 positions give 19, a single one gives 1. Only
    // the element at that rank needs its sorted place.
    std::nth_element(all.begin(), all.begin() + (rank - 1), all.end());
    // The small subtraction keeps a rounding error just above a whole number from adding a pixel.
    return static_cast<int>(std::ceil(all[rank - 1] - 1e-9));
}

int RestWander::Offer(int nWanderPx, const wxSize& piece, int nButtonPx)
{
    // Each known size lowers the offer in turn; a size of 0 or less sets no limit. A wander of 30
    // with a 100x80 piece and a 48-pixel button goes to 20, then 12.
    int nOffer = nWanderPx;
    if (piece.x > 0 && piece.y > 0)
        nOffer = ToleranceFor(nOffer, piece);
    if (nButtonPx > 0)
        nOffer = ToleranceFor(nOffer, wxSize(nButtonPx, nButtonPx));
    return nOffer;
}

WanderOffer RestWander::OfferWithButtons(int nWanderPx, const wxSize& piece, int nButtonPercent)
{
    WanderOffer offer;
    offer.nButtonPercent = ButtonPercent(nButtonPercent);
    const int nButton = ScaledButton(BAR_BUTTON, offer.nButtonPercent);
    // True just when the limit for this button cuts the wander down.
    if (nWanderPx > ToleranceFor(nWanderPx, wxSize(nButton, nButton)))
    {
        // One size at a time: the next measure, at the larger buttons, may
        // offer the next.
        const int* next = std::upper_bound(std::begin(BUTTON_SIZES), std::end(BUTTON_SIZES),
                                           offer.nButtonPercent);
        if (next != std::end(BUTTON_SIZES))
            offer.nButtonPercent = *next;
    }
    // Worked out after the size is chosen, so the tolerance matches the button size offered with
    // it.
    offer.nTolerancePx =
        Offer(nWanderPx, piece, ScaledButton(BAR_BUTTON, offer.nButtonPercent));
    return offer;
}

bool OnScreenEdge(const wxPoint& ptScreen, const wxRect& screen)
{
    const bool bOnScreen = ptScreen.x >= screen.x && ptScreen.y >= screen.y &&
                           ptScreen.x < screen.x + screen.width &&
                           ptScreen.y < screen.y + screen.height;
    // Without this, a point beside the screen could pass below by sharing just one coordinate with
    // an edge.
    if (screen.IsEmpty() || !bOnScreen)
        return false;
    return ptScreen.x == screen.x || ptScreen.y == screen.y ||
           ptScreen.x == screen.x + screen.width - 1 || ptScreen.y == screen.y + screen.height - 1;
}

void RestWatch::Reset(const wxPoint& pt, long long nowMs)
{
    m_ptAnchor = pt;
    m_llAnchorMs = nowMs;
    m_bRested = false;
}

bool RestWatch::Rested(const wxPoint& pt, long long nowMs, int nTolerancePx, int nRestMs)
{
    // Checked before the anchor can move, so the motion that ends a rest still reports it, however
    // far it jumps.
    if (nowMs - m_llAnchorMs >= nRestMs)
        m_bRested = true;
    const double dx = pt.x - m_ptAnchor.x, dy = pt.y - m_ptAnchor.y;
    // Distance is taken from the anchor, not from the previous position, so a slow drift adds up
    // and in time starts a new rest.
    if (std::sqrt(dx * dx + dy * dy) > nTolerancePx)
    {
        m_ptAnchor = pt;
        m_llAnchorMs = nowMs;
    }
    return m_bRested;
}
