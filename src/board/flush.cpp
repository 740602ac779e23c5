// flush.cpp: flushing the X connection (kept apart: X11's headers clash with wx names).
#include "board/flush.h"

#include <X11/Xlib.h>
#include <wx/utils.h>

void FlushDrawing()
{
    const wxDisplayInfo info = wxGetDisplayInfo();
    if (info.type == wxDisplayX11 && info.dpy)
        XFlush(static_cast<Display*>(info.dpy));
}
