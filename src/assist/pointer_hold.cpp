// pointer_hold.cpp: the dwell targets' timers, their memory and the wander of the rests.
#include "assist/pointer_hold.h"

#include <algorithm>
#include <wx/time.h>

PointerHold::PointerHold(wxEvtHandler* owner, HoldLink link) : m_link(std::move(link))
{
    m_timerMemory.SetOwner(owner, wxNewId());
    owner->Bind(wxEVT_TIMER, &PointerHold::OnMemoryTimer, this, m_timerMemory.GetId());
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

std::array<const DwellTarget*, 4> PointerHold::Targets() const
{
    return {&m_dwellButton, &m_dwellCell, m_pWatched, &m_steady.eye};
}

void PointerHold::NewGame()
{
    m_dwellCell.Forget();
    m_dwellButton.Forget();
    m_timerMemory.Stop();
    m_timerEye.Stop();
    const bool bOutside = m_steady.bOutside;
    m_steady = SteadyPlay();
    m_steady.bOutside = bOutside;
}

void PointerHold::OnMemoryTimer(wxTimerEvent&)
{
    m_link.memoryLapsed();
}
