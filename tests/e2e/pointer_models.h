// pointer_models.h: seeded models of real pointers, each a pure function of a seed, a rest and the time.
//
// A player means to rest on a point; the model says where the pointer really is,
// sampled 60 times a second. Nothing here keeps state or reads a clock: the same
// seed, rest and time give the same point on every machine, so that a run can be
// played again and a model's statistics checked without a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const int MODEL_HZ = 60;

struct PointF
{
    double x = 0, y = 0;
};

enum class PointerModel
{
    Steady,       // exactly on the point
    Gaussian,     // an eye tracker: 20 px offset per target, 10 px wobble per axis
    Tremor,       // a hand: 5-8 Hz sinusoid of 10-20 px and 3 px noise
    Drift,        // a calibration that drifts: 0 to 25 px over 30 s, then recalibrated
    TrackingLoss, // an eye tracker losing the eyes: 2-3 jumps a rest to a screen edge
    HeadSway      // a head pointer: 0.5-1 Hz sway of 15 px
};

const PointerModel ALL_MODELS[] = {PointerModel::Steady, PointerModel::Gaussian,
                                   PointerModel::Tremor, PointerModel::Drift,
                                   PointerModel::TrackingLoss, PointerModel::HeadSway};

const char* ModelName(PointerModel model);
// False for a name no model has.
bool ModelFromName(const std::string& name, PointerModel& model);

// One rest of a session: the point meant, its number in the session, when
// (seconds of the session) it begins and how long the player holds it (seconds
// of tracked time: the player waits that long for what the rest should do).
struct Rest
{
    double x = 0, y = 0;
    int index = 0;
    double startS = 0;
    double holdS = 0;
};

// The screen's edges in the coordinates of the points (inclusive).
struct ScreenEdges
{
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A loss of tracking within a rest: when it begins (seconds into the rest), how
// long it lasts and the edge it jumps to (0 left, 1 top, 2 right, 3 bottom).
struct Blink
{
    double startS = 0, lengthS = 0;
    int edge = 0;
};

// The blinks of a tracking-loss rest whose tracked time is trackedS: 2 or 3,
// 100-300 ms each, none in the first 100 ms of the rest.
std::vector<Blink> Blinks(uint64_t seed, int restIndex, double trackedS);

// How long the model stays on a rest: its hold, and the blinks of tracking loss,
// which the player does not see and so waits through.
double RestLength(PointerModel model, uint64_t seed, const Rest& rest);

// Where the pointer is t seconds into the rest.
PointF ModelAt(PointerModel model, uint64_t seed, const Rest& rest, double t,
               const ScreenEdges& screen);

// A player who only looks at a board of cols x rows cells of side piece: rests
// of 1-3 s on pieces, left to right along a row and then the next row, jumps
// (saccades of 50 ms) between rests, and at each new row a glance of 100-400 ms
// over the top-left piece. It never rests on the top-left piece.
struct ReadingBoard
{
    int cols = 0, rows = 0, piece = 0;
};

struct Fixation
{
    double startS = 0, lengthS = 0;
    int cell = 0;
    PointF at;
    bool bGlance = false; // a pass over the top-left piece, not a rest
};

const double READING_SACCADE_S = 0.05;

// Every fixation that begins within totalS seconds.
std::vector<Fixation> ReadingFixations(uint64_t seed, const ReadingBoard& board, double totalS);
// Where the reader's pointer is at t seconds (fixations wobble 10 px per axis).
PointF ReadingAt(uint64_t seed, const ReadingBoard& board, double t);
