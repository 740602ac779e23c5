// original_view.h: where the next-picture button stands in the original-picture view.
#pragma once

#include <wx/gdicmn.h>

// The button's place on a board of the given size: the top-right corner,
// which the reduced picture (drawn from the eye's size in) never reaches.
// Where that corner would touch the eye or the eye's cell (a board one or
// two narrow cells wide), the left edge just below the eye's cell instead;
// an empty rectangle when neither has room.
wxRect NextButtonRect(const wxSize& board, const wxSize& piece, const wxSize& eye,
                      const wxSize& button);
