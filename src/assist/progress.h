// progress.h: the band that grows around a running dwell, drawn as its time passes.
#pragma once

#include <functional>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/timer.h>

class wxDC;
class wxEvtHandler;

// Where the running dwell is, and how far it has come.
struct ProgressSpot
{
    wxRect area;
    int inset = 0;
    int thickness = 0;
    double fraction = 0;
};

// What the progress needs of the board.
struct ProgressLink
{
    // The running dwell; false when none runs that shows a band.
    std::function<bool(ProgressSpot&)> spotNow;
    // Draws at once onto the board.
    std::function<void(const std::function<void(wxDC&)>&)> drawNow;
    // Draws the game picture back over these bands.
    std::function<void(const std::vector<wxRect>&)> restorePicture;
};

// The dwell's progress: off unless switched on, and then on a timer of its
// own, so that the dwell timers fire when they would without it.
class DwellProgress
{
public:
    // Its timer's events go to owner.
    DwellProgress(wxEvtHandler* owner, ProgressLink link);

    // A dwell has started: the band follows it while it runs.
    void DwellStarted();
    // Whether bands drawn for area are on screen.
    bool IsOn(const wxRect& area) const;
    // Takes the bands off area, before its frame is drawn; the picture
    // under them is all there is.
    void TakeOff(const wxRect& area);
    // The board is drawn anew: no band is left to take off.
    void Clear();

    wxTimer m_timerProgress;

private:
    void OnTick(wxTimerEvent& event);

    ProgressLink m_link;
    // The progress bands now on screen, to be taken off the cell again.
    std::vector<wxRect> m_rectsProgress;
    // The area the progress bands on screen were drawn for.
    wxRect m_rectProgressArea;
};
