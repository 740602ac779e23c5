// settle.cpp: waiting until the window system has given the board the size just asked for.
#include "app/frame.h"

#include <gtk/gtk.h>
#include <memory>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/window.h>
#include <wx/event.h>
#include <wx/utils.h>

namespace
{
// The toolkit's own yield lets timers through, and the pointer's events may
// come with the window's: they are held back here and queued again, to be
// handled once the new game is made.
class EventHold : public wxEventFilter
{
public:
    EventHold() { wxEvtHandler::AddFilter(this); }
    ~EventHold() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventCategory category = event.GetEventCategory();
        wxEvtHandler* owner = nullptr;
        if (event.GetEventType() == wxEVT_TIMER)
            owner = static_cast<const wxTimerEvent&>(event).GetTimer().GetOwner();
        else if (category == wxEVT_CATEGORY_USER_INPUT)
        {
            wxWindow* window = wxDynamicCast(event.GetEventObject(), wxWindow);
            owner = window ? window->GetEventHandler() : nullptr;
        }
        else
            return Event_Skip;
        if (owner)
            owner->QueueEvent(event.Clone());
        return Event_Processed;
    }
};

// The top-level window is no larger than the board needs, or as small as
// its menus and status bar, or the window manager, let it be.
bool IsShrunk(GdkWindow* area, GdkWindow* top, int w, int h)
{
    if (gdk_window_get_state(top) &
        (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED))
        return true;
    gpointer widget = nullptr;
    gdk_window_get_user_data(top, &widget);
    GtkRequisition least{0, 0};
    if (widget)
        gtk_widget_get_preferred_size(GTK_WIDGET(widget), &least, nullptr);
    return (gdk_window_get_width(area) <= w || gdk_window_get_width(top) <= least.width) &&
           (gdk_window_get_height(area) <= h || gdk_window_get_height(top) <= least.height);
}

// The board's drawing area on the server covers w by h pixels: as large
// itself, not cut off by a smaller top-level window, and not beside the
// remains of a larger board. A minimised window shows nothing, and has
// nothing to wait for.
bool IsAreaSettled(wxWindow* board, int w, int h)
{
    const wxTopLevelWindow* frameWindow =
        static_cast<const wxTopLevelWindow*>(wxGetTopLevelParent(board));
    if (frameWindow && frameWindow->IsIconized())
        return true;
    GdkWindow* area = board->GTKGetDrawingWindow();
    if (!area || !gdk_window_is_viewable(area))
        return false;
    GdkWindow* top = gdk_window_get_toplevel(area);
    int ax = 0, ay = 0, tx = 0, ty = 0;
    gdk_window_get_origin(area, &ax, &ay);
    gdk_window_get_origin(top, &tx, &ty);
    return gdk_window_get_width(area) >= w && gdk_window_get_height(area) >= h &&
           gdk_window_get_width(top) >= ax - tx + w && gdk_window_get_height(top) >= ay - ty + h &&
           IsShrunk(area, top, w, h);
}
}

void SettleBoardSize(wxWindow* board, int w, int h)
{
    // Only the window system's own events are handled meanwhile: no pointer
    // motion or timer may act on a board that is half made. A window manager
    // may refuse the size (a small screen): then the wait ends anyway.
    const wxLongLong end = wxGetLocalTimeMillis() + 1000;
    std::unique_ptr<WindowTurns> turns;
    while (!IsAreaSettled(board, w, h) && wxGetLocalTimeMillis() < end)
    {
        if (!turns)
            turns = std::make_unique<WindowTurns>();
        turns->Take();
        wxMilliSleep(1);
    }
}

struct WindowTurns::Held
{
    EventHold hold;
    std::unique_ptr<wxEventLoopBase> ownLoop;
};

WindowTurns::WindowTurns() : m_pHeld(new Held) {}

WindowTurns::~WindowTurns()
{
    delete m_pHeld;
}

void WindowTurns::Take()
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // At start-up the main loop does not run yet: a loop of our own yields.
    if (!loop)
    {
        if (!m_pHeld->ownLoop)
            m_pHeld->ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = m_pHeld->ownLoop.get();
    }
    loop->YieldFor(wxEVT_CATEGORY_UI);
}
