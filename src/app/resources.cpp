// resources.cpp: SVG artwork rendered once per lookup at its exact pixel size, opaque.
#include "app/resources.h"

#include <wx/bmpbndl.h>
#include <wx/icon.h>
#include <wx/image.h>

#include "resources_data.h"

namespace
{
struct Resource
{
    const char* name;
    const unsigned char* svg;
    unsigned int len;
    int width, height;
};

const Resource resources[] = {
    {"FMBtn", FMBtn_svg, FMBtn_svg_len, 76, 76},
    {"NextBtn", NextBtn_svg, NextBtn_svg_len, 76, 76},
    {"OSTbar", OSTbar_svg, OSTbar_svg_len, 217, 145},
    {"frameIcon", frameIcon32_svg, frameIcon32_svg_len, 32, 32},
    {"frameIcon", frameIcon16_svg, frameIcon16_svg_len, 16, 16},
};

wxBitmap Render(const Resource& res)
{
    const wxSize size(res.width, res.height);
    wxBitmapBundle bundle = wxBitmapBundle::FromSVG(
        wxString::FromUTF8(reinterpret_cast<const char*>(res.svg), res.len).utf8_str(), size);
    wxImage image = bundle.GetBitmap(size).ConvertToImage();
    // The artwork is opaque by design; drawn without a mask it must cover fully.
    image.ClearAlpha();
    return wxBitmap(image);
}
}

wxBitmap ResourceBitmap(const wxString& name)
{
    for (const Resource& res : resources)
        if (name == res.name)
            return Render(res);
    wxFAIL_MSG("unknown bitmap resource: " + name);
    return wxNullBitmap;
}

wxIconBundle ResourceIcons(const wxString& name)
{
    wxIconBundle icons;
    for (const Resource& res : resources)
    {
        if (name != res.name)
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(Render(res));
        icons.AddIcon(icon);
    }
    wxASSERT_MSG(!icons.IsEmpty(), "unknown icon resource: " + name);
    return icons;
}
