// progress.cpp: the band that grows around a running dwell.
#include "assist/progress.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "core/progress.h"
#include "settings/assistance.h"

namespace
{
// Often enough for the band to grow smoothly, about 30 steps a second.
const int PROGRESS_TICK_MS = 33;
}

DwellProgress::DwellProgress(wxEvtHandler* owner, ProgressLink link) : m_link(std::move(link))
{
    m_timerProgress.SetOwner(owner, wxNewId());
    owner->Bind(wxEVT_TIMER, &DwellProgress::OnTick, this, m_timerProgress.GetId());
}

void DwellProgress::DwellStarted()
{
    if (MyAssistance::ShowsProgress() && !m_timerProgress.IsRunning())
        m_timerProgress.Start(PROGRESS_TICK_MS, wxTIMER_CONTINUOUS);
}

bool DwellProgress::IsOn(const wxRect& area) const
{
    return !m_rectsProgress.empty() && m_rectProgressArea == area;
}

void DwellProgress::TakeOff(const wxRect& area)
{
    if (m_rectProgressArea == area)
        m_link.restorePicture(m_rectsProgress);
    Clear();
}

void DwellProgress::Clear()
{
    m_rectsProgress.clear();
    m_rectProgressArea = wxRect();
}

void DwellProgress::OnTick(wxTimerEvent&)
{
    ProgressSpot spot;
    if (!MyAssistance::ShowsProgress() || !m_link.spotNow(spot))
    {
        // Whatever ended the dwell has drawn its own picture over the band.
        m_timerProgress.Stop();
        return;
    }
    m_rectProgressArea = spot.area;
    m_rectsProgress = ProgressBands(spot.area, spot.inset, spot.thickness, spot.fraction);
    m_link.drawNow([this](wxDC& dc) {
        // Red like the frame, edged in white so that it reads on any picture.
        dc.SetPen(*wxWHITE_PEN);
        dc.SetBrush(*wxRED_BRUSH);
        for (const wxRect& band : m_rectsProgress)
            dc.DrawRectangle(band);
    });
}
