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
#include <wx/event.h>
#include <wx/utils.h>

namespace
{
// The toolkit's own yield lets timers through: their events are held back
// here and queued again, to be handled once the new game is made.
class TimerHold : public wxEventFilter
{
public:
    TimerHold() { wxEvtHandler::AddFilter(this); }
    ~TimerHold() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_TIMER)
            return Event_Skip;
        const wxTimerEvent& timerEvent = static_cast<const wxTimerEvent&>(event);
        if (wxEvtHandler* owner = timerEvent.GetTimer().GetOwner())
            owner->QueueEvent(timerEvent.Clone());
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
    // At start-up the main loop does not run yet: a loop of our own yields.
    std::unique_ptr<wxEventLoopBase> ownLoop;
    std::unique_ptr<TimerHold> hold;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (!IsAreaSettled(board, w, h) && wxGetLocalTimeMillis() < end)
    {
        if (!hold)
            hold = std::make_unique<TimerHold>();
        if (!loop)
        {
            ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
            loop = ownLoop.get();
        }
        loop->YieldFor(wxEVT_CATEGORY_UI);
        wxMilliSleep(1);
    }
}
