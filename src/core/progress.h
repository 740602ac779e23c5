// progress.h: how much of a dwell has passed, and the band that shows it inside a cell or button.
#pragma once

#include <vector>
#include <wx/gdicmn.h>

// The part of a dwell of dwellMs that elapsedMs make, from 0 to 1.
double DwellFraction(long long elapsedMs, int dwellMs);

// Width of the band inside a cell: thin enough to leave the piece in sight.
int ProgressThickness(const wxRect& cell);

// The band that shows fraction of a dwell: a strip thickness pixels wide
// running clockwise round the inside of area, inset pixels in from its edge,
// from the top-left corner along the top, the right, the bottom and the
// left. It grows with the fraction (what shows at one fraction shows at
// every later one) and never leaves area deflated by inset.
std::vector<wxRect> ProgressBands(const wxRect& area, int inset, int thickness, double fraction);
