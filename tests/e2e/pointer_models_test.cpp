// pointer_models_test.cpp: the pointer models' statistics, seeded, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pointer_models.h"

namespace
{
// Checks simulated pointer paths against the amounts, frequencies and times each model is meant to
// show. A test describes a rest with RestAt, turns it into 60 Hz samples through Samples, and
// measures these with Mean, PeakHz or its own sums. No clock or window is involved: time is passed
// in as a number, so a fixed seed gives the same samples on each run. The bounds are statistical,
// wider than the nominal values by the noise and by the resolution of a finite rest. The reading
// test works on a list of fixations instead of a single rest.
const ScreenEdges SCREEN{0, -100, 1599, 1099};
const uint64_t SEED = 7;

Rest RestAt(double x, double y, int index, double holdS, double startS = 0)
{
    Rest r;
    r.x = x;
    r.y = y;
    r.index = index;
    r.holdS = holdS;
    r.startS = startS;
    return r;
}

// The samples of a rest, 60 a second, as the player's pointer sends them.
std::vector<PointF> Samples(PointerModel model, const Rest& rest, uint64_t seed = SEED)
{
    // The length comes from RestLength, not from holdS, because a model may stretch the rest:
    // TrackingLoss adds its blinks. A plain hold of 2.25 s gives 135 samples.
    std::vector<PointF> out;
    const double length = RestLength(model, seed, rest);
    for (int k = 0; k < length * MODEL_HZ; ++k)
        out.push_back(ModelAt(model, seed, rest, static_cast<double>(k) / MODEL_HZ, SCREEN));
    return out;
}

PointF Mean(const std::vector<PointF>& v)
{
    PointF m;
    for (const PointF& p : v)
    {
        // Dividing inside the loop leaves an empty vector at the starting value of m, with no
        // division by zero. The sums need PointF to start at zero.
        m.x += p.x / v.size();
        m.y += p.y / v.size();
    }
    return m;
}

// The frequency in Hz (in steps of step) where the samples' displacement from
// the rest's point has the most power.
double PeakHz(const std::vector<PointF>& v, const Rest& rest, double lo, double hi, double step)
{
    double best = 0, bestHz = 0;
    // The 1e-9 keeps hi itself in the scan when repeated adding of step has rounded slightly above
    // it.
    for (double hz = lo; hz <= hi + 1e-9; hz += step)
    {
        // Both a cosine and a sine sum are kept per axis, so the power found does not depend on
        // the phase at which the oscillation starts.
        double cx = 0, sx = 0, cy = 0, sy = 0;
        for (size_t k = 0; k < v.size(); ++k)
        {
            const double a = 2 * M_PI * hz * k / MODEL_HZ;
            cx += (v[k].x - rest.x) * std::cos(a);
            sx += (v[k].x - rest.x) * std::sin(a);
            cy += (v[k].y - rest.y) * std::cos(a);
            sy += (v[k].y - rest.y) * std::sin(a);
        }
        const double power = cx * cx + sx * sx + cy * cy + sy * sy;
        if (power > best)
        {
            best = power;
            bestHz = hz;
        }
    }
    return bestHz;
}
}

TEST(PointerModels, PureAndSeeded)
{
    for (PointerModel model : ALL_MODELS)
    {
        // A start of 12.5 s puts the rest well into the session, so a model that depends on
        // session time is tested away from zero.
        const Rest rest = RestAt(300, 200, 5, 0.85, 12.5);
        for (double t : {0.0, 0.2, 0.51, 0.84})
        {
            const PointF a = ModelAt(model, SEED, rest, t, SCREEN);
            const PointF b = ModelAt(model, SEED, rest, t, SCREEN);
            EXPECT_EQ(a.x, b.x) << ModelName(model);
            EXPECT_EQ(a.y, b.y) << ModelName(model);
        }
        // Steady gives the bare point whatever the seed, so the comparison of two seeds below
        // would fail for it.
        if (model == PointerModel::Steady)
            continue;
        // Another seed is another player.
        int differ = 0;
        for (int k = 0; k < 30; ++k)
        {
            const PointF a = ModelAt(model, SEED, rest, k / 60.0, SCREEN);
            const PointF b = ModelAt(model, SEED + 1, rest, k / 60.0, SCREEN);
            differ += a.x != b.x || a.y != b.y;
        }
        // Up to nine of the 30 samples may agree by chance, for instance where both seeds put the
        // pointer on the same edge.
        EXPECT_GT(differ, 20) << ModelName(model);
        PointerModel back;
        ASSERT_TRUE(ModelFromName(ModelName(model), back));
        EXPECT_EQ(back, model);
    }
}

TEST(PointerModels, SteadyStaysOnThePoint)
{
    for (const PointF& p : Samples(PointerModel::Steady, RestAt(123, 45, 0, 2.25)))
    {
        EXPECT_EQ(p.x, 123);
        EXPECT_EQ(p.y, 45);
    }
}

TEST(PointerModels, GaussianOffsetOf20PerTargetAndWobbleOf10)
{
    double sumSq = 0;
    long n = 0;
    for (int i = 0; i < 200; ++i)
    {
        const Rest rest = RestAt(40 + 80 * (i % 12), 40 + 80 * (i / 12), i, 2.25);
        const std::vector<PointF> v = Samples(PointerModel::Gaussian, rest);
        const PointF m = Mean(v);
        // 135 samples: the mean is within about 1 px of the offset.
        EXPECT_NEAR(std::hypot(m.x - rest.x, m.y - rest.y), 20, 3.5) << i;
        for (const PointF& p : v)
        {
            sumSq += (p.x - m.x) * (p.x - m.x) + (p.y - m.y) * (p.y - m.y);
            // Each sample adds two squared deviations, one per axis, so the root below is the
            // wobble per axis and not the radial distance.
            n += 2;
        }
        // The same place again: the same offset, other wobble.
        const Rest again = RestAt(rest.x, rest.y, i + 1000, 2.25);
        const PointF m2 = Mean(Samples(PointerModel::Gaussian, again));
        EXPECT_NEAR(m2.x, m.x, 6);
        EXPECT_NEAR(m2.y, m.y, 6);
    }
    EXPECT_NEAR(std::sqrt(sumSq / n), 10, 0.3);
}

TEST(PointerModels, TremorOf5To8HzAnd10To20Px)
{
    double loAmp = 1e9, hiAmp = 0, loHz = 1e9, hiHz = 0;
    for (int i = 0; i < 60; ++i)
    {
        const Rest rest = RestAt(500, 400, i, 2.0);
        const std::vector<PointF> v = Samples(PointerModel::Tremor, rest);
        // Two seconds of samples resolve about 1 / 2 = 0.5 Hz, hence the step, and the bounds
        // below lie one step outside 5 to 8 Hz.
        const double hz = PeakHz(v, rest, 1, 20, 0.5);
        EXPECT_GE(hz, 4.5) << i;
        EXPECT_LE(hz, 8.5) << i;
        loHz = std::min(loHz, hz);
        hiHz = std::max(hiHz, hz);
        // A sinusoid's RMS is its amplitude over the root of 2, the noise adds its 3 px.
        double sq = 0;
        for (const PointF& p : v)
            sq += (p.x - rest.x) * (p.x - rest.x) + (p.y - rest.y) * (p.y - rest.y);
        // An amplitude of 15 gives a mean square of 15 * 15 / 2 + 2 * 9 = 130.5; taking off 18 and
        // doubling gives 225, whose root is 15. The max keeps the root's argument from going
        // negative.
        const double amp = std::sqrt(std::max(0.0, sq / v.size() - 2 * 9.0) * 2);
        EXPECT_GE(amp, 9) << i;
        EXPECT_LE(amp, 21.5) << i;
        loAmp = std::min(loAmp, amp);
        hiAmp = std::max(hiAmp, amp);
    }
    // The range is used, not one value.
    EXPECT_LT(loHz, 6);
    EXPECT_GT(hiHz, 7);
    EXPECT_LT(loAmp, 13);
    EXPECT_GT(hiAmp, 17);
}

TEST(PointerModels, DriftGrowsTo25PxOver30sThenStartsAgain)
{
    struct Case
    {
        // px is the drift at 25 / 30 px a second since the last multiple of 30 s: 45 s is 15 s
        // into its cycle, so 12.5 px, and 30.2 s is 0.2 s in, so 0.17 px. No rest crosses a
        // restart: the one at 89 s ends at 89.5 s.
        double sessionS, px;
    } cases[] = {{0, 0}, {6, 5}, {15, 12.5}, {27, 22.5}, {30.2, 0.17}, {45, 12.5}, {89, 24.2}};
    for (const Case& c : cases)
    {
        // A short rest: the drift barely moves within it.
        const Rest rest = RestAt(300, 300, static_cast<int>(c.sessionS * 10), 0.5, c.sessionS);
        const PointF m = Mean(Samples(PointerModel::Drift, rest));
        // Within the half second the drift grows by about 0.42 px, which the added 0.4 allows for.
        EXPECT_NEAR(std::hypot(m.x - 300, m.y - 300), c.px + 0.4, 1.5) << c.sessionS;
    }
}

TEST(PointerModels, TrackingLossJumpsToAnEdge2Or3TimesARest)
{
    int counts[4] = {0, 0, 0, 0};
    int edges[4] = {0, 0, 0, 0};
    for (int i = 0; i < 300; ++i)
    {
        for (double hold : {0.85, 2.25})
        {
            const Rest rest = RestAt(400, 300, i, hold);
            const std::vector<Blink> blinks = Blinks(SEED, i, hold);
            // This has to stop the test before the count is used as an index into counts, which
            // has four places.
            ASSERT_TRUE(blinks.size() == 2 || blinks.size() == 3);
            ++counts[blinks.size()];
            // Starting end at 0.1 makes one check serve twice: the first blink must leave 100 ms
            // of tracking, and each later one must not begin before the previous has ended.
            double lost = 0, end = 0.1;
            for (const Blink& b : blinks)
            {
                EXPECT_GE(b.lengthS, 0.1);
                EXPECT_LE(b.lengthS, 0.3);
                EXPECT_GE(b.startS, end) << "blinks overlap or start within 100 ms";
                end = b.startS + b.lengthS;
                lost += b.lengthS;
                ++edges[b.edge];
            }
            // The player waits through the blinks: the tracked time is the hold.
            EXPECT_NEAR(RestLength(PointerModel::TrackingLoss, SEED, rest), hold + lost, 1e-9);
            EXPECT_LE(end, hold + lost + 1e-9);
            const std::vector<PointF> v = Samples(PointerModel::TrackingLoss, rest);
            for (size_t k = 0; k < v.size(); ++k)
            {
                // The same division as in Samples, so sample k is judged at exactly the time it
                // was taken, also at the borders of a blink.
                const double t = static_cast<double>(k) / MODEL_HZ;
                bool bLost = false;
                for (const Blink& b : blinks)
                    bLost = bLost || (t >= b.startS && t < b.startS + b.lengthS);
                const PointF& p = v[k];
                // The point (400, 300) is 400 px from the nearest edge, so a sample cannot pass as
                // both lost and tracked.
                if (bLost)
                    EXPECT_TRUE(p.x == SCREEN.left || p.x == SCREEN.right || p.y == SCREEN.top ||
                                p.y == SCREEN.bottom);
                else
                    EXPECT_LT(std::hypot(p.x - 400, p.y - 300), 30);
            }
        }
    }
    // There are 600 rests, so 2 and 3 blinks must each take more than a third of them. They hold
    // at least 1200 blinks, 300 an edge if spread evenly.
    EXPECT_GT(counts[2], 200);
    EXPECT_GT(counts[3], 200);
    for (int e = 0; e < 4; ++e)
        EXPECT_GT(edges[e], 200) << e;
}

TEST(PointerModels, HeadSwayOfHalfTo1HzAnd15Px)
{
    for (uint64_t seed = 1; seed <= 10; ++seed)
    {
        // Twenty seconds hold at least ten cycles at 0.5 Hz and resolve 1 / 20 = 0.05 Hz, the step
        // of the scan below.
        const Rest rest = RestAt(500, 400, 0, 20);
        const std::vector<PointF> v = Samples(PointerModel::HeadSway, rest, seed);
        const double hz = PeakHz(v, rest, 0.1, 3, 0.05);
        EXPECT_GE(hz, 0.45) << seed;
        EXPECT_LE(hz, 1.05) << seed;
        double far = 0;
        for (const PointF& p : v)
            far = std::max(far, std::hypot(p.x - rest.x, p.y - rest.y));
        // The farthest sample must pass the 15 px of the sway itself, with as much again left for
        // noise on top.
        EXPECT_GT(far, 15) << seed;
        EXPECT_LT(far, 15 + 15) << seed;
    }
}

TEST(PointerModels, ReadingRestsOnPiecesAlongRowsAndGlancesAtTheEye)
{
    // Both boards measure 960x640 px, cut into small and large pieces.
    for (const ReadingBoard board : {ReadingBoard{12, 8, 80}, ReadingBoard{6, 4, 160}})
    {
        const std::vector<Fixation> f = ReadingFixations(SEED, board, 60);
        // Also guards the fixed indices 3 and 4 used after the loop.
        ASSERT_GT(f.size(), 20u);
        int glances = 0;
        for (size_t i = 0; i < f.size(); ++i)
        {
            if (f[i].bGlance)
            {
                ++glances;
                EXPECT_EQ(f[i].cell, 0);
                EXPECT_GE(f[i].lengthS, 0.1);
                EXPECT_LE(f[i].lengthS, 0.4);
            }
            else
            {
                EXPECT_NE(f[i].cell, 0) << "a rest on the eye";
                EXPECT_GE(f[i].lengthS, 1);
                EXPECT_LE(f[i].lengthS, 3);
                // The point lies in the middle half of its piece.
                const int col = f[i].cell % board.cols, row = f[i].cell / board.cols;
                EXPECT_NEAR(f[i].at.x, (col + 0.5) * board.piece, board.piece / 4.0);
                EXPECT_NEAR(f[i].at.y, (row + 0.5) * board.piece, board.piece / 4.0);
            }
            if (i == 0)
                continue;
            // Fixations follow each other without gaps other than the saccade, so the start times
            // carry the whole schedule.
            EXPECT_NEAR(f[i].startS, f[i - 1].startS + f[i - 1].lengthS + READING_SACCADE_S, 1e-9);
            // Left to right along a row, a glance at each new row.
            const Fixation* prev = f[i - 1].bGlance && i >= 2 ? &f[i - 2] : &f[i - 1];
            if (!f[i].bGlance && !f[i - 1].bGlance)
            {
                // Two piece rests in a row must share a board row and move one or two cells right,
                // from 27 to 28 or 29. A change of row therefore needs a glance between.
                EXPECT_EQ(f[i].cell / board.cols, prev->cell / board.cols);
                EXPECT_GT(f[i].cell, prev->cell);
                EXPECT_LE(f[i].cell, prev->cell + 2);
            }
            if (f[i].bGlance)
            {
                EXPECT_FALSE(f[i - 1].bGlance);
            }
        }
        EXPECT_GE(glances, 2) << board.cols;
        // The pointer rests where the fixation is and jumps between them.
        const Fixation& a = f[3];
        const PointF mid = ReadingAt(SEED, board, a.startS + a.lengthS / 2);
        EXPECT_LT(std::hypot(mid.x - a.at.x, mid.y - a.at.y), 45);
        // Halfway through the saccade the pointer should be halfway between the two fixations, and
        // the 2 px leave little room for wobble during the jump.
        const PointF jump = ReadingAt(SEED, board, a.startS + a.lengthS + READING_SACCADE_S / 2);
        const PointF half{(a.at.x + f[4].at.x) / 2, (a.at.y + f[4].at.y) / 2};
        EXPECT_LT(std::hypot(jump.x - half.x, jump.y - half.y), 2);
    }
}
