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
        const BarLayout bar = PlaceBar(cell, wxSize(c.nBoardWidth, 640), c.clipped);
        EXPECT_EQ(bar.nSide, c.side) << c.nBoardWidth << " clipped " << c.clipped;
        EXPECT_EQ(bar.nFirst, c.first) << c.nBoardWidth << " clipped " << c.clipped;
        EXPECT_EQ(bar.rectSrc, c.src) << c.nBoardWidth << " clipped " << c.clipped;
        EXPECT_EQ(bar.rectBar, c.bar) << c.nBoardWidth << " clipped " << c.clipped;
    }
    // A short piece still gets a full-height bar from the top of the cell.
    EXPECT_EQ(PlaceBar(wxRect(0, 40, 40, 40), wxSize(960, 640), false).rectBar,
              wxRect(40, 40, 72, 72));
}

TEST(PlaceBar, NeedsMoreThanTwoButtonsOfBoardToTheRight)
{
    // Cell 736..815 leaves exactly 144 pixels of a 960 board; 735..814 leaves 145.
    for (bool clipped : {false, true})
    {
        const wxSize board(960, 640);
        EXPECT_EQ(PlaceBar(wxRect(736, 0, 80, 80), board, clipped).nSide, BAR_LEFT) << clipped;
        EXPECT_EQ(PlaceBar(wxRect(735, 0, 80, 80), board, clipped).nSide, BAR_RIGHT) << clipped;
    }
}

TEST(BarColumnAt, TwoButtonBarAnswersInsideItsStrictBounds)
{
    const BarLayout bar = PlaceBar(wxRect(80, 80, 80, 80), wxSize(960, 640), true);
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

TEST(PlaceBar, WhereTheLeftPlaceCannotBePressedTheBarAvoidsTheCell)
{
    struct Case
    {
        const char* shape;
        wxSize board;
        wxRect cell;
        bool clipped;
        int side, first;
        wxRect bar;
    } cases[] = {
        {"one column", {80, 640}, {0, 160, 80, 80}, false, BAR_ABOVE, 1, {1, 88, 72, 72}},
        {"one column", {80, 640}, {0, 160, 80, 80}, true, BAR_ABOVE, 0, {1, 88, 144, 72}},
        {"one column", {80, 640}, {0, 80, 80, 80}, true, BAR_ABOVE, 0, {1, 8, 144, 72}},
        {"two columns, left", {160, 640}, {0, 80, 80, 80}, false, BAR_RIGHT, 1, {80, 80, 72, 72}},
        {"two columns, left", {160, 640}, {0, 80, 80, 80}, true, BAR_ABOVE, 0, {1, 8, 144, 72}},
        {"two columns, right", {160, 640}, {80, 80, 80, 80}, true, BAR_ABOVE, 0, {16, 8, 144, 72}},
        {"two columns, top right", {160, 640}, {80, 0, 80, 80}, true, BAR_BELOW, 0, {16, 80, 144, 72}},
        {"wide column", {200, 600}, {0, 200, 200, 200}, true, BAR_ABOVE, 0, {1, 128, 144, 72}},
        {"wide column, top", {200, 600}, {0, 0, 200, 200}, false, BAR_BELOW, 1, {1, 200, 72, 72}},
        {"one short row", {200, 100}, {100, 0, 100, 100}, true, BAR_RIGHT, 0, {200, 0, 144, 72}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.shape << " cell " << c.cell.x << "," << c.cell.y
                                        << " clipped " << c.clipped);
        const BarLayout bar = PlaceBar(c.cell, c.board, c.clipped);
        EXPECT_EQ(bar.nSide, c.side);
        EXPECT_EQ(bar.nFirst, c.first);
        EXPECT_EQ(bar.rectBar, c.bar);
        EXPECT_EQ(bar.rectSrc, wxRect(c.first * 72, 0, c.bar.width, 72));
    }
}

// Boards of every narrow shape: the table's place wherever it can be pressed;
// elsewhere a bar that can be pressed, beside the side it names, clear of the
// cell under the resting pointer.
TEST(PlaceBar, EveryCellOfANarrowBoardGetsABarItCanPressBesideIt)
{
    struct Shape
    {
        const char* label;
        int cols, rows, pw, ph;
    } shapes[] = {
        {"one column", 1, 8, 80, 80},     {"two columns", 2, 8, 80, 80},
        {"one row", 12, 1, 80, 80},       {"one row of wide pieces", 3, 1, 320, 320},
        {"one wide column", 1, 3, 200, 200}, {"two wide columns", 2, 2, 320, 320},
        {"pieces in proportion", 6, 6, 142, 80}, {"small pieces", 2, 16, 40, 40},
    };
    for (const Shape& s : shapes)
        for (int k = 1; k < s.cols * s.rows; ++k)
            for (bool clipped : {false, true})
            {
                const wxSize board(s.cols * s.pw, s.rows * s.ph);
                const wxRect cell(k % s.cols * s.pw, k / s.cols * s.ph, s.pw, s.ph);
                SCOPED_TRACE(testing::Message() << s.label << " cell " << k << " clipped " << clipped);
                const BarLayout bar = PlaceBar(cell, board, clipped);
                const wxRect& r = bar.rectBar;
                const int width = clipped ? 144 : 72;
                ASSERT_EQ(r.GetSize(), wxSize(width, 72));
                EXPECT_EQ(bar.rectSrc, wxRect(bar.nFirst * 72, 0, width, 72));

                const bool roomRight = board.x - cell.GetRight() - 1 - 144 > 0;
                const int tableX = roomRight ? cell.GetRight() + 1 : cell.x - width;
                if (tableX > 0)
                {
                    EXPECT_EQ(bar.nSide, roomRight ? BAR_RIGHT : BAR_LEFT);
                    EXPECT_EQ(r, wxRect(tableX, cell.y, width, 72));
                }
                const bool overlaps = r.x < cell.x + cell.width && cell.x < r.x + r.width &&
                                      r.y < cell.y + cell.height && cell.y < r.y + r.height;
                EXPECT_FALSE(overlaps);
                switch (bar.nSide)
                {
                case BAR_RIGHT: EXPECT_EQ(r.x, cell.GetRight() + 1); EXPECT_EQ(r.y, cell.y); break;
                case BAR_LEFT: EXPECT_EQ(r.GetRight() + 1, cell.x); EXPECT_EQ(r.y, cell.y); break;
                case BAR_ABOVE: EXPECT_EQ(r.GetBottom() + 1, cell.y); break;
                case BAR_BELOW: EXPECT_EQ(r.y, cell.GetBottom() + 1); break;
                default: ADD_FAILURE() << "side " << bar.nSide;
                }
                // Its first button lies whole on the board and answers there;
                // the whole bar does where the board is wide enough.
                EXPECT_GT(r.x, 0);
                EXPECT_GE(r.y, 0);
                EXPECT_LE(r.GetBottom(), board.y - 1);
                EXPECT_LE(r.x + 72, board.x);
                if (board.x > width)
                {
                    EXPECT_LE(r.GetRight(), board.x - 1);
                }
                for (int b = 0; b < width / 72; ++b)
                    EXPECT_EQ(BarColumnAt(r, bar.nSide, clipped, wxPoint(r.x + b * 72 + 36, r.y + 36)),
                              bar.nFirst + b);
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
                const BarLayout bar = PlaceBar(cell, wxSize(nBoardWidth, 640), clipped);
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

TEST(PlaceBar, LargerButtonsBesideTheCellWhollyOnTheBoard)
{
    struct Case
    {
        const char* what;
        int nButton;
        wxSize board;
        wxRect cell;
        bool clipped;
        int side, first;
        wxRect bar;
    } cases[] = {
        {"right", 144, {960, 640}, {160, 80, 80, 80}, true, BAR_RIGHT, 0, {240, 80, 288, 144}},
        {"right, lone clip", 108, {960, 640}, {160, 80, 80, 80}, false, BAR_RIGHT, 1, {240, 80, 108, 108}},
        // 288 pixels to the right are not more than two buttons of 144.
        {"left", 144, {960, 640}, {592, 80, 80, 80}, true, BAR_LEFT, 1, {304, 80, 288, 144}},
        {"right, 289 pixels", 144, {960, 640}, {591, 80, 80, 80}, true, BAR_RIGHT, 0, {671, 80, 288, 144}},
        // The bottom row: lifted to end at the board's edge, still beside the cell.
        {"bottom row", 144, {960, 640}, {160, 560, 80, 80}, true, BAR_RIGHT, 0, {240, 496, 288, 144}},
        {"bottom row, left", 108, {960, 640}, {880, 560, 80, 80}, false, BAR_LEFT, 1, {772, 532, 108, 108}},
        // No side has room for two 144 buttons: above or below.
        {"above", 144, {480, 640}, {160, 320, 320, 320}, true, BAR_ABOVE, 0, {160, 176, 288, 144}},
        {"below", 144, {480, 640}, {160, 0, 320, 320}, true, BAR_BELOW, 0, {160, 320, 288, 144}},
        // Too small a board for 200 %: the next size that has room.
        {"one row, 150", 144, {400, 120}, {80, 0, 80, 80}, false, BAR_RIGHT, 1, {160, 0, 108, 108}},
        {"one row, own size", 144, {400, 80}, {80, 0, 80, 80}, true, BAR_RIGHT, 0, {160, 0, 144, 72}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const BarLayout bar = PlaceBar(c.cell, c.board, c.clipped, c.nButton);
        const int n = c.bar.height;
        EXPECT_EQ(bar.nButton, n);
        EXPECT_EQ(bar.nSide, c.side);
        EXPECT_EQ(bar.nFirst, c.first);
        EXPECT_EQ(bar.rectBar, c.bar);
        EXPECT_EQ(bar.rectSrc, wxRect(c.first * n, 0, c.bar.width, n));
    }
}

// Every cell of boards of many shapes, at every size: a bar of the size asked
// for or smaller, wholly on the board when larger than the buttons' own, never
// over the cell, every button answering at its centre.
TEST(PlaceBar, LargerButtonsNeverCoverTheCellAndAnswerWhereDrawn)
{
    struct Shape
    {
        int cols, rows, pw, ph;
    } shapes[] = {{12, 8, 80, 80}, {3, 2, 320, 320}, {2, 8, 80, 80}, {6, 6, 142, 80},
                  {1, 3, 200, 200}, {24, 16, 40, 40}, {5, 1, 80, 80}};
    for (const Shape& s : shapes)
        for (int percent : BUTTON_SIZES)
            for (int k = 1; k < s.cols * s.rows; ++k)
                for (bool clipped : {false, true})
                {
                    const wxSize board(s.cols * s.pw, s.rows * s.ph);
                    const wxRect cell(k % s.cols * s.pw, k / s.cols * s.ph, s.pw, s.ph);
                    SCOPED_TRACE(testing::Message() << s.cols << "x" << s.rows << " of " << s.pw
                                                    << " at " << percent << " % cell " << k
                                                    << " clipped " << clipped);
                    // Resting in the right neighbour's edge band.
                    const wxPoint pt(cell.x + cell.width + 4, cell.y + cell.height / 2);
                    const BarLayout bar =
                        PlaceBar(cell, board, clipped, ScaledButton(BAR_BUTTON, percent), pt);
                    const int n = bar.nButton;
                    const wxRect& r = bar.rectBar;
                    ASSERT_LE(n, ScaledButton(BAR_BUTTON, percent));
                    ASSERT_EQ(r.GetSize(), wxSize(clipped ? 2 * n : n, n));
                    const bool overlaps = r.x < cell.x + cell.width && cell.x < r.x + r.width &&
                                          r.y < cell.y + cell.height && cell.y < r.y + r.height;
                    EXPECT_FALSE(overlaps);
                    if (n > BAR_BUTTON)
                    {
                        EXPECT_FALSE(r.x <= pt.x && pt.x < r.x + r.width && r.y <= pt.y &&
                                     pt.y < r.y + r.height);
                        EXPECT_GT(r.x, 0);
                        EXPECT_GE(r.y, 0);
                        EXPECT_LE(r.x + r.width, board.x);
                        EXPECT_LE(r.y + r.height, board.y);
                    }
                    for (int b = 0; b < r.width / n; ++b)
                        EXPECT_EQ(BarColumnAt(r, bar.nSide, clipped,
                                              wxPoint(r.x + b * n + n / 2, r.y + n / 2), n),
                                  bar.nFirst + b);
                }
}

// The buttons a wandering pointer is offered (150 %) keep their size beside
// every cell of the design's board and of the board of 160-pixel pieces,
// wherever the pointer came from: none falls back to the smaller buttons.
TEST(PlaceBar, ButtonsOf108KeepTheirSizeOnTheGamesBoards)
{
    struct Shape
    {
        int cols, rows, piece;
    } shapes[] = {{12, 8, 80}, {6, 4, 160}};
    for (const Shape& s : shapes)
        for (int k = 1; k < s.cols * s.rows; ++k)
            for (bool clipped : {false, true})
                for (int came : {BAR_NONE, BAR_LEFT, BAR_RIGHT, BAR_ABOVE, BAR_BELOW})
                {
                    const wxSize board(s.cols * s.piece, s.rows * s.piece);
                    const wxRect cell(k % s.cols * s.piece, k / s.cols * s.piece, s.piece, s.piece);
                    const wxPoint pt(cell.x + s.piece / 2, cell.y + s.piece / 2);
                    const BarLayout bar = PlaceBar(cell, board, clipped, 108, pt, came);
                    EXPECT_EQ(bar.nButton, 108) << s.piece << " px, cell " << k << " came "
                                                << came << " clipped " << clipped;
                    const wxRect& r = bar.rectBar;
                    EXPECT_TRUE(r.x > 0 && r.y >= 0 && r.x + r.width <= board.x &&
                                r.y + r.height <= board.y)
                        << s.piece << " px, cell " << k;
                }
}

TEST(PlaceBar, LargerButtonsNeverUnderTheRestingPointer)
{
    // The pointer rests in the right neighbour's edge band: the bar goes left.
    const wxRect cell(320, 80, 80, 80);
    EXPECT_EQ(PlaceBar(cell, wxSize(960, 640), true, 144, wxPoint(403, 120)).rectBar,
              wxRect(32, 80, 288, 144));
    EXPECT_EQ(PlaceBar(cell, wxSize(960, 640), true, 144, wxPoint(380, 120)).rectBar,
              wxRect(400, 80, 288, 144));
    // Lifted off the bottom edge; the pointer in the way on the right: left.
    const wxRect low(320, 560, 80, 80);
    const BarLayout bar = PlaceBar(low, wxSize(720, 640), true, 144, wxPoint(402, 560));
    EXPECT_EQ(bar.nSide, BAR_LEFT);
    EXPECT_EQ(bar.rectBar, wxRect(32, 496, 288, 144));
    EXPECT_EQ(PlaceBar(low, wxSize(720, 640), true, 144, wxPoint(317, 600)).nSide, BAR_RIGHT);
    // The buttons' own size keeps its places whatever the pointer.
    EXPECT_EQ(PlaceBar(cell, wxSize(960, 640), true, 72, wxPoint(403, 120)).rectBar,
              wxRect(400, 80, 144, 72));
}

TEST(BarColumnAt, ButtonsOf144AnswerInsideTheirStrictBounds)
{
    const wxRect bar(160, 80, 288, 144);
    struct Case { int dx, dy, column; } cases[] = {
        {0, 72, -1}, {1, 72, 0}, {143, 72, 0}, {144, 72, 1}, {287, 72, 1}, {288, 72, -1},
        {72, 0, -1}, {72, 1, 0}, {72, 143, 0}, {72, 144, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarColumnAt(bar, BAR_RIGHT, true, wxPoint(bar.x + c.dx, bar.y + c.dy), 144),
                  c.column)
            << c.dx << "," << c.dy;
}

// Buttons of any size: the bar's places scale with them, and the button near
// a pointer within the tolerance is found on either bar.
TEST(BarButtons, ScaleWithTheButtonAndAnswerWithinTheTolerance)
{
    const wxRect cell(160, 160, 160, 160);
    const BarLayout big = PlaceBar(cell, wxSize(960, 640), true, 144);
    EXPECT_EQ(big.nSide, BAR_RIGHT);
    EXPECT_EQ(big.rectBar, wxRect(320, 160, 288, 144));
    EXPECT_EQ(BarColumnAt(big.rectBar, big.nSide, true, wxPoint(320 + 150, 200), 144), 1);
    EXPECT_EQ(BarButtonRect(big.rectBar, big.nFirst, 1, 144), wxRect(464, 160, 144, 144));

    const BarLayout bar = PlaceBar(cell, wxSize(960, 640), true);
    struct Case { wxPoint pt; int tol; int column; } cases[] = {
        {{330, 200}, 0, -1},  // tolerance 0: only the strict hit test answers
        {{330, 240}, 10, 0},  // just below the swap button
        {{470, 200}, 10, 1},  // just past the clip button
        {{475, 200}, 10, -1},
        {{300, 200}, 30, -1}, // in the cell the bar serves, within 30 of the swap button
        {{330, 150}, 30, 0},  // above the bar, beside the cell
        {{400, 200}, 30, 1},  // on the clip button itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarColumnNear(bar.rectBar, bar.nFirst, true, c.pt, c.tol, cell), c.column)
            << c.pt.x << "," << c.pt.y << " tol " << c.tol;

    // A pointer resting at the centre of a 40-pixel cell is 20 pixels from the
    // bar beside it: it stays on its cell, however large the tolerance.
    const wxRect small(160, 160, 40, 40);
    const BarLayout beside = PlaceBar(small, wxSize(960, 640), true);
    const wxPoint centre(180, 180);
    EXPECT_EQ(BarColumnNear(beside.rectBar, beside.nFirst, true, centre, 40, small), -1);
    // Nor does the button reach it: a 72-pixel button's tolerance in effect is
    // a quarter of its side, 18, whatever the setting.
    EXPECT_EQ(BarColumnNear(beside.rectBar, beside.nFirst, true, centre, 40, wxRect()), -1);
    EXPECT_EQ(BarColumnNear(beside.rectBar, beside.nFirst, true, centre + wxPoint(2, 0), 40,
                            wxRect()),
              0);
}

TEST(SideCameFrom, TheLongerAxisOfTheMoveNamesTheSide)
{
    struct Case { wxPoint from, to; int side; } cases[] = {
        {{100, 100}, {180, 110}, BAR_LEFT},  {{180, 110}, {100, 100}, BAR_RIGHT},
        {{40, 40}, {50, 280}, BAR_ABOVE},    {{50, 280}, {40, 40}, BAR_BELOW},
        {{0, 0}, {80, 80}, BAR_LEFT},        {{7, 7}, {7, 7}, BAR_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SideCameFrom(c.from, c.to), c.side) << c.from.x << "," << c.from.y;
}

// The bar stands on the side the pointer came from when it fits there wholly
// and can be pressed; else where it would stand anyway.
TEST(PlaceBar, OnTheSideThePointerCameFromWhereItFits)
{
    const wxSize board(960, 640);
    struct Case
    {
        wxRect cell;
        bool clipped;
        int nCameFrom, side;
        wxRect bar;
    } cases[] = {
        {{160, 80, 80, 80}, false, BAR_LEFT, BAR_LEFT, {88, 80, 72, 72}},
        {{160, 80, 80, 80}, true, BAR_LEFT, BAR_LEFT, {16, 80, 144, 72}},
        {{160, 80, 80, 80}, true, BAR_RIGHT, BAR_RIGHT, {240, 80, 144, 72}},
        {{0, 160, 80, 80}, true, BAR_ABOVE, BAR_ABOVE, {1, 88, 144, 72}},
        {{400, 160, 80, 80}, false, BAR_BELOW, BAR_BELOW, {400, 240, 72, 72}},
        // No room on that side: the usual place.
        {{0, 160, 80, 80}, true, BAR_LEFT, BAR_RIGHT, {80, 160, 144, 72}},
        {{80, 160, 80, 80}, true, BAR_LEFT, BAR_RIGHT, {160, 160, 144, 72}},
        {{880, 160, 80, 80}, true, BAR_RIGHT, BAR_LEFT, {736, 160, 144, 72}},
        {{160, 0, 80, 80}, false, BAR_ABOVE, BAR_RIGHT, {240, 0, 72, 72}},
        {{160, 560, 80, 80}, false, BAR_BELOW, BAR_RIGHT, {240, 560, 72, 72}},
        {{160, 80, 80, 80}, true, BAR_NONE, BAR_RIGHT, {240, 80, 144, 72}},
    };
    for (const Case& c : cases)
    {
        const BarLayout bar = PlaceBar(c.cell, board, c.clipped, BAR_BUTTON, wxPoint(-1, -1),
                                       c.nCameFrom);
        EXPECT_EQ(bar.nSide, c.side) << c.cell.x << "," << c.cell.y << " from " << c.nCameFrom;
        EXPECT_EQ(bar.rectBar, c.bar) << c.cell.x << "," << c.cell.y << " from " << c.nCameFrom;
        // Wherever it stands, its buttons answer where they are drawn.
        const wxRect first = BarButtonRect(bar.rectBar, bar.nFirst, bar.nFirst, bar.nButton);
        EXPECT_EQ(BarColumnAt(bar.rectBar, bar.nSide, c.clipped,
                              wxPoint(first.x + 36, first.y + 36)),
                  bar.nFirst);
    }
    // Larger buttons take the side the pointer came from first too.
    const BarLayout big = PlaceBar(wxRect(400, 160, 80, 80), board, true, 144, wxPoint(440, 200),
                                   BAR_BELOW);
    EXPECT_EQ(big.nSide, BAR_BELOW);
    EXPECT_EQ(big.rectBar, wxRect(400, 240, 288, 144));
}
