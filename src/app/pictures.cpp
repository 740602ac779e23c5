// pictures.cpp: where pictures come from: the start-up folder, a file, the clipboard; and saving.
#include "app/frame.h"

#include <algorithm>
#include <vector>
#include <wx/clipbrd.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filedlg.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include "app/globals.h"
#include "board/canvas.h"
#include "core/picture_size.h"

namespace
{
const char* const startupPatterns[] = {"*.jpg", "*.jpeg", "*.gif", "*.png",
                                       "*.bmp", "*.tif",  "*.tiff"};

// The first file of the working directory whose name matches pattern,
// without regard to case; folders are not pictures.
wxString FirstMatch(const wxString& pattern)
{
    wxDir dir(wxGetCwd());
    if (!dir.IsOpened())
        return wxString();
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
    {
        if (wxMatchWild(pattern.Lower(), name.Lower(), false))
            return name;
    }
    return wxString();
}

// Loads a picture file by its content. Pictures whose header claims more
// pixels than can be handled are refused before decoding.
bool LoadImage(wxImage& image, const wxString& path)
{
    // Only a regular file is read: opening a FIFO would keep the game waiting
    // for a writer, and a folder or a device holds no picture.
    if (!wxFileName::FileExists(path))
        return false;
    wxFile file;
    {
        wxLogNull quiet;
        if (!file.Open(path))
            return false;
    }
    // The size mostly stands in the first bytes. Where it does not (a JPEG
    // after long metadata, a TIFF whose directory follows its pixels, the
    // later frames of a GIF), the file is read on, up to a bound.
    std::vector<unsigned char> head(256 * 1024);
    ssize_t n = file.Read(head.data(), head.size());
    long long w = 0, h = 0;
    bool bTold = n > 0 && PictureSizeFromHeader(head.data(), static_cast<size_t>(n), w, h);
    if (!bTold && n == static_cast<ssize_t>(head.size()))
    {
        const wxFileOffset length = std::min<wxFileOffset>(file.Length(), 64 * 1024 * 1024);
        if (length > n)
        {
            head.resize(static_cast<size_t>(length));
            const ssize_t more = file.Read(head.data() + n, head.size() - n);
            if (more > 0)
                n += more;
            bTold = PictureSizeFromHeader(head.data(), static_cast<size_t>(n), w, h);
        }
    }
    if (bTold && !IsPictureSizeAllowed(w, h))
        return false;
    return image.LoadFile(path, wxBITMAP_TYPE_ANY) &&
           IsPictureSizeAllowed(image.GetWidth(), image.GetHeight());
}
}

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

void MyFrame::LoadDefaultImage()
{
    wxString name;
    for (const char* pattern : startupPatterns)
    {
        name = FirstMatch(pattern);
        if (!name.empty())
            break;
    }
    if (name.empty())
        return;
    wxBusyCursor busy;
    wxImage image;
    if (!LoadImage(image, name))
        return;
    if (!FitImage(image))
        return;
    SetTitle("Default image ");
    m_canvas->Refresh(true, nullptr);
}

bool MyFrame::LoadPictureFile(const wxString& path)
{
    wxBusyCursor busy;
    wxImage image;
    if (!LoadImage(image, path))
    {
        wxLogError("Couldn't load image from '%s'.", path);
        return false;
    }
    // A picture that cannot become a board picture leaves the game in play.
    if (FitImage(image))
    {
        SetTitle("Puzzle from file " + path);
        SetStatusText(wxString::Format("Size: %ix%i", g_Bitmap->GetWidth(), g_Bitmap->GetHeight()), 0);
    }
    m_canvas->Refresh(true, nullptr);
    return true;
}

void MyFrame::OnLoadFile(wxCommandEvent&)
{
    const wxString path = wxFileSelector(
        "Open Image", wxEmptyString, wxEmptyString, wxEmptyString,
        "Supported Files|*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.tif;*.tiff;*.wmf|Jpeg Files (*.jpg)|*.jpg|"
        "Gif Files  (*.gif)|*.gif|Bmp Files  (*.bmp)|*.bmp|Png Files  (*.png)|*.png|"
        "Tiff Files (*.tif)|*.tif;*.tiff|Wmf Files  (*.wmf)|*.wmf;*.emf|All Files  (*.*)|*.*||",
        0, nullptr);
    if (path.empty())
        return;
    LoadPictureFile(path);
}

bool MyFrame::PastePicture()
{
    wxBitmapDataObject data;
    wxClipboard* clipboard = wxTheClipboard;
    clipboard->Open();
    const bool bGot = clipboard->GetData(data);
    if (bGot)
    {
        wxBusyCursor busy;
        const wxBitmap pasted = data.GetBitmap();
        const bool bAllowed =
            pasted.IsOk() && IsPictureSizeAllowed(pasted.GetWidth(), pasted.GetHeight());
        if (pasted.IsOk() && !bAllowed)
            wxLogMessage("The picture on the clipboard is too large: %ix%i pixels, more than "
                         "%lld pixels in all.",
                         pasted.GetWidth(), pasted.GetHeight(), MAX_PICTURE_PIXELS);
        if (bAllowed && FitImage(pasted.ConvertToImage()))
        {
            SetTitle("Puzzle from the clipboard ");
            SetStatusText(wxString::Format("Size: %ix%i", g_Bitmap->GetWidth(), g_Bitmap->GetHeight()), 0);
        }
    }
    else
    {
        wxLogMessage("No bitmap data in the clipboard");
    }
    clipboard->Close();
    m_canvas->Refresh(true, nullptr);
    return bGot;
}

void MyFrame::OnPaste(wxCommandEvent&)
{
    PastePicture();
}

bool MyFrame::SavePictureFile(const wxString& path)
{
    // Encoded in memory, then written beside the target and renamed over it
    // only when complete: a failed save never costs the file that was there.
    wxMemoryOutputStream png;
    bool bSaved = IsPicture(g_Bitmap) &&
                  g_Bitmap->ConvertToImage().SaveFile(png, wxBITMAP_TYPE_PNG);
    if (bSaved)
    {
        wxLogNull quiet;
        wxTempFile file;
        const wxStreamBuffer* buffer = png.GetOutputStreamBuffer();
        bSaved = file.Open(path);
        if (bSaved && !(file.Write(buffer->GetBufferStart(), png.GetLength()) &&
                        file.Commit()))
        {
            // A failed commit closes the temporary file but leaves it beside the target.
            file.Discard();
            bSaved = false;
        }
    }
    if (!bSaved)
        wxLogError("Couldn't save image to '%s'.", path);
    return bSaved;
}

void MyFrame::OnSaveFile(wxCommandEvent&)
{
    if (!IsPicture(g_Bitmap))
    {
        wxLogMessage("There is no picture to save.");
        return;
    }
    const wxString path = wxFileSelector("Save Image", wxEmptyString, wxEmptyString, "png",
                                         "PNG files (*.png)|*.png", wxFD_SAVE, nullptr);
    if (path.empty())
        return;
    SavePictureFile(path);
}
