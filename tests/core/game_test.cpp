// game_test.cpp: the count of pieces out of place and the status bar texts.
#include <gtest/gtest.h>

#include "core/game.h"

TEST(CountWrong, CountsPiecesOutOfTheirCell)
{
    EXPECT_EQ(CountWrong({0, 1, 3, 2}, 4), 2);
    EXPECT_EQ(CountWrong({0, 1, 2, 3}, 4), 0);
    // Only the board's cells count.
    EXPECT_EQ(CountWrong({0, 1, 3, 2}, 2), 0);
}

TEST(StatusTexts, ShowTheTimeAsHoursMinutesSeconds)
{
    struct Case { int seconds; const char* time; } cases[] = {
        {0, " 0:00:00"}, {3725, " 1:02:05"}, {360000, "100:00:00"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(WinText(c.seconds), wxString("You Do It ! Time: ") + c.time) << c.seconds;
        EXPECT_EQ(RunningText(7, c.seconds), wxString("Pieces in wrong place 7. Time: ") + c.time)
            << c.seconds;
    }
    EXPECT_EQ(SizeText(880, 640), "Size: 880x640");
}
