// shuffle_test.cpp: the fixed table and the swap sequence that shuffles a new board.
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <vector>

#include "core/shuffle.h"

namespace
{
// Boards on which the last cell has no partner but itself or the top-left.
bool IsDegenerate(int cols, int rows)
{
    return (cols == 1 && rows == 2) || (cols == 2 && rows == 1) || (cols == 2 && rows == 2);
}

std::vector<int> Shuffled(int cols, int rows, int s)
{
    std::vector<int> map(cols * rows);
    std::iota(map.begin(), map.end(), 0);
    for (const ShuffleStep& step : ShuffleSteps(cols, rows, s))
        std::swap(map[step.nSource], map[step.nTarget]);
    return map;
}

bool IsSolved(const std::vector<int>& map)
{
    for (int k = 0; k < static_cast<int>(map.size()); ++k)
        if (map[k] != k)
            return false;
    return true;
}
}

TEST(ShuffleTable, EntriesAreOneToNinetyFive)
{
    for (int k = 0; k < SHUFFLE_TABLE_SIZE; ++k)
    {
        EXPECT_GE(data[k], 1) << k;
        EXPECT_LE(data[k], 95) << k;
    }
}

// Every board the default pieces can make, and more, at every offset.
TEST(ShuffleSteps, EveryBoardUpToAHundredCellsSwapsEachCellOnceWithinTheTable)
{
    for (int cols = 1; cols <= 100; ++cols)
        for (int rows = 1; cols * rows <= 100; ++rows)
        {
            const int cells = cols * rows;
            if (cells < 2 || IsDegenerate(cols, rows))
                continue;
            for (int s = 0; s < 60; ++s)
            {
                int nMaxRead = -1;
                const std::vector<ShuffleStep> steps = ShuffleSteps(cols, rows, s, &nMaxRead);
                const testing::Message where = testing::Message()
                                               << cols << "x" << rows << " offset " << s;
                ASSERT_EQ(static_cast<int>(steps.size()), cells - 1) << where;
                ASSERT_LE(nMaxRead, 158) << where;
                for (int k = 0; k < cells - 1; ++k)
                {
                    ASSERT_EQ(steps[k].nSource, k + 1) << where;
                    ASSERT_NE(steps[k].nTarget, steps[k].nSource) << where;
                    ASSERT_GT(steps[k].nTarget, 0) << where;
                    ASSERT_LT(steps[k].nTarget, cells) << where;
                }
            }
        }
}

TEST(ShuffleSteps, SameBoardAndOffsetGiveTheSameSteps)
{
    const std::vector<ShuffleStep> a = ShuffleSteps(12, 8, 37);
    const std::vector<ShuffleStep> b = ShuffleSteps(12, 8, 37);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k)
    {
        EXPECT_EQ(a[k].nSource, b[k].nSource) << k;
        EXPECT_EQ(a[k].nTarget, b[k].nTarget) << k;
    }
}

// Partner of cell i: the first admissible (v mod cols, v mod rows), with v
// starting at data[s + i] and growing by data[i + 1], data[i + 2], ...
TEST(ShuffleSteps, PartnersFollowTheTableOnAFourByThreeBoard)
{
    const int cols = 4, rows = 3;
    for (int s = 0; s < 60; ++s)
    {
        const std::vector<ShuffleStep> steps = ShuffleSteps(cols, rows, s);
        ASSERT_EQ(steps.size(), 11u);
        for (const ShuffleStep& step : steps)
        {
            const int i = step.nSource;
            int v = data[s + i];
            for (int j = 1;; ++j)
            {
                const int tc = v % cols, tr = v % rows;
                const bool bSource = tc == i % cols && tr == i / cols;
                if (!bSource && !(tc == 0 && tr == 0))
                {
                    EXPECT_EQ(step.nTarget, tc + cols * tr) << "cell " << i << " offset " << s;
                    break;
                }
                ASSERT_LT(i + j, SHUFFLE_TABLE_SIZE);
                v += data[i + j];
            }
        }
    }
}

TEST(ShuffleSteps, TopLeftPieceStaysAndThreeCellBoardsEndSolved)
{
    for (int s = 0; s < 60; ++s)
    {
        // Two steps swap the same pair and undo each other.
        EXPECT_TRUE(IsSolved(Shuffled(3, 1, s))) << s;
        EXPECT_TRUE(IsSolved(Shuffled(1, 3, s))) << s;
        EXPECT_EQ(Shuffled(12, 8, s)[0], 0) << s;
        EXPECT_EQ(Shuffled(7, 5, s)[0], 0) << s;
        EXPECT_TRUE(ShuffleSteps(1, 1, s).empty()) << s;
    }
}

TEST(ShuffleSteps, CellsWithoutPartnerAreLeftOut)
{
    // The last cell can reach only itself or the top-left.
    struct Case { int cols, rows; size_t steps; } cases[] = {{2, 2, 2}, {1, 2, 0}, {2, 1, 0}};
    for (const Case& c : cases)
        for (int s = 0; s < 60; ++s)
        {
            const std::vector<ShuffleStep> steps = ShuffleSteps(c.cols, c.rows, s);
            ASSERT_EQ(steps.size(), c.steps) << c.cols << "x" << c.rows << " offset " << s;
            for (const ShuffleStep& step : steps)
            {
                EXPECT_NE(step.nSource, c.cols * c.rows - 1);
                EXPECT_NE(step.nTarget, 0);
            }
            EXPECT_EQ(Shuffled(c.cols, c.rows, s)[0], 0);
        }
}

// 384 cells read past the end of the table; the sanitizers watch the reads.
TEST(ShuffleSteps, SmallestPiecesShuffleEveryCell)
{
    const int cols = 24, rows = 16, cells = cols * rows;
    std::set<int> moved;
    int nMaxRead = -1;
    for (int s = 0; s < 60; ++s)
    {
        const std::vector<ShuffleStep> steps = ShuffleSteps(cols, rows, s, &nMaxRead);
        ASSERT_EQ(static_cast<int>(steps.size()), cells - 1) << s;
        for (const ShuffleStep& step : steps)
        {
            ASSERT_GT(step.nTarget, 0) << s;
            ASSERT_LT(step.nTarget, cells) << s;
        }
        const std::vector<int> map = Shuffled(cols, rows, s);
        EXPECT_EQ(map[0], 0) << s;
        for (int k = 1; k < cells; ++k)
            if (map[k] != k)
                moved.insert(k);
    }
    // The reads did go round the table.
    EXPECT_GE(nMaxRead, SHUFFLE_TABLE_SIZE);
    EXPECT_EQ(static_cast<int>(moved.size()), cells - 1);
}

// Up to 100 cells a step is followed by its own pause; a larger board spreads
// its steps evenly over a fixed time, however many there are.
TEST(ShufflePace, SmallBoardsPauseAfterEachStepLargeOnesStayWithinTheLongest)
{
    EXPECT_EQ(ShuffleStepEndMs(0, 95, 96, 20), 20);
    EXPECT_EQ(ShuffleStepEndMs(94, 95, 96, 20), 95 * 20);
    EXPECT_EQ(ShuffleStepEndMs(98, 99, 100, 20), 99 * 20);
    EXPECT_EQ(ShuffleStepEndMs(5, 99, 100, 0), 0);
    for (int nCells : {101, 150, 384, 2400, 24000})
    {
        const int nSteps = nCells - 1;
        long long nLast = 0;
        for (int k = 0; k < nSteps; ++k)
        {
            const long long end = ShuffleStepEndMs(k, nSteps, nCells, 20);
            ASSERT_GE(end, nLast) << nCells << " cells, step " << k;
            nLast = end;
        }
        EXPECT_LE(nLast, SHUFFLE_LONGEST_MS) << nCells;
        EXPECT_GE(nLast, SHUFFLE_LONGEST_MS - 1) << nCells;
        EXPECT_EQ(ShuffleStepEndMs(nSteps - 1, nSteps, nCells, 0), 0);
    }
    // A short pause asked for is kept when the whole fits.
    EXPECT_EQ(ShuffleStepEndMs(199, 200, 201, 1), 200);
}
