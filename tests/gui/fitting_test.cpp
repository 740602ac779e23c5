// fitting_test.cpp: a new picture fitted for real into the board, the window and the shuffle.
#include "harness.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <numeric>
#include <thread>
#include <ostream>
#include <vector>
#include <wx/bitmap.h>

#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "core/geometry.h"

namespace
{
struct FitCase
{
    const char* name;
    const char* settings; // Puzzle.ini as found at start-up
    wxSize picture;
    wxSize piece;
    int cols, rows;
    wxSize scaled;
    wxPoint place;
    wxSize reduced; // empty: no reduced copy
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

const FitCase FIT_CASES[] = {
    {"Landscape", "Piece_Size=80\nUse_Square=1\n", {1024, 768}, {80, 80}, 11, 8, {840, 630},
     {20, 5}, {688, 478}},
    {"LandscapeInItsProportions", "Piece_Size=80\nUse_Square=0\n", {1024, 768}, {106, 80}, 8, 8,
     {840, 630}, {4, 5}, {688, 478}},
    {"BigPieces", "Piece_Size=100\nUse_Square=1\n", {800, 600}, {100, 100}, 8, 6, {786, 590},
     {7, 5}, {634, 438}},
    {"LongAndNarrow", "Piece_Size=80\nUse_Square=1\n", {2000, 100}, {80, 80}, 12, 1, {950, 47},
     {5, 16}, {0, 0}},
};

const wxColour FILL(234, 234, 238);

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

class FittingTest : public SettingsCaseTest<FitCase>
{
};
}

TEST_P(FittingTest, CentresTheScaledPictureOnABoardOfWholePiecesAndShufflesIt)
{
    const FitCase& c = GetParam();
    MyCanvas* canvas = Canvas();
    // A game under way before the new picture.
    canvas->m_nViewState = 0;
    canvas->m_nSeconds = 99;
    const wxImage picture = PatternImage(c.picture.x, c.picture.y);
    FitPicture(picture);

    const wxSize board(c.piece.x * c.cols, c.piece.y * c.rows);
    ASSERT_TRUE(IsPicture(g_Bitmap));
    ASSERT_EQ(g_Bitmap->GetSize(), board);
    EXPECT_EQ(canvas->m_rectPiece, wxRect(wxPoint(0, 0), c.piece));
    ASSERT_EQ(canvas->m_nCols, c.cols);
    ASSERT_EQ(canvas->m_nRows, c.rows);
    EXPECT_EQ(canvas->m_nBoardWidth, board.x);
    EXPECT_EQ(canvas->m_nBoardHeight, board.y);
    EXPECT_TRUE(WaitFor([&] { return frame->GetClientSize() == board; }))
        << frame->GetClientSize().x << "x" << frame->GetClientSize().y;
    EXPECT_TRUE(WaitFor([&] { return canvas->GetClientSize() == board; }));
    EXPECT_EQ(canvas->m_nViewState, 1);
    EXPECT_EQ(canvas->m_nSeconds, 0);
    EXPECT_FALSE(canvas->m_bNewPicture);

    // The shuffle only permutes pieces, and never the eye's.
    const int cells = c.cols * c.rows;
    ASSERT_EQ(static_cast<int>(canvas->m_Map.size()), cells);
    std::vector<int> sorted = canvas->m_Map;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(cells);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
    EXPECT_EQ(canvas->m_Map[0], 0);

    // The unshuffled board, made independently: fill, then the scaled picture.
    const wxImage scaled = picture.Scale(c.scaled.x, c.scaled.y, wxIMAGE_QUALITY_NORMAL);
    wxImage expected(board.x, board.y);
    expected.SetRGB(wxRect(wxPoint(0, 0), board), FILL.Red(), FILL.Green(), FILL.Blue());
    expected.Paste(scaled, c.place.x, c.place.y);

    // Cell k holds piece m_Map[k] of that board, pixel for pixel.
    const wxImage fitted = g_Bitmap->ConvertToImage();
    for (int k = 0; k < cells; ++k)
        EXPECT_TRUE(SamePixels(fitted, CellRect(k, c.cols, c.piece.x, c.piece.y), expected,
                               CellRect(canvas->m_Map[k], c.cols, c.piece.x, c.piece.y)))
            << "cell " << k << " piece " << canvas->m_Map[k];

    // The top-left cell is never moved: the placement corner and its fill show there.
    EXPECT_EQ(Pixel(fitted, 0, 0), FILL);
    EXPECT_EQ(Pixel(fitted, c.place.x, c.place.y), Pixel(scaled, 0, 0));
    EXPECT_EQ(Pixel(fitted, c.place.x - 1, c.place.y), FILL);
    EXPECT_EQ(Pixel(fitted, c.place.x, c.place.y - 1), FILL);

    if (c.reduced.x > 0)
    {
        ASSERT_TRUE(IsPicture(o_Bitmap));
        EXPECT_EQ(o_Bitmap->GetSize(), c.reduced);
        const wxImage reduced = expected.Scale(c.reduced.x, c.reduced.y, wxIMAGE_QUALITY_NORMAL);
        const wxRect all(wxPoint(0, 0), c.reduced);
        EXPECT_TRUE(SamePixels(o_Bitmap->ConvertToImage(), all, reduced, all));
    }
    else
    {
        ASSERT_TRUE(o_Bitmap);
        EXPECT_FALSE(o_Bitmap->IsOk());
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, FittingTest, ::testing::ValuesIn(FIT_CASES),
                         [](const ::testing::TestParamInfo<FitCase>& info)
                         { return std::string(info.param.name); });

// Waiting for the new size handles the window system's events only: a timer
// that falls due meanwhile acts once the new board is made, not in between.
TEST_F(GuiTest, TimersWaitWhileTheBoardTakesItsNewSize)
{
    MyCanvas* c = Canvas();
    c->m_bClockRunning = true;
    c->m_nSeconds = 0;
    c->m_timerClock.Start(1, wxTIMER_CONTINUOUS);
    frame->SetClientSize(900, 700);
    SettleBoardSize(c, 900, 700);
    EXPECT_EQ(c->m_nSeconds, 0);
    EXPECT_GE(c->GetClientSize().x, 900);
    EXPECT_TRUE(WaitFor([c] { return c->m_nSeconds > 0; }));
    c->m_timerClock.Stop();
    c->m_bClockRunning = false;
}

// From a wide picture to a narrow one: by the first step of the shuffle the
// window has the new board's size and shows nothing of the last picture.
TEST_F(GuiTest, NarrowerPictureIsShuffledOnABoardOfItsOwnSize)
{
    MyCanvas* c = Canvas();
    c->m_nShufflePauseMs = 0;
    wxImage green(950, 630);
    green.SetRGB(wxRect(0, 0, 950, 630), 0, 255, 0);
    FitPicture(green);
    ASSERT_TRUE(WaitFor([c] { return c->GetClientSize() == wxSize(960, 640); }));
    Pump(100);
    ASSERT_EQ(c->m_nViewState, 1);

    // 300x630 fits at scale 1 into a 320x640 board of 4 by 8 cells.
    const wxImage narrow = PatternImage(300, 630);
    ASSERT_TRUE(narrow.SaveFile("narrow.png", wxBITMAP_TYPE_PNG));
    wxImage board = narrow;
    board.Resize(wxSize(320, 640), wxPoint(10, 5), 234, 234, 238);
    const auto cell = [](int k) { return CellRect(k, 4, 80, 80); };

    const wxPoint origin = ScreenOrigin(c);
    const unsigned long frameId = gdk_x11_window_get_xid(gtk_widget_get_window(frame->m_widget));
    std::atomic<bool> bDone{false};
    bool bSeen = false;
    ScreenPixels firstStep;
    unsigned frameW = 0;
    std::thread watcher([&] {
        ScreenReader reader;
        Display* dpy = XOpenDisplay(nullptr);
        const auto width = [dpy](unsigned long id) {
            Window root;
            int x, y;
            unsigned w = 0, h, border, depth;
            XGetGeometry(dpy, id, &root, &x, &y, &w, &h, &border, &depth);
            return w;
        };
        while (!bDone && !bSeen)
        {
            const unsigned nFrame = width(frameId);
            ScreenPixels shot = reader.Grab(wxRect(origin, wxSize(960, 640)));
            const wxImage now = shot.ToImage();
            // The first step moves another cell's piece into cell 1.
            for (int k = 2; k < 32 && !bSeen; ++k)
                bSeen = SamePixels(now, cell(1), board, cell(k));
            if (bSeen)
            {
                firstStep = std::move(shot);
                frameW = nFrame;
            }
        }
        XCloseDisplay(dpy);
    });
    c->m_nShufflePauseMs = 100;
    EXPECT_TRUE(frame->LoadPictureFile("narrow.png"));
    bDone = true;
    watcher.join();
    c->m_nShufflePauseMs = 0;

    ASSERT_EQ(c->GetCellCount(), 32);
    ASSERT_TRUE(bSeen) << "the first step was never on screen";
    EXPECT_EQ(frameW, 320u);
    // Not a pixel of the green picture, on the board or where it stood.
    const wxImage shot = firstStep.ToImage();
    int nGreen = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            nGreen += shot.GetRed(x, y) == 0 && shot.GetGreen(x, y) == 255 && shot.GetBlue(x, y) == 0;
    EXPECT_EQ(nGreen, 0);
}
