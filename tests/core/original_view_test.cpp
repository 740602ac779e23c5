// original_view_test.cpp: the next-picture button keeps clear of the eye, its cell and the reduced picture.
#include <gtest/gtest.h>

#include "core/original_view.h"

TEST(NextButtonRect, TopRightCornerOrBelowTheEyeOrNowhere)
{
    const wxSize eye(76, 76), button(76, 76);
    struct Case
    {
        wxSize board, piece;
        wxRect expected;
    } cases[] = {
        {{960, 640}, {80, 80}, {884, 0, 76, 76}},
        {{960, 640}, {320, 320}, {884, 0, 76, 76}},
        {{852, 480}, {142, 80}, {776, 0, 76, 76}},
        {{160, 640}, {80, 80}, {84, 0, 76, 76}},
        // The corner would cover the eye, or lie on the eye's cell.
        {{120, 640}, {40, 40}, {0, 78, 76, 76}},
        {{80, 640}, {80, 80}, {0, 80, 76, 76}},
        {{320, 640}, {320, 320}, {0, 320, 76, 76}},
        // No room anywhere.
        {{80, 80}, {80, 80}, {0, 0, 0, 0}},
        {{320, 320}, {320, 320}, {0, 0, 0, 0}},
        {{60, 640}, {60, 60}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextButtonRect(c.board, c.piece, eye, button), c.expected)
            << c.board.x << "x" << c.board.y << " pieces " << c.piece.x << "x" << c.piece.y;
}

TEST(PlaceViewButtons, CornersClearOfTheEyeCellAndOfOneAnother)
{
    const wxSize eye(76, 76);
    const std::array<bool, VIEW_BUTTONS> all{true, true, true, true};
    struct Case
    {
        const char* what;
        wxSize board, piece;
        int n;
        std::array<bool, VIEW_BUTTONS> shown;
        ViewButtonRects expected;
    } cases[] = {
        {"all", {960, 640}, {80, 80}, 76, all,
         {wxRect(884, 0, 76, 76), wxRect(770, 564, 76, 76), wxRect(884, 564, 76, 76),
          wxRect(0, 564, 76, 76)}},
        {"all at 200 %", {960, 640}, {80, 80}, 152, all,
         {wxRect(808, 0, 152, 152), wxRect(580, 488, 152, 152), wxRect(808, 488, 152, 152),
          wxRect(0, 488, 152, 152)}},
        {"pace alone", {960, 640}, {80, 80}, 76, {false, true, true, false},
         {wxRect(), wxRect(770, 564, 76, 76), wxRect(884, 564, 76, 76), wxRect()}},
        // One row: undo would lie on the eye's cell; the pace pair still fits.
        {"one row", {960, 80}, {80, 80}, 76, {false, true, true, true},
         {wxRect(), wxRect(770, 4, 76, 76), wxRect(884, 4, 76, 76), wxRect()}},
        // Two columns: next goes below the eye's cell; no room for the pace pair.
        {"narrow", {160, 640}, {80, 80}, 76, all,
         {wxRect(84, 0, 76, 76), wxRect(), wxRect(), wxRect(0, 564, 76, 76)}},
        {"too small", {160, 160}, {80, 80}, 152, all, {wxRect(), wxRect(), wxRect(), wxRect()}},
    };
    for (const Case& c : cases)
    {
        const ViewButtonRects rects = PlaceViewButtons(c.board, c.piece, eye, c.n, c.shown);
        for (int k = 0; k < VIEW_BUTTONS; ++k)
            EXPECT_EQ(rects[k], c.expected[k]) << c.what << " button " << k;
    }
}
