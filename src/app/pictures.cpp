// pictures.cpp: where pictures come from: the start-up folder, a file, the clipboard; and saving.
#include "app/frame.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <wx/clipbrd.h>
#include <wx/statusbr.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filedlg.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "decoder/decoder_process.h"
#include "app/clipboard_read.h"
#include "app/globals.h"
#include "app/whole_file.h"
#include "assist/keep.h"
#include "board/canvas.h"
#include "core/fitting.h"
#include "core/picture_order.h"
#include "core/game.h"
#include "core/picture_size.h"
#include "settings/assistance.h"
#include "settings/options.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Longest the arrow's search for the next readable picture goes on before it
// stops, to go on from there at the next press.
const int NEXT_SEARCH_BUDGET_MS = 5000;
}

int g_nNextSearchBudgetMs = NEXT_SEARCH_BUDGET_MS;

namespace
{
// Longest the search passes over files that are plainly not pictures before the
// window has its turn.
const int NEXT_SLICE_MS = 20;

// The load dialog's filter: each description is translated, the patterns never.
struct FilterEntry
{
    const char* description;
    const char* shown;
    const char* patterns;
};
const FilterEntry loadFilter[] = {
    {wxTRANSLATE("Supported Files"), "", "*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.tif;*.tiff"},
    {wxTRANSLATE("Jpeg Files"), " (*.jpg)", "*.jpg"},
    {wxTRANSLATE("Gif Files"), "  (*.gif)", "*.gif"},
    {wxTRANSLATE("Bmp Files"), "  (*.bmp)", "*.bmp"},
    {wxTRANSLATE("Png Files"), "  (*.png)", "*.png"},
    {wxTRANSLATE("Tiff Files"), " (*.tif)", "*.tif;*.tiff"},
    {wxTRANSLATE("All Files"), "  (*.*)", "*.*"}};

wxString LoadFilter()
{
    wxString filter;
    for (const FilterEntry& entry : loadFilter)
        filter << wxGetTranslation(entry.description) << entry.shown << "|" << entry.patterns
               << "|";
    return filter << "|";
}

// The picture on its way, and what the window shows meanwhile: the busy pointer
// and a word in the status bar, taken back when it is done.
std::unique_ptr<PictureDecode> g_pDecode;
std::unique_ptr<ClipboardRead> g_pClipboard;
wxString g_strStatusBefore;

// The arrow's search: the pictures still to try, and the name it stopped after
// when its time ran out, with the picture it set out from.
struct NextSearch
{
    bool bActive = false;
    std::vector<wxString> order;
    size_t nAt = 0;
    Clock::time_point deadline;
    wxString strFrom, strStoppedAfter;
};
NextSearch g_search;

// The start-up search: one pass over the working folder, in turns of the
// event loop, keeping the first file of the earliest pattern seen so far.
struct StartupSearch
{
    std::unique_ptr<wxDir> dir;
    bool bStarted = false;
    wxString strBest;
    int nBest = -1;
    Clock::time_point deadline;
};
StartupSearch g_startup;

bool g_bShowingLoading = false;

// Shows whether a picture is on its way.
void ShowLoading()
{
    const bool bLoading = IsPictureOnItsWay();
    if (bLoading == g_bShowingLoading || !frame)
        return;
    g_bShowingLoading = bLoading;
    if (bLoading)
    {
        wxBeginBusyCursor();
        g_strStatusBefore = frame->GetStatusBar() ? frame->GetStatusBar()->GetStatusText(0) : "";
        frame->SetStatusText(_("Loading the picture..."), 0);
    }
    else
    {
        wxEndBusyCursor();
        frame->SetStatusText(g_strStatusBefore, 0);
    }
}

// The largest size the board can show a picture at with the present settings.
DecodeRequest BoardRequest()
{
    DecodeRequest request;
    LargestScaledSize(MyOptions::GetPieceSize(), MyOptions::IsSquare(), request.nMaxW,
                      request.nMaxH);
    return request;
}

// Decodes the open picture fd (closed here) for the board in its own process; then
// hears the outcome on the event loop. A picture still on its way is dropped.
void DecodeForBoard(int fd, DecodeDone then)
{
    g_pDecode = std::make_unique<PictureDecode>(
        fd, BoardRequest(), g_nDecoderWaitMs,
        [then](bool bTaken, DecodedPicture& picture) {
            // The decode ends here, before what follows may start another.
            const std::unique_ptr<PictureDecode> done = std::move(g_pDecode);
            ShowLoading();
            then(bTaken, picture);
        });
    close(fd);
    ShowLoading();
}

// A file that can be a picture: a regular file whose first bytes are those of a
// format the game reads. -1 for anything else, which needs no decoder to refuse.
int OpenLikelyPicture(const wxString& name)
{
    const int fd = OpenPictureFile(name);
    unsigned char head[PICTURE_SIGNATURE_BYTES];
    if (fd >= 0 && !HasPictureSignature(head, ReadAt(fd, head, sizeof head, 0)))
    {
        close(fd);
        return -1;
    }
    return fd;
}
}

void DropPicturesOnTheirWay()
{
    g_search = NextSearch();
    g_startup = StartupSearch();
    g_pDecode.reset();
    g_pClipboard.reset();
    ShowLoading();
}

bool IsPictureOnItsWay()
{
    return g_pDecode != nullptr || g_pClipboard != nullptr || g_search.bActive || g_startup.dir;
}

void MyFrame::LoadDefaultImage()
{
    // A kept game brings back its own picture, when the folder still holds
    // it unchanged: the game a player moved on to is the one to resume.
    KeptGame kept;
    const bool bKept = MyAssistance::Resumes() && ReadKeptGameFile(kept) &&
                       IsPictureName(kept.picture.strName) &&
                       IdentityOf(kept.picture.strName) == kept.picture;
    DropPicturesOnTheirWay();
    if (bKept)
    {
        LoadDefaultFile(kept.picture.strName, &kept);
        return;
    }
    // A folder of a hundred thousand files takes seconds to look through: past
    // its first turn, the search goes on in turns of the event loop, and the
    // window has its own between them.
    g_startup.dir = std::make_unique<wxDir>();
    g_startup.deadline = Clock::now() + std::chrono::milliseconds(g_nNextSearchBudgetMs);
    ShowLoading();
    SearchStartupPicture();
}

void MyFrame::SearchStartupPicture()
{
    // A turn left over from a search that has since been dropped.
    if (!g_startup.dir)
        return;
    StartupSearch& search = g_startup;
    const Clock::time_point sliceEnd = Clock::now() + std::chrono::milliseconds(NEXT_SLICE_MS);
    wxString name;
    bool bMore = true;
    if (!search.bStarted)
    {
        search.bStarted = true;
        bMore = search.dir->Open(".") &&
                search.dir->GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    }
    else
        bMore = search.dir->GetNext(&name);
    // Each pattern takes its first match in the listing's order; the first
    // pattern's first match ends the search at once.
    for (; bMore && search.nBest != 0; bMore = search.dir->GetNext(&name))
    {
        const int nPattern = PicturePatternOf(name);
        if (nPattern >= 0 && (search.nBest < 0 || nPattern < search.nBest))
        {
            search.nBest = nPattern;
            search.strBest = name;
        }
        const Clock::time_point now = Clock::now();
        // Out of time, the best match so far is the start-up picture.
        if (now >= search.deadline)
            break;
        if (now >= sliceEnd)
        {
            CallAfter(&MyFrame::SearchStartupPicture);
            return;
        }
    }
    const wxString best = search.strBest;
    g_startup = StartupSearch();
    ShowLoading();
    if (!best.empty())
        LoadDefaultFile(best, nullptr);
}

void MyFrame::LoadDefaultFile(const wxString& name, const KeptGame* kept)
{
    // Without a picture there is no arrow: a player alone would have no way
    // forward, so the search the arrow makes goes on from the file that failed.
    const auto then = [this, name](bool bTaken) {
        if (!bTaken && MyAssistance::ShowsNextPicture())
            LoadPictureAfter(name);
    };
    const int fd = OpenPictureFile(name);
    if (fd >= 0)
        LoadStartupPicture(fd, name, kept, then);
    else
        then(false);
}

void MyFrame::LoadStartupPicture(int fd, const wxString& name, const KeptGame* kept,
                                 std::function<void(bool)> then)
{
    std::shared_ptr<const KeptGame> keptCopy =
        kept ? std::make_shared<const KeptGame>(*kept) : nullptr;
    DecodeForBoard(fd, [this, name, keptCopy, then](bool bTaken, DecodedPicture& picture) {
        bTaken = bTaken && FitImage(std::exchange(picture.image, wxImage()), wxSize(picture.nFullW, picture.nFullH),
                                    IdentityOf(name), keptCopy.get());
        if (bTaken)
        {
            SetTitle(_("Default image "));
            m_canvas->Refresh(true, nullptr);
        }
        then(bTaken);
    });
}

void MyFrame::LoadNextPicture()
{
    LoadPictureAfter(m_canvas->m_keep.m_idPicture.strName);
}

void MyFrame::LoadPictureAfter(const wxString& current)
{
    // A press while the search runs changes nothing: it goes on.
    if (g_search.bActive)
        return;
    std::vector<wxString> names;
    wxDir dir(wxGetCwd());
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name))
        names.push_back(name);
    // A search that ran out of time goes on after the last file it tried, as long
    // as the game is still on the picture it set out from.
    const wxString from = !g_search.strStoppedAfter.empty() && g_search.strFrom == current
                              ? g_search.strStoppedAfter
                              : current;
    DropPicturesOnTheirWay();
    g_search.bActive = true;
    g_search.order = NextPictureOrder(names, from);
    // Round the folder once: the picture on the board comes last.
    if (from != current)
    {
        const auto at = std::find(g_search.order.begin(), g_search.order.end(), current);
        if (at != g_search.order.end())
            g_search.order.erase(at + 1, g_search.order.end());
    }
    // A file that has just failed is not tried again.
    if (current != m_canvas->m_keep.m_idPicture.strName)
        g_search.order.erase(std::remove(g_search.order.begin(), g_search.order.end(), current),
                             g_search.order.end());
    g_search.strFrom = current;
    g_search.deadline = Clock::now() + std::chrono::milliseconds(g_nNextSearchBudgetMs);
    ShowLoading();
    TryNextPicture();
}

void MyFrame::TryNextPicture()
{
    // A turn left over from a search that has since ended, or one still decoding.
    if (!g_search.bActive || g_pDecode)
        return;
    const Clock::time_point sliceEnd = Clock::now() + std::chrono::milliseconds(NEXT_SLICE_MS);
    while (g_search.nAt < g_search.order.size())
    {
        const Clock::time_point now = Clock::now();
        if (now >= g_search.deadline && g_search.nAt > 0)
        {
            // Out of time: the next press goes on from here.
            g_search.strStoppedAfter = g_search.order[g_search.nAt - 1];
            EndNextSearch();
            return;
        }
        if (now >= sliceEnd)
        {
            // The window has its turn; the search goes on after it.
            CallAfter(&MyFrame::TryNextPicture);
            return;
        }
        const wxString name = g_search.order[g_search.nAt++];
        // Files that plainly are not pictures are passed over without a decoder.
        const int fd = OpenLikelyPicture(name);
        if (fd < 0)
            continue;
        LoadStartupPicture(fd, name, nullptr, [this](bool bTaken) {
            if (!g_search.bActive)
                return;
            if (bTaken)
            {
                g_search.strStoppedAfter.clear();
                EndNextSearch();
            }
            else
                TryNextPicture();
        });
        return;
    }
    // Round the whole folder: a next press starts afresh.
    g_search.strStoppedAfter.clear();
    EndNextSearch();
}

void MyFrame::EndNextSearch()
{
    g_search.bActive = false;
    g_search.order.clear();
    g_search.nAt = 0;
    ShowLoading();
}

bool MyFrame::LoadPictureFile(const wxString& path)
{
    DropPicturesOnTheirWay();
    const int fd = OpenPictureFile(path);
    if (fd < 0)
    {
        wxLogError(_("Couldn't load image from '%s'."), path);
        return false;
    }
    DecodeForBoard(fd, [this, path](bool bTaken, DecodedPicture& picture) {
        if (!bTaken)
        {
            wxLogError(_("Couldn't load image from '%s'."), path);
            return;
        }
        // A picture that cannot become a board picture leaves the game in play.
        if (FitImage(std::exchange(picture.image, wxImage()), wxSize(picture.nFullW, picture.nFullH), IdentityOf(path)))
        {
            SetTitle(wxString::Format(_("Puzzle from file %s"), path));
            SetStatusText(SizeText(g_Bitmap->GetWidth(), g_Bitmap->GetHeight()), 0);
        }
        m_canvas->Refresh(true, nullptr);
    });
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

namespace
{
// The types a pasted picture is asked for, in order of preference.
const std::vector<std::string> CLIPBOARD_PICTURE_TYPES = {
    "image/png", "image/jpeg", "image/bmp", "image/tiff", "image/gif", "image/x-bmp",
    "image/x-MS-bmp"};

// The clipboard's picture as the toolkit reads it, as the bytes of a picture
// file in the first type offered that the game reads; false when it offers none.
bool ToolkitClipboardBytes(std::string& bytes)
{
    wxClipboard* clipboard = wxTheClipboard;
    clipboard->Open();
    bool bGot = false;
    for (const std::string& type : CLIPBOARD_PICTURE_TYPES)
    {
        const wxDataFormat format(type);
        wxCustomDataObject data(format);
        if (!clipboard->IsSupported(format) || !clipboard->GetData(data) || data.GetSize() == 0)
            continue;
        bytes.assign(static_cast<const char*>(data.GetData()), data.GetSize());
        bGot = true;
        break;
    }
    clipboard->Close();
    return bGot;
}
}

bool MyFrame::PastePicture()
{
    DropPicturesOnTheirWay();
    g_pClipboard = ClipboardRead::Start(
        CLIPBOARD_PICTURE_TYPES, MAX_PASTED_BYTES, [this](ClipboardOutcome outcome, int fd) {
            const std::unique_ptr<ClipboardRead> done = std::move(g_pClipboard);
            ShowLoading();
            if (outcome == ClipboardOutcome::Picture)
                DecodePastedPicture(fd);
            else
                RefusePaste(outcome);
        });
    if (g_pClipboard)
    {
        ShowLoading();
        return true;
    }
    // No X server of the game's own to ask: the toolkit reads the offer whole.
    std::string bytes;
    if (!ToolkitClipboardBytes(bytes))
    {
        RefusePaste(ClipboardOutcome::NoPicture);
        return false;
    }
    const int fd = PictureBytesFile(bytes.data(), bytes.size());
    bytes = std::string();
    if (fd >= 0)
        DecodePastedPicture(fd);
    return true;
}

void MyFrame::RefusePaste(ClipboardOutcome outcome)
{
    if (outcome == ClipboardOutcome::TooLarge)
        wxLogMessage(_("The picture on the clipboard is too large: more than %lld bytes."),
                     MAX_PASTED_BYTES);
    else
        wxLogMessage(_("No bitmap data in the clipboard"));
    m_canvas->Refresh(true, nullptr);
}

void MyFrame::DecodePastedPicture(int fd)
{
    DecodeForBoard(fd, [this](bool bTaken, DecodedPicture& picture) {
        if (picture.bTooLarge)
            wxLogMessage(_("The picture on the clipboard is too large: %ix%i pixels, more "
                           "than %lld pixels in all."),
                         picture.nFullW, picture.nFullH, MAX_PICTURE_PIXELS);
        else if (bTaken && FitImage(std::exchange(picture.image, wxImage()), wxSize(picture.nFullW, picture.nFullH)))
        {
            SetTitle(_("Puzzle from the clipboard "));
            SetStatusText(SizeText(g_Bitmap->GetWidth(), g_Bitmap->GetHeight()), 0);
        }
        m_canvas->Refresh(true, nullptr);
    });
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
