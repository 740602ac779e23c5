// eye.h: the eye-button gesture on the top-left cell, as a small bit set.
#pragma once

#include <wx/gdicmn.h>

// Bits of the view state.
enum
{
    VIEW_ORIGINAL = 1,  // the original picture is selected
    VIEW_SWITCHED = 2,  // this visit has already switched the selection
    VIEW_UNUSED = 4,
    VIEW_VISIT = 8      // the pointer was on the eye cell at the latest motion
};

// Updates state for a pointer over cell; true when cell is the eye cell
// (its corner at origin). One switch per visit however many events it has.
bool EyeGesture(int& state, const wxRect& cell, const wxPoint& origin);

// EyeGesture with the question already answered: is the pointer on the eye cell?
bool EyeStep(int& state, bool bOnEye);

// Whether the pointer counts as on the eye cell eye. Without a tolerance, or
// while the cell has no size, the cell under the pointer decides, as
// EyeGesture does. With one, a visit begins only more than the tolerance
// inside the eye cell (at most a quarter of its side) and ends only more than
// the tolerance outside it, so that a pointer wobbling at its edge never
// switches the view.
bool OnEyeCell(const wxPoint& pt, const wxRect& cellUnder, const wxRect& eye, bool bVisiting,
               int nTolerancePx);
