// fitting_test.cpp: a picture's size turned into pieces, a scaled picture and a board.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/fitting.h"

namespace
{
// Passed to FitPicture as both eye sides. The reduced copy in the table below is the scaled
// picture less twice this on each axis: 840 - 152 = 688 and 630 - 152 = 478.
const int EYE = 76;

// The board must hold the whole scaled picture in whole pieces, within the
// largest board, with less than one piece of fill on each axis.
void ExpectSoundBoard(int w, int h, int nPieceSize, bool bSquare)
{
    // The callers loop over many sizes, and a failure in here would otherwise name only this
    // helper's lines, not the picture and piece size that caused it.
    SCOPED_TRACE(testing::Message() << w << "x" << h << " S " << nPieceSize
                                    << (bSquare ? " square" : " not square"));
    const FitResult r = FitPicture(w, h, nPieceSize, bSquare, EYE, EYE);
    EXPECT_GE(r.nPieceW, 1);
    EXPECT_GE(r.nPieceH, 1);
    EXPECT_GE(r.nScaledW, 1);
    EXPECT_GE(r.nScaledH, 1);
    EXPECT_GE(r.nCols, 1);
    EXPECT_GE(r.nRows, 1);
    // The board is made of whole pieces alone, so its size must be an exact product, with no
    // margin added.
    EXPECT_EQ(r.nBoardW, r.nPieceW * r.nCols);
    EXPECT_EQ(r.nBoardH, r.nPieceH * r.nRows);
    EXPECT_LE(r.nBoardW, BOARD_MAX_WIDTH);
    EXPECT_LE(r.nBoardH, BOARD_MAX_HEIGHT);
    // The board may be larger than the scaled picture but must not cut it: at 1024x768 with
    // 80-pixel squares it is 880x640 for a picture of 840x630.
    EXPECT_GE(r.nBoardW, r.nScaledW);
    EXPECT_GE(r.nBoardH, r.nScaledH);
    // Strictly less: a fill of a full piece would mean a column with no picture in it. In the
    // 880-wide board the fill is 880 - 840 = 40, under the 80 of a piece.
    EXPECT_LT(r.nBoardW - r.nScaledW, r.nPieceW);
    EXPECT_LT(r.nBoardH - r.nScaledH, r.nPieceH);
}
}

// Traced for 300x200 with stretched pieces of 80: the piece takes the picture's shape, 80 * 300 /
// 200 = 120 wide. The picture scales to 945x630, which needs 8 columns of 120, so the board is 960
// wide and the picture is placed at (960 - 945) / 2 = 7.
TEST(FitPicture, KnownPictures)
{
    // reducedH 0 stands for "no reduced copy" (a side below 1 pixel).
    struct Case
    {
        int w, h, s;
        bool square;
        // maxW and maxH are whole multiples of the piece, so they shrink when the pieces don't
        // divide the largest board evenly: nine pieces of 106 give 954, six of 142 give 852.
        // Divisions round down, as in (80 - 47) / 2 = 16 for y in the last row.
        int pw, ph, maxW, maxH, scaledW, scaledH, cols, rows, boardW, boardH, x, y, reducedW,
            reducedH;
    } cases[] = {
        {1024, 768, 80, true, 80, 80, 960, 640, 840, 630, 11, 8, 880, 640, 20, 5, 688, 478},
        {1024, 768, 80, false, 106, 80, 954, 640, 840, 630, 8, 8, 848, 640, 4, 5, 688, 478},
        {768, 1024, 80, false, 80, 106, 960, 636, 469, 626, 6, 6, 480, 636, 5, 5, 317, 474},
        {300, 200, 80, true, 80, 80, 960, 640, 945, 630, 12, 8, 960, 640, 7, 5, 793, 478},
        {300, 200, 80, false, 120, 80, 960, 640, 945, 630, 8, 8, 960, 640, 7, 5, 793, 478},
        // 1600 x 630/1200 lands just below 840.
        {1600, 1200, 80, true, 80, 80, 960, 640, 839, 630, 11, 8, 880, 640, 20, 5, 687, 478},
        {1920, 1080, 80, false, 142, 80, 852, 640, 842, 473, 6, 6, 852, 480, 5, 3, 690, 321},
        {100, 100, 80, true, 80, 80, 960, 640, 630, 630, 8, 8, 640, 640, 5, 5, 478, 478},
        {950, 630, 80, true, 80, 80, 960, 640, 950, 630, 12, 8, 960, 640, 5, 5, 798, 478},
        {800, 600, 100, true, 100, 100, 900, 600, 786, 590, 8, 6, 800, 600, 7, 5, 634, 438},
        {2000, 100, 80, true, 80, 80, 960, 640, 950, 47, 12, 1, 960, 80, 5, 16, 798, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " S " << c.s
                                        << (c.square ? " square" : " not square"));
        const FitResult r = FitPicture(c.w, c.h, c.s, c.square, EYE, EYE);
        EXPECT_EQ(r.nPieceW, c.pw);
        EXPECT_EQ(r.nPieceH, c.ph);
        EXPECT_EQ(r.nMaxW, c.maxW);
        EXPECT_EQ(r.nMaxH, c.maxH);
        EXPECT_EQ(r.nScaledW, c.scaledW);
        EXPECT_EQ(r.nScaledH, c.scaledH);
        EXPECT_EQ(r.nCols, c.cols);
        EXPECT_EQ(r.nRows, c.rows);
        EXPECT_EQ(r.nBoardW, c.boardW);
        EXPECT_EQ(r.nBoardH, c.boardH);
        EXPECT_EQ(r.nPlaceX, c.x);
        EXPECT_EQ(r.nPlaceY, c.y);
        EXPECT_EQ(r.nReducedW, c.reducedW);
        // A 47-pixel height less 152 is negative. Only its being below 1 matters, so the exact
        // value is left open.
        if (c.reducedH == 0)
            EXPECT_LT(r.nReducedH, 1);
        else
            EXPECT_EQ(r.nReducedH, c.reducedH);
    }
}

// With stretched pieces one side is the size asked for and the other is derived from the picture's
// shape, so a long picture could push the derived side past the board's limit.
TEST(FitPicture, DerivedSideOfStretchedPiecesIsCappedToTheBoard)
{
    // 80 x 4000 / 300 would be a 1066-pixel piece: wider than any board.
    const FitResult wide = FitPicture(4000, 300, 80, false, EYE, EYE);
    EXPECT_LE(wide.nPieceW, BOARD_MAX_WIDTH);
    // The cap touches the derived side alone; the short side stays as asked for.
    EXPECT_EQ(wide.nPieceH, 80);
    ExpectSoundBoard(4000, 300, 80, false);

    const FitResult tall = FitPicture(300, 4000, 80, false, EYE, EYE);
    EXPECT_EQ(tall.nPieceW, 80);
    EXPECT_LE(tall.nPieceH, BOARD_MAX_HEIGHT);
    ExpectSoundBoard(300, 4000, 80, false);
}

TEST(FitPicture, HairlinePicturesKeepAPixelAndACell)
{
    // The first two scale one side to below a pixel, which must be raised to 1, as a zero would
    // leave a board without rows or columns. The last is scaled up instead.
    struct Case { int w, h; } cases[] = {{20000, 2}, {2, 20000}, {1, 1}};
    for (const Case& c : cases)
        for (bool square : {true, false})
            ExpectSoundBoard(c.w, c.h, 80, square);
    // The short side would scale to 0.095 pixels.
    EXPECT_EQ(FitPicture(20000, 2, 80, true, EYE, EYE).nScaledH, 1);
    EXPECT_EQ(FitPicture(2, 20000, 80, true, EYE, EYE).nScaledW, 1);
}

TEST(FitPicture, EveryPieceSizeGivesASoundBoard)
{
    // These two lie next to the ends of the range and off the loop's steps of 8, so they don't
    // divide the board evenly.
    std::vector<int> sizes = {41, 639};
    for (int s = 40; s <= 640; s += 8)
        sizes.push_back(s);
    struct Shape { int w, h; } shapes[] = {{1024, 768}, {768, 1024}, {500, 500},
                                          {3, 2},      {2000, 100}, {100, 2000}};
    for (int s : sizes)
        for (bool square : {true, false})
            for (const Shape& p : shapes)
            {
                ExpectSoundBoard(p.w, p.h, s, square);
                // The checks in the helper don't stop the test, so without this one broken rule
                // could be reported for hundreds of boards.
                if (HasFailure())
                    return;
            }
}

// What the decoder is asked for bounds every board's scaled picture, and with square
// pieces is exactly the fitting's own scaling.
TEST(FitPicture, LargestScaledSizeBoundsEveryScaledPicture)
{
    for (int s : {40, 80, 123, 321, 600, 640})
        for (bool bSquare : {true, false})
            for (const auto& size : {std::pair{6000, 4000}, std::pair{4000, 6000},
                                     std::pair{100, 100}, std::pair{20000, 2}, std::pair{7, 900}})
            {
                SCOPED_TRACE(testing::Message() << size.first << "x" << size.second << " S " << s
                                                << (bSquare ? " square" : ""));
                int maxW = 0, maxH = 0, w = 0, h = 0;
                // The bound takes the piece size and shape but not the picture, so it can be had
                // before the picture's own size is known.
                LargestScaledSize(s, bSquare, maxW, maxH);
                ScaleInto(size.first, size.second, maxW, maxH, w, h);
                const FitResult r = FitPicture(size.first, size.second, s, bSquare, EYE, EYE);
                EXPECT_LE(r.nScaledW, w);
                EXPECT_LE(r.nScaledH, h);
                // Stretched pieces can leave less room than the bound allows, such as 852 instead
                // of 960 for 1920x1080 at 80, so equality is asked of square pieces only.
                if (bSquare)
                {
                    EXPECT_EQ(r.nScaledW, w);
                    EXPECT_EQ(r.nScaledH, h);
                }
            }
}
