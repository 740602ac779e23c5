// handlers.cpp: the toolkit's image handlers for the formats the game reads by content.
#include "decoder/handlers.h"

#include <wx/image.h>

void RegisterImageHandlers()
{
    // The toolkit starts with some handlers of its own (BMP): a second one of
    // a kind would only be thrown away, with a debug message on the terminal.
    wxImageHandler* const handlers[] = {new wxBMPHandler,  new wxPNGHandler, new wxJPEGHandler,
                                        new wxTIFFHandler, new wxGIFHandler, new wxPCXHandler,
                                        new wxPNMHandler,  new wxXPMHandler};
    for (wxImageHandler* handler : handlers)
    {
        if (wxImage::FindHandler(handler->GetName()))
            delete handler;
        else
            wxImage::AddHandler(handler);
    }
}
