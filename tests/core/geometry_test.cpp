// geometry_test.cpp: the cell lookup and the same-cell band.
#include <gtest/gtest.h>

#include "core/geometry.h"

TEST(CellFromPoint, FindsTheCellUnderAPoint)
{
    // The cell is the coordinate divided by the side, rounded toward zero, times the side: 159
    // gives 80 and -81 gives -80, but -30 and -79 give 0. A zero side must give the empty
    // rectangle, not a division by zero.
    struct Case { int x, y, w, h; wxRect expected; } cases[] = {
        {159, 80, 80, 80, wxRect(80, 80, 80, 80)},
        {0, 0, 80, 80, wxRect(0, 0, 80, 80)},
        {350, 10, 100, 60, wxRect(300, 0, 100, 60)},   // past a 3x2 board
        {-30, -79, 80, 80, wxRect(0, 0, 80, 80)},      // just above and left of the origin
        {-81, 5, 80, 80, wxRect(-80, 0, 80, 80)},
        {500, 500, 0, 0, wxRect(0, 0, 0, 0)},          // no picture yet
        {500, 500, 80, 0, wxRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellFromPoint(wxPoint(c.x, c.y), c.w, c.h), c.expected) << c.x << "," << c.y;
}

TEST(CellOnBoard, AcceptsOnlyWholeCellsOfTheBoard)
{
    EXPECT_TRUE(CellOnBoard(wxRect(0, 0, 80, 80), 3, 2));
    EXPECT_TRUE(CellOnBoard(wxRect(160, 80, 80, 80), 3, 2));
    // Three columns of 80 start at 0, 80 and 160, so 240 is the first one past the board.
    EXPECT_FALSE(CellOnBoard(wxRect(240, 0, 80, 80), 3, 2));
    EXPECT_FALSE(CellOnBoard(wxRect(0, 160, 80, 80), 3, 2));
    EXPECT_FALSE(CellOnBoard(wxRect(-80, 0, 80, 80), 3, 2));
    EXPECT_FALSE(CellOnBoard(wxRect(0, 0, 0, 0), 3, 2));
    // The position must be a multiple of the piece side; 40 lies between two columns.
    EXPECT_FALSE(CellOnBoard(wxRect(40, 0, 80, 80), 3, 2));
}

// Both calls must use the same column count, 24 here, or the index would land in another row.
TEST(CellIndex, RoundTripsWithCellRect)
{
    for (int k = 0; k < 24 * 16; ++k)
        EXPECT_EQ(CellIndex(CellRect(k, 24, 40, 40), 24), k);
}

TEST(IsSameCell, HoldsInsideTheFivePixelBand)
{
    // The two cells touch at x = 80, so a point in the next cell is either near a border, and
    // still counts as the current cell, or well inside, at offsets 6 to 74.
    const wxRect current(0, 80, 80, 80);
    const wxRect next(80, 80, 80, 80);
    // Offsets inside the next cell on both axes.
    struct Case { int dx, dy; bool same; } cases[] = {
        {5, 40, true}, {6, 40, false}, {74, 40, false}, {75, 40, true},
        {40, 5, true}, {40, 6, false}, {40, 74, false}, {40, 75, true},
        {6, 6, false}, {74, 74, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameCell(wxPoint(next.x + c.dx, next.y + c.dy), current, next), c.same)
            << c.dx << "," << c.dy;
    // The same cell counts whatever the point, widths not compared.
    EXPECT_TRUE(IsSameCell(wxPoint(40, 120), current, wxRect(0, 80, 10, 10)));
}

// At 11 pixels the near band holds offsets 0 to 5 and the far band starts at 11 - 5 = 6, so no
// offset is left between them. At 12 the far band starts at 7 and offset 6 is free.
TEST(IsSameCell, PiecesBelowTwelvePixelsNeverChangeCell)
{
    const wxRect current(0, 0, 11, 11);
    for (int x = 11; x < 22; ++x)
        for (int y = 0; y < 11; ++y)
            EXPECT_TRUE(IsSameCell(wxPoint(x, y), current, wxRect(11, 0, 11, 11)));
}
