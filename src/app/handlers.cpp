// handlers.cpp: the toolkit's image handlers for the formats the game reads by content.
#include "app/handlers.h"

#include <wx/image.h>

void RegisterImageHandlers()
{
    wxImage::AddHandler(new wxBMPHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxTIFFHandler);
    wxImage::AddHandler(new wxGIFHandler);
    wxImage::AddHandler(new wxPCXHandler);
    wxImage::AddHandler(new wxPNMHandler);
    wxImage::AddHandler(new wxXPMHandler);
}
