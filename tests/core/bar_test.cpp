// bar_test.cpp: where the button bar stands beside a cell and which button is under a point.
#include <gtest/gtest.h>

#include "core/bar.h"

TEST(PlaceBar, FourLayouts)
{
    const wxRect cell(160, 80, 80, 80);
    struct Case
    {
        int nBoardWidth;
        bool clipped;
        int side, first;
        wxRect src, bar;
    } cases[] = {
        {960, false, BAR_RIGHT, 1, wxRect(72, 0, 72, 72), wxRect(240, 80, 72, 72)},
        {960, true, BAR_RIGHT, 0, wxRect(0, 0, 144, 72), wxRect(240, 80, 144, 72)},
        {320, false, BAR_LEFT, 1, wxRect(72, 0, 72, 72), wxRect(88, 80, 72, 72)},
        {320, true, BAR_LEFT, 1, wxRect(72, 0, 144, 72), wxRect(16, 80, 144, 72)},
    };
    for (const Case& c : cases)
    {
        const BarLayout bar = PlaceBar(cell, c.nBoardWidth, c.clipped);
        EXPECT_EQ(bar.nSide, c.side) << c.nBoardWidth << " clipped " << c.clipped;
        EXPECT_EQ(bar.nFirst, c.first) << c.nBoardWidth << " clipped " << c.clipped;
        EXPECT_EQ(bar.rectSrc, c.src) << c.nBoardWidth << " clipped " << c.clipped;
        EXPECT_EQ(bar.rectBar, c.bar) << c.nBoardWidth << " clipped " << c.clipped;
    }
    // A short piece still gets a full-height bar from the top of the cell.
    EXPECT_EQ(PlaceBar(wxRect(0, 40, 40, 40), 960, false).rectBar, wxRect(40, 40, 72, 72));
}

TEST(PlaceBar, NeedsMoreThanTwoButtonsOfBoardToTheRight)
{
    // Cell 736..815 leaves exactly 144 pixels of a 960 board; 735..814 leaves 145.
    for (bool clipped : {false, true})
    {
        EXPECT_EQ(PlaceBar(wxRect(736, 0, 80, 80), 960, clipped).nSide, BAR_LEFT) << clipped;
        EXPECT_EQ(PlaceBar(wxRect(735, 0, 80, 80), 960, clipped).nSide, BAR_RIGHT) << clipped;
    }
}

TEST(BarColumnAt, TwoButtonBarAnswersInsideItsStrictBounds)
{
    const BarLayout bar = PlaceBar(wxRect(80, 80, 80, 80), 960, true);
    ASSERT_EQ(bar.rectBar, wxRect(160, 80, 144, 72));
    const int x = bar.rectBar.x, y = bar.rectBar.y;
    struct Case { int dx, dy, column; } cases[] = {
        {0, 36, -1}, {1, 36, 0},  {71, 36, 0}, {72, 36, 1}, {143, 36, 1}, {144, 36, -1},
        {36, 0, -1}, {36, 1, 0},  {36, 71, 0}, {36, 72, -1}, {100, 71, 1}, {-1, 36, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarColumnAt(bar.rectBar, bar.nSide, true, wxPoint(x + c.dx, y + c.dy)), c.column)
            << c.dx << "," << c.dy;
}

TEST(BarColumnAt, BarAtTheLeftEdgeOrEmptyReportsNothing)
{
    // Left of a cell at 72 a clip button starts at 0; left of one at 80 a
    // two-button bar starts at -64.
    const BarLayout atZero = PlaceBar(wxRect(72, 0, 80, 80), 152, false);
    const BarLayout beyond = PlaceBar(wxRect(80, 0, 80, 80), 160, true);
    ASSERT_EQ(atZero.rectBar.x, 0);
    ASSERT_EQ(beyond.rectBar.x, -64);
    const wxRect empties[] = {wxRect(0, 0, 0, 0), wxRect(100, 100, 0, 0)};
    for (int x = -80; x < 200; ++x)
        for (int y = -1; y < 120; ++y)
        {
            const wxPoint pt(x, y);
            ASSERT_EQ(BarColumnAt(atZero.rectBar, atZero.nSide, false, pt), -1) << x << "," << y;
            ASSERT_EQ(BarColumnAt(beyond.rectBar, beyond.nSide, true, pt), -1) << x << "," << y;
            for (const wxRect& empty : empties)
                for (int side : {BAR_RIGHT, BAR_LEFT})
                    ASSERT_EQ(BarColumnAt(empty, side, true, pt), -1) << x << "," << y;
        }
}

// Whatever PlaceBar builds, the column under a point is its button's offset
// from the leftmost one plus the strip column of the leftmost.
TEST(BarColumnAt, ColumnIsOffsetPlusFirstForEveryPlacedBar)
{
    for (int piece : {40, 72, 80, 142, 320})
    {
        const int nBoardWidth = piece * (960 / piece);
        for (int cx = 0; cx < nBoardWidth; cx += piece)
            for (bool clipped : {false, true})
            {
                const wxRect cell(cx, piece, piece, piece);
                const BarLayout bar = PlaceBar(cell, nBoardWidth, clipped);
                for (int x = bar.rectBar.x - 1; x <= bar.rectBar.GetRight() + 1; ++x)
                    for (int y : {bar.rectBar.y + 1, bar.rectBar.y + 36, bar.rectBar.y + 71})
                    {
                        const bool inside = x > bar.rectBar.x && x <= bar.rectBar.GetRight() &&
                                            bar.rectBar.x > 0;
                        const int expected =
                            inside ? (x - bar.rectBar.x) / BAR_BUTTON + bar.nFirst : -1;
                        ASSERT_EQ(BarColumnAt(bar.rectBar, bar.nSide, clipped, wxPoint(x, y)),
                                  expected)
                            << "piece " << piece << " cell " << cx << " clipped " << clipped
                            << " at " << x << "," << y;
                    }
            }
    }
}
