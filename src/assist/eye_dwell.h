// eye_dwell.h: the eye cell as a dwell target: a rest on it switches the view.
#pragma once

#include <functional>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include "core/dwell.h"

class wxEvtHandler;

// What the eye's dwell needs of the board, and what it does there.
struct EyeDwellLink
{
    // The board's dwell bookkeeping, shared by all its targets.
    std::function<void(wxTimer&, int)> startDwell;
    std::function<void()> dwellDone;
    // A select running elsewhere is given up for the eye.
    std::function<void()> dropSelect;
    // Takes a progress band off the eye cell, in either view.
    std::function<void(const wxRect&)> eraseProgress;
    // Switches between the original view and the game at once.
    std::function<void()> switchView;
};

// With Eye_Dwell on, the view switches after a rest on the eye cell instead
// of at each pass over it. Off, it does nothing.
class EyeDwell
{
public:
    // Its timer's events go to owner.
    EyeDwell(wxEvtHandler* owner, EyeDwellLink link);

    // The pointer has moved: bOnEye says whether it is on the eye cell (eye),
    // bOnOtherCell whether on another cell of the board. A rest starts only
    // on a board with a picture, and lasts nPressMs.
    void Track(bool bOnEye, bool bOnOtherCell, const wxRect& eye, bool bPicture, int nPressMs);
    // A new picture: nothing of the last rest on the eye is kept.
    void NewGame();

    // The rest on the eye cell; m_bEyeSpent after it has switched, until the
    // pointer leaves the cell.
    DwellTarget m_eye;
    bool m_bEyeSpent = false;
    wxTimer m_timerEye;

private:
    void OnTimer(wxTimerEvent& event);

    EyeDwellLink m_link;
};
