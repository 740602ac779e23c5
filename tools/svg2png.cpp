// svg2png: renders an SVG file to a PNG through wx's own SVG renderer.
// Build: g++ -std=c++17 -Wall -Wextra tools/svg2png.cpp $(wx-config --cxxflags --libs core,base) -o /tmp/svg2png
// Run:   xvfb-run -a /tmp/svg2png in.svg out.png WIDTH HEIGHT

#include <wx/wx.h>
#include <wx/bmpbndl.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>

// A GUI app because wxBitmap on GTK needs the toolkit initialised.
// The work happens in OnRun so its result becomes the exit status
// (a false OnInit would always exit with -1) and no event loop starts.
class Svg2PngApp : public wxApp
{
public:
    // Skip wxApp's command line parser: it rejects our positional arguments.
    // wx errors go to stderr; the GUI default would block on a dialog.
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        return true;
    }

    int OnRun() override { return Convert(); }

private:
    int Convert()
    {
        if (argc != 5)
        {
            std::fprintf(stderr, "usage: svg2png in.svg out.png WIDTH HEIGHT\n");
            return 2;
        }
        const wxString in = argv[1];
        const wxString out = argv[2];
        long w = 0, h = 0;
        if (!argv[3].ToLong(&w) || !argv[4].ToLong(&h) || w <= 0 || h <= 0)
        {
            std::fprintf(stderr, "svg2png: bad size\n");
            return 2;
        }

        wxInitAllImageHandlers();
        const wxSize size(static_cast<int>(w), static_cast<int>(h));
        wxBitmapBundle bundle = wxBitmapBundle::FromSVGFile(in, size);
        if (!bundle.IsOk())
        {
            std::fprintf(stderr, "svg2png: cannot load %s\n", static_cast<const char*>(in.utf8_str()));
            return 1;
        }
        wxImage img = bundle.GetBitmap(size).ConvertToImage();
        if (!img.IsOk() || !img.SaveFile(out, wxBITMAP_TYPE_PNG))
        {
            std::fprintf(stderr, "svg2png: cannot write %s\n", static_cast<const char*>(out.utf8_str()));
            return 1;
        }
        return 0;
    }
};

wxIMPLEMENT_APP(Svg2PngApp);
