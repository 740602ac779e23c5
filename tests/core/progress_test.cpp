// progress_test.cpp: the dwell's fraction and the band that grows round the inside of a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "core/progress.h"

namespace
{
// The right and bottom edges are outside: a width of 80 from x = 80 covers 80 to 159.
bool Inside(const wxRect& r, int x, int y)
{
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// The margin comes off both sides of each axis, so 80 shrunk by 1 is 78.
wxRect Shrunk(const wxRect& r, int by)
{
    return wxRect(r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by);
}

// As a set, a pixel covered by two bands counts once, and the bands can be compared by what they
// cover, however they are split into rectangles.
std::set<std::pair<int, int>> Pixels(const std::vector<wxRect>& bands)
{
    std::set<std::pair<int, int>> pixels;
    for (const wxRect& r : bands)
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x)
                pixels.insert({x, y});
    return pixels;
}
}

TEST(DwellFraction, RunsFromZeroToOne)
{
    // Times before the start and past the end are held to 0 and 1.
    EXPECT_EQ(DwellFraction(-5, 2000), 0.0);
    EXPECT_EQ(DwellFraction(0, 2000), 0.0);
    EXPECT_DOUBLE_EQ(DwellFraction(500, 2000), 0.25);
    EXPECT_EQ(DwellFraction(2000, 2000), 1.0);
    EXPECT_EQ(DwellFraction(2500, 2000), 1.0);
    // A dwell of no length is done at once; dividing would give 0 / 0.
    EXPECT_EQ(DwellFraction(0, 0), 1.0);
}

TEST(ProgressBands, GrowInsideTheFrameWithoutHidingThePiece)
{
    // Cells of the smallest, the default and a large piece size, the bar's button,
    // a cell stretched to a wide picture.
    const wxRect areas[] = {wxRect(40, 80, 40, 40), wxRect(80, 0, 80, 80),
                            wxRect(320, 320, 320, 320), wxRect(8, 0, 72, 72),
                            wxRect(0, 160, 142, 80)};
    for (const wxRect& area : areas)
    {
        // The thickness depends on the area, so each size is tested with the one it would really
        // get.
        const int inset = 1, t = ProgressThickness(area);
        const wxRect inside = Shrunk(area, inset);
        std::set<std::pair<int, int>> before;
        for (int step = 0; step <= 40; ++step)
        {
            const auto now = Pixels(ProgressBands(area, inset, t, step / 40.0));
            for (const auto& p : before)
            {
                // Each step must contain all pixels of the step before, so the band never flickers
                // or moves back. ASSERT ends the test here, as one fault would repeat for many
                // pixels.
                ASSERT_TRUE(now.count(p)) << "a pixel went away at step " << step;
            }
            for (const auto& p : now)
            {
                ASSERT_TRUE(Inside(inside, p.first, p.second)) << "outside the frame";
            }
            if (step > 0)
            {
                // Strict growth means that none of the 40 steps goes by without a visible change,
                // even on the smallest cell.
                ASSERT_GT(now.size(), before.size()) << "no growth at step " << step;
            }
            before = now;
        }
        // Done: the whole ring, which leaves most of the piece in sight.
        const double cover = static_cast<double>(before.size()) / (area.width * area.height);
        // After the loop, "before" holds the pixels of step 40, the finished ring. Its share is
        // taken of the whole cell, not of the inset part.
        EXPECT_LT(cover, 0.22) << area.width << "x" << area.height;
        // The ring must be exactly the inset area less this hole: no gap at a corner and nothing
        // thicker than t.
        const wxRect hole = Shrunk(inside, t);
        for (int y = inside.y; y < inside.y + inside.height; ++y)
        {
            for (int x = inside.x; x < inside.x + inside.width; ++x)
                ASSERT_EQ(before.count({x, y}) == 1, !Inside(hole, x, y)) << x << "," << y;
        }
    }
}

TEST(ProgressBands, NothingBeforeTheStartOrInsideTooSmallAnArea)
{
    EXPECT_TRUE(ProgressBands(wxRect(0, 0, 80, 80), 1, 4, 0.0).empty());
    // NaN compares false with everything, so a plain test for zero or less would let it through.
    EXPECT_TRUE(ProgressBands(wxRect(0, 0, 80, 80), 1, 4, std::nan("")).empty());
    // An inset of 1 on both sides leaves nothing of a 2-pixel area.
    EXPECT_TRUE(ProgressBands(wxRect(0, 0, 2, 2), 1, 4, 0.5).empty());
    // A fraction above 1 counts as finished, which gives four rectangles.
    EXPECT_EQ(ProgressBands(wxRect(0, 0, 80, 80), 1, 4, 7.0).size(), 4u);
}
