// pace.cpp: one step of the dwell times, slower or faster.
#include "core/pace.h"

#include <algorithm>
#include <wx/translation.h>

int PacedTime(int ms, bool bSlower)
{
    if (bSlower)
        return ms >= PACE_MAX_MS ? ms : std::clamp(ms + PACE_STEP_MS, PACE_MIN_MS, PACE_MAX_MS);
    return ms <= PACE_MIN_MS ? ms : std::clamp(ms - PACE_STEP_MS, PACE_MIN_MS, PACE_MAX_MS);
}

wxString PaceText(int nSelectMs, int nPressMs)
{
    return wxString::Format(_("Rest on a piece %d ms, on a button %d ms"), nSelectMs, nPressMs);
}
