// pictures_test.cpp: the start-up picture, loading a file, pasting, and saving the board.
#include "harness.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/statusbr.h>
#include <zlib.h>

#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "core/picture_size.h"

namespace
{
// Two invalid images count as different, so a comparison with no picture on either side fails.
// Sizes are compared before the bytes: memcmp then reads three bytes a pixel from two buffers of
// equal length. Alpha is not looked at.
bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), 3 * a.GetWidth() * a.GetHeight()) == 0;
}

// ISO 8859-1 turns each byte into the one character of the same value, so binary files survive the
// trip through wxString. A file that cannot be opened gives an empty string, the same as an empty
// file.
wxString FileBytes(const wxString& name)
{
    wxFFile file(name, "rb");
    wxString bytes;
    if (file.IsOpened())
        file.ReadAll(&bytes, wxConvISO8859_1);
    return bytes;
}

void WriteBytes(const wxString& name, const wxString& bytes)
{
    // Mode "wb" empties an existing file first. The wxFFile destructor closes the file on return,
    // so the bytes are there for the step that follows.
    wxFFile file(name, "wb");
    file.Write(bytes, wxConvISO8859_1);
}

// The names in the working folder, to see that a failed step left no file behind.
wxString FolderNames()
{
    std::vector<wxString> names;
    wxDir dir(".");
    wxString name;
    for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name))
        names.push_back(name);
    // wxDir promises no order, so the names are sorted to let two listings be compared as plain
    // strings. Folders appear by name only; what is inside them is not listed.
    std::sort(names.begin(), names.end());
    wxString list;
    for (const wxString& each : names)
        list << each << " ";
    return list;
}

wxString StatusSize()
{
    return frame->GetStatusBar()->GetStatusText(0);
}

// Everything a failed source must leave as it was.
struct Game
{
    // Kept only to be compared, never followed: it shows whether the bitmap object itself was
    // replaced, even by one with equal pixels.
    const wxBitmap* pBitmap;
    wxImage pixels;
    std::vector<int> map;
    wxString title, status;

    static Game Now()
    {
        // With no picture in play the image stays invalid instead of a null pointer being
        // followed.
        return {g_Bitmap, g_Bitmap ? g_Bitmap->ConvertToImage() : wxImage(),
                frame->m_canvas->m_Map, frame->GetTitle(), StatusSize()};
    }
};

// Call this only when a picture was in play at the snapshot. Without one both images are invalid,
// SamePixels returns false and the check fails although nothing changed.
void ExpectSameGame(const Game& before)
{
    const Game now = Game::Now();
    EXPECT_EQ(now.pBitmap, before.pBitmap);
    EXPECT_TRUE(SamePixels(now.pixels, before.pixels));
    EXPECT_EQ(now.map, before.map);
    EXPECT_EQ(now.title, before.title);
    EXPECT_EQ(now.status, before.status);
}

// The clipboard takes ownership of data, so callers pass a new object and must not delete it. A
// failed ASSERT here leaves only this helper; the calling test carries on.
void PutOnClipboard(wxDataObject* data)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
}
}

using PicturesTest = GuiTest;

// Start-up search: which file of the working folder becomes the picture.
struct StartupEntry
{
    const char* name;
    int w, h; // 0 by 0: a damaged file; -1 by -1: a folder
};

struct StartupCase
{
    const char* label;
    std::vector<StartupEntry> entries;
    wxSize board; // 0 by 0: no picture
};

class StartupSearchTest : public GuiTest, public ::testing::WithParamInterface<StartupCase>
{
};

TEST_P(StartupSearchTest, TakesTheFirstMatchOfTheFirstPatternThatMatches)
{
    // Files are made in the order listed. JpegBeforePng makes b.png first, so taking the oldest
    // file would not pass for taking the JPEG pattern first.
    for (const StartupEntry& entry : GetParam().entries)
    {
        if (entry.w < 0)
            ASSERT_TRUE(wxMkdir(entry.name));
        else if (entry.w == 0)
            WriteBytes(entry.name, "this is not a picture");
        else
            ASSERT_TRUE(PatternImage(entry.w, entry.h).SaveFile(entry.name));
    }
    frame->LoadDefaultImage();
    AwaitPicture();
    Pump(50);
    const wxSize board = GetParam().board;
    // This also covers folders that do hold a good picture: in DamagedFirstMatchGivesNone the
    // readable b.png must not be tried after a.jpg fails.
    if (board == wxSize(0, 0))
    {
        EXPECT_EQ(g_Bitmap, nullptr);
        EXPECT_EQ(frame->GetTitle(), "Puzzle");
        return;
    }
    ASSERT_TRUE(IsPicture(g_Bitmap));
    // The size tells which file won: in JpegBeforePng the 300x100 JPEG gives 960x320, where the
    // 100x100 PNG would have given 640x640.
    EXPECT_EQ(g_Bitmap->GetSize(), board);
    EXPECT_EQ(frame->GetClientSize(), board);
    EXPECT_EQ(frame->GetTitle(), "Default image ");
}

// Pictures of different shapes make different boards: 300x100 gives
// 960x320, 100x100 gives 640x640.
INSTANTIATE_TEST_SUITE_P(
    Folders, StartupSearchTest,
    ::testing::Values(
        StartupCase{"JpegBeforePng", {{"b.png", 100, 100}, {"a.jpg", 300, 100}}, {960, 320}},
        StartupCase{"CaseOfTheNameIgnored", {{"photo.JPG", 300, 100}}, {960, 320}},
        StartupCase{"DamagedFirstMatchGivesNone", {{"b.png", 100, 100}, {"a.jpg", 0, 0}}, {0, 0}},
        StartupCase{"FolderIsSkipped", {{"x.jpg", -1, -1}, {"y.png", 100, 100}}, {640, 640}},
        StartupCase{"FolderAloneGivesNone", {{"x.jpg", -1, -1}}, {0, 0}},
        StartupCase{"EmptyFolderGivesNone", {}, {0, 0}}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return info.param.label; });

TEST_F(PicturesTest, LoadedFileBecomesTheGameAndNamesItself)
{
    ASSERT_TRUE(PatternImage(1024, 768).SaveFile("big.png"));
    const wxString path = dir + "/big.png";
    EXPECT_TRUE(frame->LoadPictureFile(path));
    AwaitPicture();
    Pump(50);
    EXPECT_EQ(frame->GetTitle(), "Puzzle from file " + path);
    // The board is at most 960x640 and made of whole 80 pixel pieces. Height limits this picture:
    // 768 shrinks to 640 and 1024 to about 853, which is filled up to 11 pieces, 880 pixels.
    EXPECT_EQ(StatusSize(), "Size: 880x640");
    ASSERT_TRUE(IsPicture(g_Bitmap));
    EXPECT_EQ(g_Bitmap->GetSize(), wxSize(880, 640));
    EXPECT_EQ(Canvas()->m_nViewState, 1);
}

TEST_F(PicturesTest, FileThatCannotBeReadLeavesTheGameInPlay)
{
    FitPicture(PatternImage(300, 100));
    // Known texts are set by hand, so that a failed load which rewrites the title or the status
    // shows up in the comparison.
    frame->SetTitle("Puzzle from file earlier.png");
    frame->SetStatusText("Size: 960x320", 0);

    wxMemoryOutputStream png;
    ASSERT_TRUE(PatternImage(300, 100).SaveFile(png, wxBITMAP_TYPE_PNG));
    const wxStreamBuffer* buffer = png.GetOutputStreamBuffer();
    const wxString whole(static_cast<const char*>(buffer->GetBufferStart()), wxConvISO8859_1,
                         buffer->GetBufferSize());
    WriteBytes("text.png", "this is not a picture");
    // Three ways to fail: text.png has no PNG signature, cut.png starts as a real PNG but ends
    // early, and missing.png cannot be opened at all.
    WriteBytes("cut.png", whole.Left(whole.length() / 2));
    for (const char* name : {"text.png", "cut.png", "missing.png"})
    {
        SCOPED_TRACE(name);
        const Game before = Game::Now();
        // A new capture for each name, so the message from one pass cannot satisfy the check of
        // the next.
        LogCapture log;
        frame->LoadPictureFile(name);
        AwaitPicture();
        EXPECT_TRUE(log.Has(wxLOG_Error, wxString::Format("Couldn't load image from '%s'.", name)));
        ExpectSameGame(before);
    }
}

TEST_F(PicturesTest, PastedBitmapIsFittedLikeTheSamePictureFromAFile)
{
    const wxImage picture = PatternImage(300, 100);
    PutOnClipboard(new wxBitmapDataObject(wxBitmap(picture)));
    EXPECT_TRUE(frame->PastePicture());
    AwaitPicture();
    Pump(50);
    EXPECT_EQ(frame->GetTitle(), "Puzzle from the clipboard ");
    EXPECT_EQ(StatusSize(), "Size: 960x320");
    ASSERT_TRUE(IsPicture(g_Bitmap));
    EXPECT_EQ(g_Bitmap->GetSize(), wxSize(960, 320));
    ASSERT_TRUE(IsPicture(o_Bitmap));
    // The reduced copy is the whole picture before the shuffle.
    const wxImage pasted = o_Bitmap->ConvertToImage();
    // PNG loses nothing, so the file holds exactly the pixels that were pasted; with a JPEG the
    // comparison below could fail on compression alone.
    ASSERT_TRUE(picture.SaveFile("same.png"));
    ASSERT_TRUE(frame->LoadPictureFile("same.png"));
    AwaitPicture();
    // The copies in o_Bitmap are compared because g_Bitmap is already shuffled, and its pixels
    // depend on the arrangement as well as on the fitting.
    EXPECT_TRUE(SamePixels(o_Bitmap->ConvertToImage(), pasted));

    PutOnClipboard(new wxTextDataObject("only words"));
    // Taken after the load from file, so it is that game, not the pasted one, that the failed
    // paste must keep.
    const Game before = Game::Now();
    {
        LogCapture log;
        frame->PastePicture();
        AwaitPicture();
        EXPECT_TRUE(log.Has(wxLOG_Message, "No bitmap data in the clipboard"));
    }
    ExpectSameGame(before);

    // The clipboard outlives this test's window, so it is emptied to keep the text from reaching a
    // later test.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
}

TEST_F(PicturesTest, SavedFileIsTheBoardAsArrangedAndReplacesWhatWasThere)
{
    FitPicture(PatternImage(300, 100));
    MyCanvas* canvas = Canvas();
    ASSERT_GE(canvas->GetCellCount(), 3);
    // A longer file in the way: what is saved must not keep its tail.
    WriteBytes("game.png", wxString('x', 3000000));

    ASSERT_TRUE(frame->SavePictureFile("game.png"));
    const wxImage first("game.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(first.IsOk());
    // A PNG ends with the IEND chunk, whose name and checksum are these eight bytes. Any leftover
    // x from the longer file would come after them and fail the check.
    EXPECT_TRUE(FileBytes("game.png").EndsWith(wxString("IEND\xAE\x42\x60\x82", wxConvISO8859_1)));
    EXPECT_TRUE(SamePixels(first, g_Bitmap->ConvertToImage()));

    const int pw = canvas->m_rectPiece.width, ph = canvas->m_rectPiece.height;
    // The second and third cells of the top row: with 80 pixel pieces they start at x = 80 and x =
    // 160.
    const wxRect one(pw, 0, pw, ph), two(2 * pw, 0, pw, ph);
    // The clip state is set by hand in place of mouse input, and must be complete before RectSwap
    // is called to exchange the two cells.
    canvas->m_bClipped = true;
    canvas->m_rectClip = one;
    canvas->m_rectCurrent = two;
    canvas->RectSwap(false);
    ASSERT_TRUE(frame->SavePictureFile("game.png"));
    const wxImage second("game.png", wxBITMAP_TYPE_PNG);
    EXPECT_EQ(second.GetSize(), wxSize(canvas->m_nBoardWidth, canvas->m_nBoardHeight));
    EXPECT_TRUE(SamePixels(second, g_Bitmap->ConvertToImage()));
    wxImage expected = first.Copy();
    // Both pastes read from first, not from expected: after this one, cell one of expected already
    // holds the other piece, and copying it back would lose the original.
    expected.Paste(first.GetSubImage(two), one.x, one.y);
    expected.Paste(first.GetSubImage(one), two.x, two.y);
    EXPECT_TRUE(SamePixels(second, expected));
}

TEST_F(PicturesTest, FailedSaveSaysSoAndLeavesTheFolderAsItWas)
{
    // With no picture yet, an existing file is not touched.
    WriteBytes("old.png", "kept as it was");
    {
        LogCapture log;
        EXPECT_FALSE(frame->SavePictureFile("old.png"));
        EXPECT_TRUE(log.Has(wxLOG_Error, "Couldn't save image to 'old.png'."));
    }
    EXPECT_EQ(FileBytes("old.png"), "kept as it was");

    FitPicture(PatternImage(300, 100));
    ASSERT_TRUE(wxMkdir("adir"));
    WriteBytes("adir/inside.txt", "inside");
    // Listed after adir is made, so that the only difference a failed save could show is a file it
    // left behind.
    const wxString names = FolderNames();
    // The first path lies in a folder that does not exist; the second names an existing folder
    // where a file should go.
    for (const char* path : {"nodir/x.png", "adir"})
    {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_FALSE(frame->SavePictureFile(path));
        EXPECT_TRUE(log.Has(wxLOG_Error, wxString::Format("Couldn't save image to '%s'.", path)));
        EXPECT_EQ(FolderNames(), names);
    }
    // FolderNames does not look into adir, so its content needs a check of its own.
    EXPECT_EQ(FileBytes("adir/inside.txt"), "inside");
}

TEST(ImageHandlers, EachFormatIsRegisteredOnceInOrderWithoutADuplicateMessage)
{
    // As at start-up: the toolkit's own handlers first.
    wxImage::CleanUpHandlers();
    wxImage::InitStandardHandlers();
    std::vector<wxBitmapType> types;
    {
        LogCapture log;
        RegisterImageHandlers();
        EXPECT_FALSE(log.HasPrefix("Adding duplicate image handler"));
    }
    for (const wxObject* handler : wxImage::GetHandlers())
        types.push_back(static_cast<const wxImageHandler*>(handler)->GetType());
    // Comparing whole vectors checks order and count together: a handler registered twice would
    // add an entry. BMP comes first because InitStandardHandlers adds it before the others are
    // registered.
    const std::vector<wxBitmapType> expected = {
        wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF,
        wxBITMAP_TYPE_GIF, wxBITMAP_TYPE_PCX, wxBITMAP_TYPE_PNM,  wxBITMAP_TYPE_XPM};
    EXPECT_EQ(types, expected);
}

// Offers PNG bytes as the clipboard's bitmap, as another program would.
class PngOnClipboard : public wxDataObjectSimple
{
public:
    explicit PngOnClipboard(std::string png) : wxDataObjectSimple(wxDF_BITMAP), m_png(std::move(png)) {}
    size_t GetDataSize() const override { return m_png.size(); }
    // No size is passed in: the caller must provide at least GetDataSize() bytes, which is why
    // both methods use the same string.
    bool GetDataHere(void* buf) const override
    {
        std::memcpy(buf, m_png.data(), m_png.size());
        return true;
    }

private:
    std::string m_png;
};

TEST_F(PicturesTest, PastedPictureAboveTheSizeLimitIsRefusedWithItsSizeAndTheLimit)
{
    FitPicture(PatternImage(300, 100));
    frame->SetTitle("Puzzle from file earlier.png");
    // One row over the limit.
    const int w = 10000, h = MAX_PICTURE_PIXELS / w + 1;
    PutOnClipboard(new PngOnClipboard(BlackPng(w, h)));
    const Game before = Game::Now();
    {
        LogCapture log;
        // The result is true even though the picture is refused, so the refusal is proved by the
        // message and the unchanged game.
        EXPECT_TRUE(frame->PastePicture());
        AwaitPicture();
        EXPECT_TRUE(log.Has(wxLOG_Message,
                            wxString::Format("The picture on the clipboard is too large: %ix%i "
                                             "pixels, more than %lld pixels in all.",
                                             w, h, MAX_PICTURE_PIXELS)));
    }
    ExpectSameGame(before);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
}

// A file as large is one the game cannot load, as any other: only a paste tells the size.
TEST_F(PicturesTest, FileAboveTheSizeLimitIsOnlyOneThatCannotBeLoaded)
{
    FitPicture(PatternImage(300, 100));
    // The division drops any remainder, so one more row always passes the limit. Were it
    // 100,000,000, 10000 rows would just fit and 10001 would not.
    const std::string png = BlackPng(10000, MAX_PICTURE_PIXELS / 10000 + 1);
    wxFFile file("huge.png", "wb");
    // The file object lives until the test ends, so it is closed here; otherwise buffered bytes
    // might not be on disk when the game reads it.
    ASSERT_TRUE(file.Write(png.data(), png.size()) == png.size() && file.Close());
    const Game before = Game::Now();
    LogCapture log;
    frame->LoadPictureFile("huge.png");
    AwaitPicture();
    EXPECT_TRUE(log.Has(wxLOG_Error, "Couldn't load image from 'huge.png'."));
    EXPECT_FALSE(log.HasPrefix("The picture on the clipboard is too large")) << log.All();
    ExpectSameGame(before);
}
