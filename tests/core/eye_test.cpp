// eye_test.cpp: the eye gesture's bits as the pointer visits and leaves the top-left cell.
#include <gtest/gtest.h>

#include "core/eye.h"

namespace
{
const wxRect EYE_CELL(0, 0, 80, 80);
const wxRect OTHER_CELL(80, 80, 80, 80);
const wxPoint ORIGIN(0, 0);
}

// Off the cell the visit bit survives, so the motion handler knows to redraw
// the selected view before it keeps the selection bit alone.
TEST(EyeGesture, Transitions)
{
    struct Case { int before; bool onEye; int after; } cases[] = {
        {0, true, 11},  {1, true, 10},  {10, true, 10}, {11, true, 11},
        {11, false, 9}, {10, false, 8}, {1, false, 1},  {0, false, 0},
    };
    for (const Case& c : cases)
    {
        int state = c.before;
        EXPECT_EQ(EyeGesture(state, c.onEye ? EYE_CELL : OTHER_CELL, ORIGIN), c.onEye)
            << c.before << (c.onEye ? " on" : " off");
        EXPECT_EQ(state, c.after) << c.before << (c.onEye ? " on" : " off");
    }
}

TEST(EyeGesture, OneVisitSwitchesOnce)
{
    for (int start : {0, 1})
    {
        int state = start;
        for (int k = 0; k < 50; ++k)
            EyeGesture(state, EYE_CELL, ORIGIN);
        EXPECT_FALSE(EyeGesture(state, OTHER_CELL, ORIGIN));
        EXPECT_EQ(state & VIEW_VISIT, VIEW_VISIT) << start;
        EXPECT_EQ(state & VIEW_ORIGINAL, 1 - start) << start;
        // A second visit switches back.
        state &= VIEW_ORIGINAL;
        EyeGesture(state, EYE_CELL, ORIGIN);
        EyeGesture(state, EYE_CELL, ORIGIN);
        EyeGesture(state, OTHER_CELL, ORIGIN);
        EXPECT_EQ(state & VIEW_ORIGINAL, start) << start;
    }
}

TEST(EyeGesture, OnlyTheExactTopLeftCellCounts)
{
    // Any size at the origin, the empty cell of a board without picture too.
    for (const wxRect& cell : {wxRect(0, 0, 80, 80), wxRect(0, 0, 40, 640), wxRect(0, 0, 0, 0)})
    {
        int state = 0;
        EXPECT_TRUE(EyeGesture(state, cell, ORIGIN)) << cell.width << "x" << cell.height;
    }
    for (const wxRect& cell : {wxRect(80, 0, 80, 80), wxRect(0, 80, 80, 80), wxRect(5, 5, 80, 80)})
    {
        int state = 0;
        EXPECT_FALSE(EyeGesture(state, cell, ORIGIN)) << cell.x << "," << cell.y;
        EXPECT_EQ(state, 0);
    }
}
