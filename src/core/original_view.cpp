// original_view.cpp: the original view's buttons, clear of the eye, its cell and one another.
#include "core/original_view.h"

#include <algorithm>

#include "core/geometry.h"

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

ViewButtonRects PlaceViewButtons(const wxSize& board, const wxSize& piece, const wxSize& eye,
                                 int nButton, const std::array<bool, VIEW_BUTTONS>& bShown)
{
    const int n = nButton;
    const int bottom = board.y - n;
    ViewButtonRects wanted;
    wanted[VIEW_NEXT] = NextButtonRect(board, piece, eye, wxSize(n, n));
    wanted[VIEW_FASTER] = wxRect(board.x - n, bottom, n, n);
    wanted[VIEW_SLOWER] = wxRect(board.x - 2 * n - n / 2, bottom, n, n);
    wanted[VIEW_UNDO] = wxRect(0, bottom, n, n);

    // Resting on the eye's cell is the gesture that leaves the view.
    const wxRect eyeCell(0, 0, std::max(piece.x, EYE_AT + eye.x), std::max(piece.y, EYE_AT + eye.y));
    ViewButtonRects rects;
    for (int k = 0; k < VIEW_BUTTONS; ++k)
    {
        const wxRect& r = wanted[k];
        if (!bShown[k] || r.IsEmpty() || r.x < 0 || r.y < 0 || r.x + r.width > board.x ||
            r.y + r.height > board.y || Overlaps(r, eyeCell))
            continue;
        bool bFree = true;
        for (int j = 0; j < k; ++j)
            bFree = bFree && !Overlaps(r, rects[j]);
        if (bFree)
            rects[k] = r;
    }
    // The two pace buttons come together or not at all.
    if (rects[VIEW_SLOWER].IsEmpty() || rects[VIEW_FASTER].IsEmpty())
        rects[VIEW_SLOWER] = rects[VIEW_FASTER] = wxRect();
    return rects;
}
