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
    const wxRect atZero(0, 0, 72, 72);
    const wxRect beyond(-64, 0, 144, 72);
    const wxRect empties[] = {wxRect(0, 0, 0, 0), wxRect(100, 100, 0, 0)};
    for (int x = -80; x < 200; ++x)
        for (int y = -1; y < 120; ++y)
        {
            const wxPoint pt(x, y);
            ASSERT_EQ(BarColumnAt(atZero, BAR_LEFT, false, pt), -1) << x << "," << y;
            ASSERT_EQ(BarColumnAt(beyond, BAR_LEFT, true, pt), -1) << x << "," << y;
            for (const wxRect& empty : empties)
                for (int side : {BAR_RIGHT, BAR_LEFT})
                    ASSERT_EQ(BarColumnAt(empty, side, true, pt), -1) << x << "," << y;
        }
}

TEST(PlaceBar, ABarThatCouldNotBePressedMovesOverTheBoard)
{
    // Narrow boards leave no room on either side: the left placement would
    // start at x 0 or less, where no button answers.
    struct Case { wxRect cell; int nBoardWidth; bool clipped; int x; } cases[] = {
        {wxRect(0, 80, 80, 80), 80, false, 8},     // one column
        {wxRect(0, 80, 80, 80), 80, true, 1},      // one column, two buttons
        {wxRect(80, 0, 80, 80), 160, true, 16},    // two columns
        {wxRect(0, 80, 80, 80), 160, false, 80},   // first column: beside it after all
        {wxRect(72, 0, 80, 80), 152, false, 80},   // would touch x 0: over the cell
        {wxRect(80, 0, 80, 80), 160, false, 8},    // room enough: unchanged
    };
    for (const Case& c : cases)
    {
        const BarLayout bar = PlaceBar(c.cell, c.nBoardWidth, c.clipped);
        EXPECT_EQ(bar.nSide, BAR_LEFT);
        EXPECT_EQ(bar.rectBar.x, c.x) << c.cell.x << " on " << c.nBoardWidth;
        const wxPoint inFirst(bar.rectBar.x + 36, bar.rectBar.y + 36);
        EXPECT_EQ(BarColumnAt(bar.rectBar, bar.nSide, c.clipped, inFirst), 1);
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
                        ASSERT_GT(bar.rectBar.x, 0);
                        const bool inside = x > bar.rectBar.x && x <= bar.rectBar.GetRight();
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
