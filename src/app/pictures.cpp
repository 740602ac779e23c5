// pictures.cpp: where pictures come from: the start-up folder, a file, the clipboard; and saving.
#include "app/frame.h"

#include <wx/clipbrd.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filedlg.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "app/decoder_process.h"
#include "app/decoder_server.h"
#include "app/globals.h"
#include "app/whole_file.h"
#include "board/canvas.h"
#include "board/keep.h"
#include "core/picture_order.h"
#include "core/game.h"
#include "core/picture_size.h"
#include "settings/assistance.h"
#include "settings/options.h"

namespace
{
const char* const startupPatterns[] = {"*.jpg", "*.jpeg", "*.gif", "*.png",
                                       "*.bmp", "*.tif",  "*.tiff"};

// The load dialog's filter: each description is translated, the patterns never.
struct FilterEntry
{
    const char* description;
    const char* shown;
    const char* patterns;
};
const FilterEntry loadFilter[] = {
    {wxTRANSLATE("Supported Files"), "", "*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.tif;*.tiff;*.wmf"},
    {wxTRANSLATE("Jpeg Files"), " (*.jpg)", "*.jpg"},
    {wxTRANSLATE("Gif Files"), "  (*.gif)", "*.gif"},
    {wxTRANSLATE("Bmp Files"), "  (*.bmp)", "*.bmp"},
    {wxTRANSLATE("Png Files"), "  (*.png)", "*.png"},
    {wxTRANSLATE("Tiff Files"), " (*.tif)", "*.tif;*.tiff"},
    {wxTRANSLATE("Wmf Files"), "  (*.wmf)", "*.wmf;*.emf"},
    {wxTRANSLATE("All Files"), "  (*.*)", "*.*"}};

wxString LoadFilter()
{
    wxString filter;
    for (const FilterEntry& entry : loadFilter)
        filter << wxGetTranslation(entry.description) << entry.shown << "|" << entry.patterns
               << "|";
    return filter << "|";
}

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
}

bool LoadPicture(const wxString& path, DecodedPicture& out)
{
    DecodeRequest request;
    request.nPieceSize = MyOptions::GetPieceSize();
    request.bSquare = MyOptions::IsSquare();
    if (OnScrMenuBtn && OnScrMenuBtn->IsOk())
    {
        request.nEyeW = OnScrMenuBtn->GetWidth();
        request.nEyeH = OnScrMenuBtn->GetHeight();
    }
    return TheDecoderServer().Decode(path, request, g_nDecoderWaitMs, out);
}

void MyFrame::LoadDefaultImage()
{
    // A kept game brings back its own picture, when the folder still holds
    // it unchanged: the game a player moved on to is the one to resume.
    KeptGame kept;
    const bool bKept = MyAssistance::Resumes() && ReadKeptGameFile(kept) &&
                       IsPictureName(kept.picture.strName) &&
                       IdentityOf(kept.picture.strName) == kept.picture;
    wxString name = bKept ? kept.picture.strName : wxString();
    for (const char* pattern : startupPatterns)
    {
        if (!name.empty())
            break;
        name = FirstMatch(pattern);
    }
    if (name.empty())
        return;
    wxBusyCursor busy;
    if (LoadStartupPicture(name, bKept ? &kept : nullptr) || !MyAssistance::ShowsNextPicture())
        return;
    // Without a picture there is no arrow: a player alone would have no way
    // forward, so the search the arrow makes goes on from the file that failed.
    LoadPictureAfter(name);
}

bool MyFrame::LoadStartupPicture(const wxString& name, const KeptGame* kept)
{
    DecodedPicture picture;
    if (!LoadPicture(name, picture))
        return false;
    if (!FitImage(picture.image, wxSize(picture.nFullW, picture.nFullH), IdentityOf(name), kept))
        return false;
    SetTitle(_("Default image "));
    m_canvas->Refresh(true, nullptr);
    return true;
}

void MyFrame::LoadNextPicture()
{
    LoadPictureAfter(m_canvas->m_idPicture.strName);
}

void MyFrame::LoadPictureAfter(const wxString& current)
{
    std::vector<wxString> names;
    wxDir dir(wxGetCwd());
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name))
        names.push_back(name);
    wxBusyCursor busy;
    // Pictures that fail are passed over without a word, as at start-up.
    wxLogNull quiet;
    for (const wxString& next : NextPictureOrder(names, current))
    {
        // The picture on the board comes round last; a file that has just
        // failed is not tried again.
        if (next == current && current != m_canvas->m_idPicture.strName)
            continue;
        if (LoadStartupPicture(next, nullptr))
            return;
    }
}

bool MyFrame::LoadPictureFile(const wxString& path)
{
    wxBusyCursor busy;
    DecodedPicture picture;
    if (!LoadPicture(path, picture))
    {
        wxLogError(_("Couldn't load image from '%s'."), path);
        return false;
    }
    // A picture that cannot become a board picture leaves the game in play.
    if (FitImage(picture.image, wxSize(picture.nFullW, picture.nFullH), IdentityOf(path)))
    {
        SetTitle(wxString::Format(_("Puzzle from file %s"), path));
        SetStatusText(SizeText(g_Bitmap->GetWidth(), g_Bitmap->GetHeight()), 0);
    }
    m_canvas->Refresh(true, nullptr);
    return true;
}

void MyFrame::OnLoadFile(wxCommandEvent&)
{
    const wxString path = wxFileSelector(_("Open Image"), wxEmptyString, wxEmptyString,
                                         wxEmptyString, LoadFilter(), 0, nullptr);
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
            wxLogMessage(_("The picture on the clipboard is too large: %ix%i pixels, more "
                           "than %lld pixels in all."),
                         pasted.GetWidth(), pasted.GetHeight(), MAX_PICTURE_PIXELS);
        if (bAllowed && FitImage(pasted.ConvertToImage(), pasted.GetSize()))
        {
            SetTitle(_("Puzzle from the clipboard "));
            SetStatusText(SizeText(g_Bitmap->GetWidth(), g_Bitmap->GetHeight()), 0);
        }
    }
    else
    {
        wxLogMessage(_("No bitmap data in the clipboard"));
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
    // Encoded in memory, then put in place whole: a failed save never costs
    // the file that was there.
    wxMemoryOutputStream png;
    bool bSaved = IsPicture(g_Bitmap) &&
                  g_Bitmap->ConvertToImage().SaveFile(png, wxBITMAP_TYPE_PNG);
    if (bSaved)
    {
        wxLogNull quiet;
        bSaved = ReplaceFileWhole(path, png.GetOutputStreamBuffer()->GetBufferStart(),
                                  png.GetLength());
    }
    if (!bSaved)
        wxLogError(_("Couldn't save image to '%s'."), path);
    return bSaved;
}

void MyFrame::OnSaveFile(wxCommandEvent&)
{
    if (!IsPicture(g_Bitmap))
    {
        wxLogMessage(_("There is no picture to save."));
        return;
    }
    const wxString path = wxFileSelector(_("Save Image"), wxEmptyString, wxEmptyString, "png",
                                         _("PNG files") + " (*.png)|*.png", wxFD_SAVE, nullptr);
    if (path.empty())
        return;
    SavePictureFile(path);
}
