// dwell_test.cpp: dwell targets against a shaky pointer: tolerance, memory, the eye's edge and the wander of a rest.
#include <gtest/gtest.h>

#include "core/dwell.h"
#include "core/eye.h"

namespace
{
const wxRect CELL(160, 160, 160, 160);
}

TEST(DwellTolerance, HoldsWithinTheToleranceOfTheArea)
{
    struct Case { bool own; wxPoint pt; int tol; bool held; } cases[] = {
        // No tolerance: the area's own test alone, even on the area's pixels.
        {true, {0, 0}, 0, true},
        {false, {200, 200}, 0, false},
        {false, {150, 200}, 0, false},
        // Distance to the nearest pixel: the last column is x + width - 1.
        {false, {150, 200}, 10, true},
        {false, {149, 200}, 10, false},
        {false, {329, 200}, 10, true},
        {false, {330, 200}, 10, false},
        // Off a corner, by the straight distance: (3, 4) is 5 away.
        {false, {157, 156}, 5, true},
        {false, {156, 156}, 5, false},
        {false, {100, 100}, 40, false},
        {false, {130, 130}, 40, false},
        {false, {132, 132}, 40, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoldsArea(c.own, c.pt, CELL, c.tol), c.held)
            << c.pt.x << "," << c.pt.y << " tol " << c.tol;
    EXPECT_FALSE(HoldsArea(false, wxPoint(0, 0), wxRect(), 40));
}

// A run of pointer events against one engaged target with a running dwell:
// each step gives the time, whether the pointer holds the target, the change
// expected and the dwell time run after it.
TEST(DwellMemory, SlipsAreForgivenWithinTheMemoryAndTimeAwayDoesNotCount)
{
    struct Step { long long t; bool held; DwellChange change; long long elapsed; };
    struct Case
    {
        const char* what;
        DwellRule rule;
        std::vector<Step> steps;
    } cases[] = {
        {"no memory: the first slip loses it",
         {0, 0},
         {{100, true, DWELL_HELD, 100}, {150, false, DWELL_LOST, 150}, {160, true, DWELL_HELD, 160}}},
        {"back within the memory: the dwell goes on where it stood",
         {30, 500},
         {{100, true, DWELL_HELD, 100},
          {150, false, DWELL_SLIP, 150},
          {400, false, DWELL_AWAY, 150},
          {600, true, DWELL_BACK, 150},
          {700, true, DWELL_HELD, 250}}},
        {"away as long as the memory: lost with its dwell",
         {30, 500},
         {{100, false, DWELL_SLIP, 100},
          {599, false, DWELL_AWAY, 100},
          {600, false, DWELL_LAPSED, 0},
          {700, false, DWELL_LOST, 0},
          {800, true, DWELL_HELD, 0}}},
        {"two slips: both times away left out",
         {0, 1000},
         {{100, false, DWELL_SLIP, 100},
          {300, true, DWELL_BACK, 100},
          {400, false, DWELL_SLIP, 200},
          {1300, true, DWELL_BACK, 200},
          {1350, true, DWELL_HELD, 250}}},
    };
    for (const Case& c : cases)
    {
        DwellTarget target;
        target.Aim(CELL);
        target.Start(0, 2000);
        for (const Step& s : c.steps)
        {
            EXPECT_EQ(target.Follow(s.held, s.t, c.rule), s.change) << c.what << " at " << s.t;
            EXPECT_EQ(target.ElapsedMs(s.t), s.elapsed) << c.what << " at " << s.t;
        }
    }
}

TEST(DwellMemory, KeepsOnlyWhatIsEngaged)
{
    const DwellRule rule{30, 500};
    struct Case { const char* what; bool engage; bool start; bool release; DwellChange change; } cases[] = {
        {"aimed only (a frame, no dwell yet)", false, false, false, DWELL_LOST},
        {"engaged (a bar up)", true, false, false, DWELL_SLIP},
        {"a dwell running", false, true, false, DWELL_SLIP},
        {"released after its press", false, true, true, DWELL_LOST},
    };
    for (const Case& c : cases)
    {
        DwellTarget target;
        target.Aim(CELL);
        if (c.engage)
            target.Engage();
        if (c.start)
            target.Start(0, 300);
        if (c.release)
            target.Release();
        EXPECT_EQ(target.Follow(false, 10, rule), c.change) << c.what;
    }
    DwellTarget none;
    EXPECT_EQ(none.Follow(false, 10, rule), DWELL_LOST);
}

TEST(DwellMemory, RemainingAndMemoryEnd)
{
    const DwellRule rule{10, 400};
    DwellTarget target;
    target.Aim(CELL);
    target.Start(1000, 300);
    EXPECT_EQ(target.RemainingMs(1100), 200);
    EXPECT_EQ(target.MemoryEndMs(rule), -1);
    ASSERT_EQ(target.Follow(false, wxPoint(100, 100), 1100, rule), DWELL_SLIP);
    EXPECT_EQ(target.MemoryEndMs(rule), 1500);
    EXPECT_EQ(target.RemainingMs(1400), 200);
    ASSERT_EQ(target.Follow(false, wxPoint(152, 200), 1400, rule), DWELL_BACK);
    EXPECT_EQ(target.RemainingMs(1500), 100);
    EXPECT_EQ(target.RemainingMs(5000), 1);
}

TEST(EyeEdge, VisitBeginsDeepInsideAndEndsFarOutside)
{
    struct Case { int side; wxPoint pt; bool visiting; int tol; bool on; } cases[] = {
        // No tolerance: the cell under the pointer, as ever.
        {80, {79, 10}, false, 0, true},
        {80, {80, 10}, true, 0, false},
        // A visit begins only more than the tolerance inside.
        {160, {30, 30}, false, 30, false},
        {160, {31, 31}, false, 30, true},
        {160, {128, 128}, false, 30, true},
        {160, {129, 40}, false, 30, false},
        // It ends only more than the tolerance outside.
        {80, {109, 40}, true, 30, true},
        {80, {110, 40}, true, 30, false},
        {80, {-5, 40}, true, 30, true},
        // On a cell not four tolerances wide, its middle half still begins a
        // visit: the design's 80-pixel piece at the largest tolerance, and the
        // smallest piece.
        {80, {20, 40}, false, 40, false},
        {80, {21, 21}, false, 40, true},
        {80, {58, 58}, false, 40, true},
        {80, {59, 40}, false, 40, false},
        {40, {10, 20}, false, 40, false},
        {40, {11, 28}, false, 40, true},
        {40, {20, 29}, false, 40, false},
    };
    for (const Case& c : cases)
    {
        const wxRect eye(0, 0, c.side, c.side);
        const wxRect under = c.pt.x >= c.side ? wxRect(c.side, 0, c.side, c.side) : eye;
        EXPECT_EQ(OnEyeCell(c.pt, under, eye, c.visiting, c.tol), c.on)
            << c.side << ": " << c.pt.x << "," << c.pt.y << (c.visiting ? " visiting" : "")
            << " tol " << c.tol;
    }
    // Before a picture every point counts as the eye cell.
    EXPECT_TRUE(OnEyeCell(wxPoint(500, 500), wxRect(), wxRect(), false, 30));
}

TEST(RestWander, NinetyFifthPercentileOfTheLastRests)
{
    RestWander wander;
    EXPECT_EQ(wander.Percentile95(), 0);
    // 100 positions 0..99 px from the start: 95 in 100 lie within 94.
    wander.Begin(wxPoint(10, 10));
    for (int d = 1; d < 100; ++d)
        wander.Add(wxPoint(10 + d, 10));
    wander.Add(wxPoint(10, 10));
    wander.Finish();
    EXPECT_EQ(wander.Count(), 1);
    EXPECT_EQ(wander.Percentile95(), 94);
    // A rest given up does not count; later rests push the oldest out.
    wander.Begin(wxPoint(0, 0));
    wander.Add(wxPoint(300, 400));
    wander.Drop();
    for (int k = 0; k < RestWander::RESTS; ++k)
    {
        wander.Begin(wxPoint(0, 0));
        wander.Add(wxPoint(3, 4));
        wander.Finish();
    }
    EXPECT_EQ(wander.Count(), RestWander::RESTS);
    EXPECT_EQ(wander.Percentile95(), 5);
    // Motion without a rest adds nothing.
    wander.Add(wxPoint(1000, 0));
    EXPECT_EQ(wander.Percentile95(), 5);
}
