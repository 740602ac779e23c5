// original_view.h: where the buttons of the original-picture view stand.
#pragma once

#include <array>
#include <wx/gdicmn.h>

// The next-picture button's place on a board of the given size: the top-right
// corner, which the reduced picture (drawn from the eye's size in) never
// reaches. Where that corner would touch the eye or the eye's cell (a board
// one or two narrow cells wide), the left edge just below the eye's cell
// instead; an empty rectangle when neither has room.
wxRect NextButtonRect(const wxSize& board, const wxSize& piece, const wxSize& eye,
                      const wxSize& button);

// The buttons the original view can show, by the index of their place.
enum
{
    VIEW_NEXT = 0,
    VIEW_SLOWER,
    VIEW_FASTER,
    VIEW_UNDO,
    VIEW_BUTTONS
};

using ViewButtonRects = std::array<wxRect, VIEW_BUTTONS>;

// The places of the buttons shown (bShown by index), each nButton pixels
// square: next as NextButtonRect says; slower and faster side by side in the
// bottom-right corner, faster in the corner and half a button apart; undo in
// the bottom-left corner, away from both. A button that would leave the board
// or touch the eye's cell or a button placed before it gets an empty rectangle.
ViewButtonRects PlaceViewButtons(const wxSize& board, const wxSize& piece, const wxSize& eye,
                                 int nButton, const std::array<bool, VIEW_BUTTONS>& bShown);
