// resources.cpp: SVG artwork rendered once per lookup at its exact pixel size, or larger from the same vectors, opaque.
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
    {"SlowerBtn", SlowerBtn_svg, SlowerBtn_svg_len, 76, 76},
    {"FasterBtn", FasterBtn_svg, FasterBtn_svg_len, 76, 76},
    {"UndoBtn", UndoBtn_svg, UndoBtn_svg_len, 76, 76},
    {"OSTbar", OSTbar_svg, OSTbar_svg_len, 217, 145},
    {"frameIcon", frameIcon32_svg, frameIcon32_svg_len, 32, 32},
    {"frameIcon", frameIcon16_svg, frameIcon16_svg_len, 16, 16},
};

wxBitmap Render(const Resource& res, int percent = 100)
{
    wxString svg = wxString::FromUTF8(reinterpret_cast<const char*>(res.svg), res.len);
    // Whole pixels at the larger size; where the scale does not give them
    // (217 at 150 %), the drawing's own area is widened by the part pixel, so
    // that its scale stays exact and every button face keeps its own pixels.
    const wxSize size((res.width * percent + 99) / 100, (res.height * percent + 99) / 100);
    if (size.x * 100 != res.width * percent || size.y * 100 != res.height * percent)
    {
        const wxString from = wxString::Format("width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\"",
                                               res.width, res.height, res.width, res.height);
        const double w = size.x * 100.0 / percent, h = size.y * 100.0 / percent;
        const wxString to = wxString::FromCDouble(w, 4), toH = wxString::FromCDouble(h, 4);
        svg.Replace(from, "width=\"" + to + "\" height=\"" + toH + "\" viewBox=\"0 0 " + to + " " + toH + "\"", false);
    }
    wxBitmapBundle bundle = wxBitmapBundle::FromSVG(svg.utf8_str(), size);
    wxImage image = bundle.GetBitmap(size).ConvertToImage();
    // The artwork is opaque by design; drawn without a mask it must cover fully.
    image.ClearAlpha();
    return wxBitmap(image);
}
}

wxBitmap ResourceBitmap(const wxString& name, int percent)
{
    for (const Resource& res : resources)
        if (name == res.name)
            return Render(res, percent);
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
