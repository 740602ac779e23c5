// pace.h: the dwell times changed together from inside the game, a step at a time.
#pragma once

#include <wx/string.h>

const int PACE_STEP_MS = 250;
const int PACE_MIN_MS = 500;
const int PACE_MAX_MS = 5000;

// A dwell time one step slower (bSlower) or faster, within PACE_MIN_MS to
// PACE_MAX_MS. A time already beyond the limit on that side stays as it is:
// a step never goes the other way.
int PacedTime(int ms, bool bSlower);

// The two dwell times as the status bar shows them after a step.
wxString PaceText(int nSelectMs, int nPressMs);
