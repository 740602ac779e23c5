// pace_test.cpp: a step of the dwell times, slower or faster, within its limits.
#include <gtest/gtest.h>

#include "core/pace.h"

TEST(PacedTime, StepsOf250WithinHalfASecondAndFiveSeconds)
{
    struct Case
    {
        int ms, slower, faster;
    } cases[] = {
        {2000, 2250, 1750}, {500, 750, 500},   {750, 1000, 500},  {4750, 5000, 4500},
        {5000, 5000, 4750}, {1234, 1484, 984}, {600, 850, 500},   {4900, 5000, 4650},
        // Times set beyond the limits in the options: a step never goes the other way.
        {300, 550, 300},    {1, 500, 1},       {7000, 7000, 5000}, {5100, 5100, 4850},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PacedTime(c.ms, true), c.slower) << c.ms;
        EXPECT_EQ(PacedTime(c.ms, false), c.faster) << c.ms;
    }
}
