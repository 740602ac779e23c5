// board_test.cpp: the board's clip, swap, win check and drawing, read back from the window.
#include "harness.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>
#include <wx/bitmap.h>
#include <wx/statusbr.h>

#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "core/geometry.h"
#include "settings/options.h"

namespace
{
// Drives the board by setting the canvas's members and calling its methods directly, then checks
// the result in three places: the map, where m_Map[k] is the piece lying in cell k, the shuffled
// picture in g_Bitmap, and the pixels grabbed from the window. Most tests begin with StartGame,
// which loads a pattern, switches to the game view and waits until the window shows it. Clipping
// takes m_rectCurrent as the cell to hold, so that member has to be set before each MarkSet. These
// constants are the board that the pattern gives and the helpers rely on.
const int PIECE = 80;
const int COLS = 11;
const int ROWS = 8;
const wxRect BOARD(0, 0, COLS * PIECE, ROWS * PIECE);

// Does not check the column and row against the board; tests use this to name cells past its edge.
wxRect Cell(int col, int row)
{
    return wxRect(col * PIECE, row * PIECE, PIECE, PIECE);
}

wxRect CellOf(int index)
{
    return CellRect(index, COLS, PIECE, PIECE);
}

// The cell on screen is the picture's cell, with nothing drawn over it.
bool ShowsPlain(const wxImage& shown, const wxRect& cell, const wxImage& picture)
{
    return SamePixels(shown, cell, picture, cell);
}

// The cell's outermost pixels.
std::vector<wxPoint> Outline(const wxRect& cell)
{
    std::vector<wxPoint> points;
    // GetRight and GetBottom are the last pixels inside the cell, hence the <= here.
    for (int x = cell.x; x <= cell.GetRight(); ++x)
    {
        points.emplace_back(x, cell.y);
        points.emplace_back(x, cell.GetBottom());
    }
    // Starts one below the top and stops before the bottom, so the corners are not counted twice.
    // An 80-pixel cell gives 2 * 80 + 2 * 78 = 316 points.
    for (int y = cell.y + 1; y < cell.GetBottom(); ++y)
    {
        points.emplace_back(cell.x, y);
        points.emplace_back(cell.GetRight(), y);
    }
    return points;
}

bool ShowsInside(const wxImage& shown, const wxRect& cell, const wxImage& picture)
{
    // Leaves out the one-pixel outline where frames are drawn, which makes 78 x 78 pixels of an
    // 80-pixel cell. Deflate changes the rectangle it is called on, so it works on a copy.
    const wxRect inside = wxRect(cell).Deflate(1);
    return SamePixels(shown, inside, picture, inside);
}

// Solid red on every outline pixel, the picture inside.
bool ShowsRedFrame(const wxImage& shown, const wxRect& cell, const wxImage& picture)
{
    for (const wxPoint& p : Outline(cell))
        if (shown.GetRed(p.x, p.y) != 255 || shown.GetGreen(p.x, p.y) != 0 ||
            shown.GetBlue(p.x, p.y) != 0)
            return false;
    return ShowsInside(shown, cell, picture);
}

// Black dashes on the outline with the picture showing in the gaps (the dash
// ends may be blended towards black), the picture inside.
bool ShowsDashedFrame(const wxImage& shown, const wxRect& cell, const wxImage& picture)
{
    const std::vector<wxPoint> outline = Outline(cell);
    size_t black = 0, gap = 0;
    for (const wxPoint& p : outline)
    {
        const unsigned char s[3] = {shown.GetRed(p.x, p.y), shown.GetGreen(p.x, p.y),
                                    shown.GetBlue(p.x, p.y)};
        const unsigned char q[3] = {picture.GetRed(p.x, p.y), picture.GetGreen(p.x, p.y),
                                    picture.GetBlue(p.x, p.y)};
        // Black is tested first, so a black pixel of the picture counts as a dash. A pixel that is
        // neither black nor the picture's may only be darker than the picture: one brighter
        // channel means something else was drawn there. Such blended pixels count on neither side.
        if (s[0] == 0 && s[1] == 0 && s[2] == 0)
            ++black;
        else if (std::equal(s, s + 3, q))
            ++gap;
        else if (s[0] > q[0] || s[1] > q[1] || s[2] > q[2])
            return false;
    }
    // Of 316 outline pixels at least 106 must be black and at least 53 must show the picture. A
    // plain cell of a bright picture fails the first test and a solid black frame the second.
    return black * 3 > outline.size() && gap * 6 > outline.size() &&
           ShowsInside(shown, cell, picture);
}

class BoardTest : public GuiTest
{
protected:
    // An 11 x 8 board of 80-pixel pieces, shuffled and showing the game.
    void StartGame()
    {
        FitPicture(PatternImage(1024, 768));
        // A failed ASSERT leaves only this helper, so the tests call it inside
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(Canvas()->m_nCols, COLS);
        ASSERT_EQ(Canvas()->m_nRows, ROWS);
        // 0 is the view of the game; after loading, the canvas is in view 1, which shows the
        // reduced original.
        Canvas()->m_nViewState = 0;
        Repaint();
        ASSERT_TRUE(WaitFor([this] { return ShowsWholePicture(); }));
    }

    void Repaint()
    {
        // Refresh only marks the window as due for painting and Update paints it at once. The pump
        // then lets the remaining events through before the window is grabbed.
        Canvas()->Refresh();
        Canvas()->Update();
        Pump(50);
    }

    bool ShowsWholePicture() { return SamePixels(Shown(), BOARD, Picture(), BOARD); }

    // Makes the board window larger than the picture, as maximising does.
    void Enlarge()
    {
        frame->SetClientSize(1100, 800);
        ASSERT_TRUE(WaitFor([this] { return Canvas()->GetClientSize() == wxSize(1100, 800); }));
        Pump(50);
    }

    // Each call converts the bitmap anew, so an image taken before a swap stays as it was and can
    // be compared with one taken after.
    static wxImage Picture() { return g_Bitmap->ConvertToImage(); }
    wxImage Shown() { return GrabWindow(Canvas()); }
};
}

TEST_F(BoardTest, ClipMarksTheCurrentCellAndMovesTheRedFrameToThePointer)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    MyCanvas* canvas = Canvas();
    const wxImage picture = Picture();
    const std::vector<int> map = canvas->m_Map;

    canvas->m_rectCurrent = Cell(1, 0);
    // Clips the cell in m_rectCurrent and then makes the cell under the point the current one. At
    // 100,150 that is column 100 / 80 = 1 and row 150 / 80 = 1.
    canvas->MarkSet(wxPoint(100, 150));
    EXPECT_TRUE(canvas->m_bClipped);
    EXPECT_EQ(canvas->m_rectClip, Cell(1, 0));
    EXPECT_EQ(canvas->m_rectCurrent, Cell(1, 1));
    wxImage shown = Shown();
    EXPECT_TRUE(ShowsDashedFrame(shown, Cell(1, 0), picture));
    EXPECT_TRUE(ShowsRedFrame(shown, Cell(1, 1), picture));

    // A new clip releases the old one, which loses its frame.
    canvas->m_rectCurrent = Cell(3, 2);
    canvas->MarkSet(wxPoint(500, 10));
    EXPECT_EQ(canvas->m_rectClip, Cell(3, 2));
    EXPECT_EQ(canvas->m_rectCurrent, Cell(6, 0));
    shown = Shown();
    EXPECT_TRUE(ShowsPlain(shown, Cell(1, 0), picture));
    EXPECT_TRUE(ShowsDashedFrame(shown, Cell(3, 2), picture));
    EXPECT_TRUE(ShowsRedFrame(shown, Cell(6, 0), picture));

    // Clipping the clipped cell again keeps it clipped.
    canvas->m_rectCurrent = Cell(3, 2);
    // The point lies in Cell(0, 7), so the red frame goes elsewhere and cannot cover the dashes
    // checked below.
    canvas->MarkSet(wxPoint(20, 620));
    EXPECT_TRUE(canvas->m_bClipped);
    EXPECT_EQ(canvas->m_rectClip, Cell(3, 2));
    EXPECT_TRUE(ShowsDashedFrame(Shown(), Cell(3, 2), picture));

    // Clipping moves no piece.
    EXPECT_EQ(canvas->m_Map, map);
    EXPECT_TRUE(SamePixels(Picture(), BOARD, picture, BOARD));
}

TEST_F(BoardTest, SwapExchangesClippedAndCurrentCellsAndReleasesTheClip)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    MyCanvas* canvas = Canvas();
    const wxRect a = Cell(2, 1), b = Cell(7, 5);
    const int ia = CellIndex(a, COLS), ib = CellIndex(b, COLS);

    {
        const wxImage before = Picture();
        const std::vector<int> mapBefore = canvas->m_Map;
        canvas->m_rectCurrent = a;
        // The middle of b, so a becomes the clip and b the current cell, the two that the swap
        // exchanges.
        canvas->MarkSet(b.GetPosition() + wxPoint(40, 40));
        // After a swap the current cell is taken from this point: 330 / 80 = 4 and 610 / 80 = 7,
        // which gives the Cell(4, 7) expected below.
        canvas->m_ptLast = wxPoint(330, 610);
        canvas->RectSwap(false);

        const wxImage after = Picture();
        EXPECT_TRUE(SamePixels(after, a, before, b));
        EXPECT_TRUE(SamePixels(after, b, before, a));
        std::vector<int> expectedMap = mapBefore;
        std::swap(expectedMap[ia], expectedMap[ib]);
        EXPECT_EQ(canvas->m_Map, expectedMap);
        EXPECT_FALSE(canvas->m_bClipped);
        EXPECT_EQ(canvas->m_rectClip, wxRect(0, 0, 0, 0));
        EXPECT_EQ(canvas->m_rectCurrent, Cell(4, 7));
        // Both cells are redrawn from the new picture, with no frame.
        const wxImage shown = Shown();
        EXPECT_TRUE(ShowsPlain(shown, a, after));
        EXPECT_TRUE(ShowsPlain(shown, b, after));
    }

    // The clipped cell swapped with itself: nothing moves, the clip goes.
    {
        const wxImage before = Picture();
        const std::vector<int> mapBefore = canvas->m_Map;
        canvas->m_rectCurrent = a;
        // One pixel inside a, so the current cell stays a and is also the clip.
        canvas->MarkSet(a.GetPosition() + wxPoint(1, 1));
        ASSERT_EQ(canvas->m_rectClip, canvas->m_rectCurrent);
        canvas->RectSwap(false);
        EXPECT_EQ(canvas->m_Map, mapBefore);
        EXPECT_TRUE(SamePixels(Picture(), BOARD, before, BOARD));
        EXPECT_FALSE(canvas->m_bClipped);
        EXPECT_EQ(canvas->m_rectClip, wxRect(0, 0, 0, 0));
    }

    // Without a clip a swap does nothing at all.
    {
        const wxImage before = Picture();
        const std::vector<int> mapBefore = canvas->m_Map;
        canvas->m_rectCurrent = b;
        // The point lies in Cell(0, 0). If the swap went ahead, the current cell would move there,
        // so finding it still at b shows that the call returned early.
        canvas->m_ptLast = wxPoint(5, 5);
        canvas->RectSwap(false);
        EXPECT_EQ(canvas->m_Map, mapBefore);
        EXPECT_TRUE(SamePixels(Picture(), BOARD, before, BOARD));
        EXPECT_EQ(canvas->m_rectCurrent, b);
        EXPECT_FALSE(canvas->m_bClipped);
    }
}

TEST_F(BoardTest, CellsPastThePictureAreNeitherClippedNorSwapped)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(Enlarge());
    MyCanvas* canvas = Canvas();
    const wxImage before = Picture();
    const std::vector<int> mapBefore = canvas->m_Map;
    // The board ends at 880 x 640. Column 12 begins at x = 960 and row 9 at y = 720, so both cells
    // start within the enlarged window but off the picture.
    const wxRect past = Cell(12, 2), below = Cell(3, 9);

    for (const wxRect& outside : {past, below})
    {
        canvas->m_rectCurrent = outside;
        canvas->MarkSet(wxPoint(10, 10));
        EXPECT_FALSE(canvas->m_bClipped);

        // A clip held on the board, the current cell past it.
        canvas->m_rectCurrent = Cell(1, 1);
        canvas->MarkSet(outside.GetPosition());
        ASSERT_TRUE(canvas->m_bClipped);
        EXPECT_TRUE(canvas->IsBoardCell(canvas->m_rectCurrent));
        canvas->m_rectCurrent = outside;
        canvas->RectSwap(false);
        // The other way round.
        canvas->m_rectClip = outside;
        canvas->m_rectCurrent = Cell(1, 1);
        canvas->RectSwap(false);

        EXPECT_EQ(canvas->m_Map, mapBefore);
        EXPECT_TRUE(SamePixels(Picture(), BOARD, before, BOARD));
        // The refused swaps are not expected to release the clip, so it is dropped here before the
        // next cell is tried.
        canvas->m_bClipped = false;
    }

    // The pointer past the picture leaves the current cell on the board after a swap.
    canvas->m_rectCurrent = Cell(0, 1);
    canvas->MarkSet(wxPoint(170, 90));
    // Past the right and the lower edge at once. The swap itself is valid and must change the map;
    // only the cell chosen afterwards has to be kept on the board.
    canvas->m_ptLast = wxPoint(1050, 700);
    canvas->RectSwap(false);
    EXPECT_NE(canvas->m_Map, mapBefore);
    EXPECT_TRUE(canvas->IsBoardCell(canvas->m_rectCurrent));
}

TEST_F(BoardTest, RandomClipsAndSwapsKeepEveryCellShowingThePieceOfItsMapEntry)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    MyCanvas* canvas = Canvas();
    const int cells = COLS * ROWS;
    ASSERT_EQ(static_cast<int>(canvas->m_Map.size()), cells);
    // The first cell keeps its own piece through the shuffle.
    EXPECT_EQ(canvas->m_Map[0], 0);

    // The unshuffled board, rebuilt from the shuffled one through the map.
    const wxImage shuffled = Picture();
    wxImage solved = shuffled.Copy();
    // Sends each piece home: if m_Map[5] is 9, the pixels in cell 5 are pasted into cell 9. The
    // map is thus checked against the pixels for the rest of the test.
    for (int k = 0; k < cells; ++k)
        solved.Paste(shuffled.GetSubImage(CellOf(k)), CellOf(canvas->m_Map[k]).x,
                     CellOf(canvas->m_Map[k]).y);

    // Random points reach past the picture too.
    ASSERT_NO_FATAL_FAILURE(Enlarge());
    // A fixed seed, so a failing move number can be reached again. The distributions may differ
    // between standard libraries, so the same points are certain only with the same one.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> xs(0, 1099), ys(0, 799);
    auto point = [&] { return wxPoint(xs(random), ys(random)); };

    int swaps = 0;
    for (int move = 0; move < 60; ++move)
    {
        const std::vector<int> mapBefore = canvas->m_Map;
        // The point may be off the board; then MarkSet must refuse the cell, and the map has to
        // stay sound all the same.
        canvas->m_rectCurrent = canvas->GetSquareFromPoint(point());
        canvas->MarkSet(point());
        canvas->m_ptLast = point();
        // Every fourth move leaves out the swap, so the next MarkSet can meet a clip that is still
        // held. That leaves 45 swap calls in 60 moves.
        if (move % 4 != 3)
            canvas->RectSwap(false);
        if (canvas->m_Map != mapBefore)
            ++swaps;

        // Sorted, the map must read 0 to 87: no piece lost and none doubled.
        std::vector<int> sorted = canvas->m_Map;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < cells; ++k)
            ASSERT_EQ(sorted[k], k) << "move " << move;
        const wxImage now = Picture();
        // Each cell must show the pixels of the piece that its map entry names. This catches a
        // swap that changes only the map or only the picture.
        for (int k = 0; k < cells; ++k)
            ASSERT_TRUE(SamePixels(now, CellOf(k), solved, CellOf(canvas->m_Map[k])))
                << "move " << move << " cell " << k << " piece " << canvas->m_Map[k];
    }
    // Makes sure that enough of the 45 calls really moved pieces; on a board that never changed,
    // the checks above would pass and prove nothing.
    EXPECT_GE(swaps, 15);
}

TEST_F(BoardTest, WinStopsTheClockAndAnnouncesTheTime)
{
    ASSERT_NO_FATAL_FAILURE(StartGame());
    MyCanvas* canvas = Canvas();
    wxStatusBar* status = frame->GetStatusBar();

    // The solved board: every cell holds the piece of its own number.
    std::iota(canvas->m_Map.begin(), canvas->m_Map.end(), 0);
    // 3725 = 1 * 3600 + 2 * 60 + 5, shown as 1:02:05.
    canvas->m_nSeconds = 3725;
    canvas->m_timerClock.Start(1000);
    canvas->m_bClockRunning = true;
    canvas->m_bSelectPending = true;
    EXPECT_EQ(canvas->CheckForWin(), 0);
    EXPECT_EQ(canvas->m_nWrong, 0);
    EXPECT_EQ(status->GetStatusText(1), "You Do It ! Time:  1:02:05");
    EXPECT_FALSE(canvas->m_timerClock.IsRunning());
    EXPECT_FALSE(canvas->m_bSelectPending);
    // The flag stays set although the timer has stopped, so it cannot be used to tell whether the
    // clock still ticks.
    EXPECT_TRUE(canvas->m_bClockRunning);

    // A 2 x 2 board with two pieces wrong: a count, nothing else.
    MyOptions::m_strPieceSize = "320";
    // The piece size has to be set before this call, which lays out the board anew.
    FitPicture(PatternImage(100, 100));
    ASSERT_EQ(canvas->m_nCols, 2);
    ASSERT_EQ(canvas->m_nRows, 2);
    // Cells 2 and 3 hold each other's pieces, so exactly two entries differ from their index.
    canvas->m_Map = {0, 1, 3, 2};
    status->SetStatusText("running", 1);
    canvas->m_timerClock.Start(1000);
    canvas->m_bSelectPending = true;
    EXPECT_EQ(canvas->CheckForWin(), 2);
    EXPECT_EQ(canvas->m_nWrong, 2);
    EXPECT_EQ(status->GetStatusText(1), "running");
    EXPECT_TRUE(canvas->m_timerClock.IsRunning());
    EXPECT_TRUE(canvas->m_bSelectPending);
    EXPECT_EQ(canvas->m_Map, std::vector<int>({0, 1, 3, 2}));
    canvas->m_timerClock.Stop();
}

TEST_F(BoardTest, FramesComeAndGoWithCellRedrawsAndARepaintShowsTheView)
{
    FitPicture(PatternImage(1024, 768));
    MyCanvas* canvas = Canvas();
    ASSERT_EQ(canvas->m_nViewState, 1);

    // The original view: a cleared board, the reduced picture, the eye over its corner.
    Repaint();
    wxImage view(BOARD.width, BOARD.height);
    const wxColour background = canvas->GetBackgroundColour();
    view.SetRGB(BOARD, background.Red(), background.Green(), background.Blue());
    // Pasted before the eye, and the order matters: the eye starts at 2,2 and so reaches two
    // pixels into the picture, where it has to stay on top.
    view.Paste(o_Bitmap->ConvertToImage(), OnScrMenuBtn->GetWidth(), OnScrMenuBtn->GetHeight());
    view.Paste(OnScrMenuBtn->ConvertToImage(), 2, 2);
    EXPECT_TRUE(WaitFor([&] { return SamePixels(Shown(), BOARD, view, BOARD); }));

    canvas->m_nViewState = 0;
    Repaint();
    EXPECT_TRUE(WaitFor([this] { return ShowsWholePicture(); }));

    // Moving the red frame off a clipped cell keeps the dashes there.
    const wxImage picture = Picture();
    canvas->m_rectCurrent = Cell(4, 3);
    // The point lies in Cell(4, 3) itself, so that cell is both the clip and the current one.
    canvas->MarkSet(wxPoint(330, 250));
    ASSERT_EQ(canvas->m_rectCurrent, Cell(4, 3));
    // Takes the cell the red frame leaves and the cell it goes to. The left cell is the clip, so
    // it must get its dashes back, not the plain picture.
    canvas->RectShow(Cell(4, 3), Cell(5, 3));
    const wxImage shown = Shown();
    EXPECT_TRUE(ShowsDashedFrame(shown, Cell(4, 3), picture));
    EXPECT_TRUE(ShowsRedFrame(shown, Cell(5, 3), picture));

    // A repaint draws the picture alone.
    Repaint();
    EXPECT_TRUE(WaitFor([this] { return ShowsWholePicture(); }));
    // Only the drawn frames are gone; the clip itself is still held after the repaint.
    EXPECT_TRUE(canvas->m_bClipped);
}

TEST_F(BoardTest, RepaintWithoutAPictureDrawsNothing)
{
    // Only the toolkit's own background, one colour, may show.
    auto blank = [this]
    {
        const wxImage shown = Shown();
        // A grab without pixels proves nothing, so it does not count as blank.
        if (shown.GetWidth() * shown.GetHeight() == 0)
            return false;
        const unsigned char* p = shown.GetData();
        const unsigned char* end = p + 3 * shown.GetWidth() * shown.GetHeight();
        // Compares each pixel, three bytes at a time, with the first one, so the toolkit's
        // background colour need not be known.
        for (const unsigned char* q = p; q < end; q += 3)
            if (!std::equal(q, q + 3, p))
                return false;
        return true;
    };
    ASSERT_EQ(g_Bitmap, nullptr);
    Repaint();
    EXPECT_TRUE(blank());

    // A bitmap object without pixels, the other way to have no picture: the pointer is set, but
    // there is nothing to draw, even in the view of the original.
    g_Bitmap = new wxBitmap();
    Canvas()->m_nViewState = 1;
    Repaint();
    EXPECT_TRUE(blank());
    delete g_Bitmap;
    // Back to the state the test began with, so that nothing later meets a pointer to the deleted
    // bitmap.
    g_Bitmap = nullptr;
}
