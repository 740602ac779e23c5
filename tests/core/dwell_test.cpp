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
        // It ends only more than the tolerance outside: the tolerance in
        // effect, at most a quarter of the cell's side.
        {160, {189, 40}, true, 30, true},
        {160, {190, 40}, true, 30, false},
        {80, {99, 40}, true, 30, true},
        {80, {100, 40}, true, 30, false},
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
    wander.Begin(wxPoint(10, 10), CELL);
    for (int d = 1; d < 100; ++d)
        wander.Add(wxPoint(10 + d, 10), CELL);
    wander.Add(wxPoint(10, 10), CELL);
    wander.Finish();
    EXPECT_EQ(wander.Count(), 1);
    EXPECT_EQ(wander.Percentile95(), 94);
    // A rest given up does not count; later rests push the oldest out.
    wander.Begin(wxPoint(0, 0), CELL);
    wander.Add(wxPoint(300, 400), CELL);
    wander.Drop();
    for (int k = 0; k < RestWander::RESTS; ++k)
    {
        wander.Begin(wxPoint(0, 0), CELL);
        wander.Add(wxPoint(3, 4), CELL);
        wander.Finish();
    }
    EXPECT_EQ(wander.Count(), RestWander::RESTS);
    EXPECT_EQ(wander.Percentile95(), 5);
    // Motion without a rest adds nothing.
    wander.Add(wxPoint(1000, 0), CELL);
    EXPECT_EQ(wander.Percentile95(), 5);
}

TEST(DwellTolerance, InEffectAtMostAQuarterOfTheShorterSide)
{
    struct Case { int tol; wxSize area; int inEffect; } cases[] = {
        {30, {160, 160}, 30}, {30, {80, 80}, 20}, {40, {72, 72}, 18}, {40, {144, 144}, 36},
        {30, {80, 40}, 10},   {0, {80, 80}, 0},   {30, {0, 0}, 0},     {10, {80, 80}, 10},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToleranceFor(c.tol, c.area), c.inEffect) << c.tol << " on " << c.area.x;
        const DwellRule rule{c.tol, 500};
        EXPECT_EQ(rule.On(c.area).nTolerancePx, c.inEffect);
        EXPECT_EQ(rule.On(c.area).nMemoryMs, 500);
    }
}

// The current cell (160, 160) of 80-px cells: which pointer positions keep it.
TEST(DwellTolerance, SameCellFromTheCurrentCellOnlyOnceARuleIsSet)
{
    const wxRect current(160, 160, 80, 80);
    struct Case { const char* what; DwellRule rule; wxPoint pt; bool stays; } cases[] = {
        {"plain: on it", {0, 0}, {200, 200}, true},
        {"plain: in the border band of a far cell", {0, 0}, {644, 403}, true},
        {"plain: deep in a neighbour", {0, 0}, {280, 200}, false},
        {"tolerance: the band of a far cell is that cell", {30, 0}, {644, 403}, false},
        {"tolerance: the band of a neighbour, within 20 of the current", {30, 0}, {244, 200}, true},
        {"tolerance: in effect 20 on 80 px, not 30", {30, 0}, {259, 200}, true},
        {"tolerance: 21 out is the neighbour's", {30, 0}, {260, 200}, false},
        {"memory alone: the band of a far cell is that cell", {0, 500}, {644, 403}, false},
        {"memory alone: one pixel into the neighbour", {0, 500}, {240, 200}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StaysOnCell(c.pt, current,
                              wxRect(c.pt.x - c.pt.x % 80, c.pt.y - c.pt.y % 80, 80, 80), c.rule),
                  c.stays)
            << c.what;
}

// A running dwell, slipped or not, meets a pointer on another target.
TEST(DwellMemory, AnotherTargetTakesThePointerAndDropsThePausedDwell)
{
    struct Case
    {
        const char* what;
        DwellRule rule;
        bool slipFirst;
        DwellChange change;
        bool running;
    } cases[] = {
        {"plain rules: lost as ever, nothing else", {0, 0}, false, DWELL_LOST, true},
        {"held dwell, onto another target", {30, 500}, false, DWELL_TAKEN, false},
        {"paused dwell, onto another target", {30, 500}, true, DWELL_TAKEN, false},
        {"tolerance alone", {30, 0}, false, DWELL_TAKEN, false},
    };
    for (const Case& c : cases)
    {
        DwellTarget target;
        target.Aim(CELL);
        target.Start(0, 600);
        if (c.slipFirst)
        {
            ASSERT_EQ(target.Follow(false, 100, c.rule), DWELL_SLIP) << c.what;
        }
        EXPECT_EQ(target.Follow(false, 200, c.rule, true), c.change) << c.what;
        EXPECT_TRUE(IsLost(c.change));
        EXPECT_EQ(target.IsRunning(), c.running) << c.what;
        // A dropped dwell never fires: it does not come back with the pointer.
        if (!c.running)
        {
            EXPECT_NE(target.Follow(true, 300, c.rule), DWELL_BACK) << c.what;
        }
    }
}

TEST(RestWander, OnlyPositionsOnTheRestsOwnTargetCount)
{
    const wxRect other(320, 160, 160, 160);
    RestWander wander;
    wander.Begin(wxPoint(200, 200), CELL);
    wander.Add(wxPoint(203, 204), CELL);
    // A slip (no target held) and the move to the next target count for nothing.
    wander.Add(wxPoint(500, 200), wxRect());
    wander.Add(wxPoint(400, 200), other);
    wander.Finish();
    EXPECT_EQ(wander.Percentile95(), 5);
    // Nor does a rest on another target, begun afresh, measure from the last one.
    wander.Begin(wxPoint(400, 200), other);
    wander.Add(wxPoint(400, 206), other);
    wander.Finish();
    EXPECT_EQ(wander.Percentile95(), 6);
}

TEST(RestWander, OfferCappedByTheSmallestTarget)
{
    struct Case { int wander; wxSize piece; int button; int offer; } cases[] = {
        {35, {80, 80}, 72, 18},  {35, {160, 160}, 72, 18}, {35, {160, 160}, 144, 35},
        {12, {80, 80}, 72, 12},  {35, {0, 0}, 0, 35},      {35, {80, 40}, 108, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestWander::Offer(c.wander, c.piece, c.button), c.offer)
            << c.wander << " on " << c.piece.x << "x" << c.piece.y << " / " << c.button;
}

// A wander beyond a quarter of the bar's buttons is offered the next larger
// buttons with the tolerance they allow; a wander the buttons hold, or the
// largest buttons already, keep the size.
TEST(RestWander, OfferWithButtonsTakesTheNextSizeForAWanderBeyondTheButtonsQuarter)
{
    struct Case { const char* what; int wander; wxSize piece; int percent; int offer; int offerPercent; } cases[] = {
        {"below the 72-px cap", 12, {80, 80}, 100, 12, 100},
        {"at the 72-px cap", 18, {160, 160}, 100, 18, 100},
        {"above it, 160-px pieces", 19, {160, 160}, 100, 19, 150},
        {"above it, 108-px cap", 33, {160, 160}, 100, 27, 150},
        {"above it, 80-px pieces", 33, {80, 80}, 100, 20, 150},
        {"at the 108-px cap", 27, {160, 160}, 150, 27, 150},
        {"above the 108-px cap", 33, {160, 160}, 150, 33, 200},
        {"largest already", 40, {160, 160}, 200, 36, 200},
        {"larger than needed stays", 5, {80, 80}, 200, 5, 200},
        {"tiny pieces", 30, {40, 40}, 100, 10, 150},
        {"a size not offered reads as 100", 25, {160, 160}, 120, 25, 150},
        {"no wander", 0, {80, 80}, 100, 0, 100},
    };
    for (const Case& c : cases)
    {
        const WanderOffer offer = RestWander::OfferWithButtons(c.wander, c.piece, c.percent);
        EXPECT_EQ(offer.nTolerancePx, c.offer) << c.what;
        EXPECT_EQ(offer.nButtonPercent, c.offerPercent) << c.what;
    }
}

TEST(RestWatch, TellsARestOfTheGivenTimeAnywhere)
{
    struct Step { long long t; wxPoint pt; bool rested; };
    struct Case { const char* what; std::vector<Step> steps; } cases[] = {
        {"moving on all the time", {{100, {50, 0}, false}, {600, {100, 0}, false}, {1150, {150, 0}, false}}},
        {"a rest seen when it ends", {{100, {50, 0}, false}, {800, {52, 1}, true}, {900, {300, 0}, true}}},
        {"a still pointer seen at its next motion", {{1000, {200, 0}, true}}},
        {"wobble within the tolerance is a rest", {{300, {8, 0}, false}, {500, {-8, 3}, false}, {700, {0, 9}, true}}},
    };
    for (const Case& c : cases)
    {
        RestWatch watch;
        watch.Reset(wxPoint(0, 0), 0);
        for (const Step& s : c.steps)
            EXPECT_EQ(watch.Rested(s.pt, s.t, 10, 600), s.rested) << c.what << " at " << s.t;
    }
}

TEST(DwellMemory, TheScreensOutermostPixelsAreAway)
{
    const wxRect screen(0, 0, 1600, 1200), second(1600, 0, 1280, 1024);
    struct Case { wxPoint pt; wxRect screen; bool edge; } cases[] = {
        {{0, 500}, screen, true},      {{1, 500}, screen, false},    {{1599, 3}, screen, true},
        {{800, 0}, screen, true},      {{800, 1199}, screen, true},  {{800, 1198}, screen, false},
        {{1600, 500}, second, true},   {{1601, 500}, second, false}, {{1600, 500}, screen, false},
        {{5, 5}, wxRect(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnScreenEdge(c.pt, c.screen), c.edge) << c.pt.x << "," << c.pt.y;
}
