// handlers.cpp: the toolkit's image handlers for the formats read by content, and its failed checks on standard error.
#include "decoder/handlers.h"

#include <cstdio>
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

void AssertToStderr(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg)
{
    std::fprintf(stderr, "%s:%d: %s: check failed: %s %s\n",
                 static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()),
                 static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
}
