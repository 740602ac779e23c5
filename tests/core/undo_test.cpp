// undo_test.cpp: the swaps kept for undo, the last first, and no more than the depth.
#include <gtest/gtest.h>

#include "core/undo.h"

TEST(Undo, LastSwapFirstAndTheOldestForgottenBeyondTheDepth)
{
    std::vector<CellSwap> history;
    CellSwap swap{0, 0};
    EXPECT_FALSE(TakeLastSwap(history, swap));
    for (int k = 1; k <= UNDO_DEPTH + 5; ++k)
        RecordSwap(history, {k, k + 1});
    ASSERT_EQ(static_cast<int>(history.size()), UNDO_DEPTH);
    for (int k = UNDO_DEPTH + 5; k > 5; --k)
    {
        ASSERT_TRUE(TakeLastSwap(history, swap));
        EXPECT_EQ(swap, (CellSwap{k, k + 1}));
    }
    EXPECT_FALSE(TakeLastSwap(history, swap));
    EXPECT_GE(UNDO_DEPTH, 20);
}
