// original_view.cpp: the next-picture button's place, clear of the eye and the reduced picture.
#include "core/original_view.h"

#include <algorithm>

namespace
{
// The eye is drawn 2 pixels in from the corner.
const int EYE_AT = 2;
}

wxRect NextButtonRect(const wxSize& board, const wxSize& piece, const wxSize& eye,
                      const wxSize& button)
{
    const int x = board.x - button.x;
    if (x >= std::max(piece.x, EYE_AT + eye.x) && button.y <= board.y)
        return wxRect(x, 0, button.x, button.y);
    // The reduced picture starts at the eye's width: left of it is free.
    const int y = std::max(piece.y, EYE_AT + eye.y);
    if (button.x <= std::min(eye.x, board.x) && y + button.y <= board.y)
        return wxRect(0, y, button.x, button.y);
    return wxRect();
}
