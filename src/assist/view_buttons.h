// view_buttons.h: the buttons of the original view (next picture, slower, faster, undo).
#pragma once

#include <array>
#include <functional>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include "core/dwell.h"
#include "core/original_view.h"

class wxDC;
class wxEvtHandler;

// The buttons' side at their own size: the eye's.
const int VIEW_BUTTON_PX = 76;

// What the buttons need of the board, and what they do there.
struct ViewButtonLink
{
    // The eye gesture's bits, and where the pointer was seen last.
    std::function<int()> viewState;
    std::function<wxPoint()> pointer;
    // The board picture's size, empty while there is none; the eye's and a piece's.
    std::function<wxSize()> boardSize;
    std::function<wxSize()> eyeSize;
    std::function<wxSize()> pieceSize;
    std::function<void(const std::function<void(wxDC&)>&)> drawNow;
    // The board's dwell bookkeeping, shared by all its targets.
    std::function<void(wxTimer&, int)> startDwell;
    std::function<void(wxTimer&, DwellTarget&, DwellChange, bool&)> followDwell;
    std::function<void()> dwellDone;
    std::function<int()> pressTime;
    // Whether the pointer over button under (or -1) came there straight from
    // the eye cell; always so with the plain rules.
    std::function<bool(int, const DwellRule&)> arrivedFromEye;
    // What a press does.
    std::function<void()> nextPicture;
    // The dwell times have been paced: the board takes them.
    std::function<void()> paced;
    std::function<void()> undo;
};

// The original view's buttons: where they stand, their faces, and the dwell
// that presses them. With every one switched off none stands anywhere.
class ViewButtons
{
public:
    ViewButtons(wxEvtHandler* owner, ViewButtonLink link);

    // Draws the buttons that are switched on and have room, the one under
    // the pointer highlighted.
    void Draw(wxDC& dc);
    // The pointer in the original view: the dwell on its buttons. ptBefore
    // is where the pointer was seen before this motion.
    void Track(const wxPoint& ptBefore);
    // Draws the faces of the buttons switched on at their size ahead, so
    // that no drawing of the board waits for it.
    void DrawFacesAhead(int percent);
    // A new picture: a pointer resting on the next-picture button presses it
    // again only after leaving it.
    void NewGame();
    // The pointer has gone out of the window.
    void PointerLeft();
    // The button whose dwell runs, while the pointer rests on it; false when none.
    bool Resting(wxRect& rect) const;

    wxTimer m_timerViewButton;
    DwellTarget m_dwellViewButton;
    // Where the buttons stand (by VIEW_NEXT...); empty while one is not shown.
    ViewButtonRects m_rectsViewButton;
    // The button under the pointer (VIEW_NEXT..., -1 none), and the pointer
    // on it: 0 off it, 1 resting (its dwell runs), 2 pressed (a new press
    // needs the pointer to leave first).
    int m_nViewButton = -1;
    int m_nViewButtonState = 0;

private:
    void OnTimer(wxTimerEvent& event);
    // The face of button k at percent of its size.
    const wxBitmap& Face(int k, int percent);
    void Pace(bool bSlower);

    ViewButtonLink m_link;
    // The faces, each at the size (percent) it was last drawn; 0 while not drawn yet.
    std::array<wxBitmap, VIEW_BUTTONS> m_viewBitmaps;
    std::array<int, VIEW_BUTTONS> m_nViewBitmapPercent{};
};
