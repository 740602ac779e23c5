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
