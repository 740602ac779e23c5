// pointer_models.cpp: seeded models of real pointers, each a pure function of a seed, a rest and the time.
#include "pointer_models.h"

#include <algorithm>
#include <cmath>

namespace
{
// What each random draw is for, so that no two draws share their numbers.
enum Stream : uint64_t
{
    // The numbers go into every hash, so a new stream belongs at the end: inserting one higher up
    // renumbers those below it and changes what each existing seed plays.
    NOISE_X = 1,
    NOISE_Y,
    OFFSET_ANGLE,
    TREMOR_FREQ,
    TREMOR_AMP,
    TREMOR_ANGLE,
    TREMOR_PHASE,
    DRIFT_ANGLE,
    SWAY_FREQ,
    SWAY_ANGLE,
    SWAY_PHASE,
    BLINK_COUNT,
    BLINK_START,
    BLINK_LENGTH,
    BLINK_EDGE,
    READ_LENGTH,
    READ_STEP,
    READ_X,
    READ_Y
};

// The SplitMix64 step. Its shifts and odd multipliers can each be undone, so two different inputs
// never give the same output; the unsigned overflow is meant to wrap.
uint64_t Mix(uint64_t z)
{
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Mixing between the arguments makes their order count, so (a, b) = (1, 2) and (2, 1) draw
// different numbers. Arguments left out count as 0: a draw keyed by k alone is the same draw as
// (k, 0).
uint64_t Hash(uint64_t seed, uint64_t stream, uint64_t a = 0, uint64_t b = 0)
{
    return Mix(Mix(Mix(Mix(seed) ^ stream) ^ a) ^ b);
}

// In [0, 1).
double Uniform(uint64_t seed, uint64_t stream, uint64_t a = 0, uint64_t b = 0)
{
    // Dropping 11 bits leaves 53, as many as a double holds exactly, and the factor is 2^-53, so
    // the largest result is still below 1.
    return static_cast<double>(Hash(seed, stream, a, b) >> 11) * (1.0 / 9007199254740992.0);
}

double Between(double lo, double hi, uint64_t seed, uint64_t stream, uint64_t a = 0,
               uint64_t b = 0)
{
    return lo + (hi - lo) * Uniform(seed, stream, a, b);
}

// Standard normal, by Box and Muller from two draws.
double Normal(uint64_t seed, uint64_t stream, uint64_t a, uint64_t b)
{
    // Turned round to lie in (0, 1], since the logarithm of 0 would be infinite. Using 2b and 2b +
    // 1 keeps neighbouring frames from sharing a draw: frame 3 takes 6 and 7, frame 4 takes 8 and
    // 9.
    const double u1 = 1.0 - Uniform(seed, stream, a, 2 * b);
    const double u2 = Uniform(seed, stream, a, 2 * b + 1);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

// Independent noise per axis for each 60th of a second of a rest.
PointF Noise(uint64_t seed, int restIndex, double t, double sigma)
{
    // The small addend keeps a time meant as a whole frame from rounding down into the frame
    // before. Times within one frame get the same noise: 0.02 s is 1.2 frames, so frame 1. A
    // negative time counts as frame 0.
    const uint64_t frame = static_cast<uint64_t>(std::max(0.0, std::floor(t * MODEL_HZ + 1e-9)));
    return {sigma * Normal(seed, NOISE_X, static_cast<uint64_t>(restIndex), frame),
            sigma * Normal(seed, NOISE_Y, static_cast<uint64_t>(restIndex), frame)};
}

// Rounds to whole pixels, so 99.6 and 100.4 share a key. The cast of y to 32 bits keeps a negative
// y from spreading its sign bits over x in the upper half.
uint64_t PointKey(double x, double y)
{
    return (static_cast<uint64_t>(std::llround(x)) << 32) ^
           static_cast<uint64_t>(static_cast<uint32_t>(std::llround(y)));
}

// The offset is a fixed distance in a drawn direction; the wobble and noise figures are standard
// deviations per axis, so single readings can stray further.
const double GAUSS_OFFSET_PX = 20, GAUSS_WOBBLE_PX = 10;
const double NOISE_PX = 3;
const double DRIFT_PX = 25, DRIFT_PERIOD_S = 30;
const double SWAY_PX = 15;
const double LOSS_WOBBLE_PX = 5;
const double READ_WOBBLE_PX = 10;
}

const char* ModelName(PointerModel model)
{
    switch (model)
    {
    case PointerModel::Steady:
        return "steady";
    case PointerModel::Gaussian:
        return "gaussian";
    case PointerModel::Tremor:
        return "tremor";
    case PointerModel::Drift:
        return "drift";
    case PointerModel::TrackingLoss:
        return "tracking-loss";
    case PointerModel::HeadSway:
        return "head-sway";
    }
    return "?";
}

// The match is exact, case included, and model keeps its old value when nothing matches. Only
// models listed in ALL_MODELS can be found.
bool ModelFromName(const std::string& name, PointerModel& model)
{
    for (PointerModel m : ALL_MODELS)
        if (name == ModelName(m))
        {
            model = m;
            return true;
        }
    return false;
}

// RestLength and ModelAt both rebuild the list from the same seed, index and hold, which is what
// keeps the length of a rest in step with its jumps.
std::vector<Blink> Blinks(uint64_t seed, int restIndex, double trackedS)
{
    const uint64_t r = static_cast<uint64_t>(restIndex);
    const int n = Uniform(seed, BLINK_COUNT, r) < 0.5 ? 2 : 3;
    // Each blink falls in a slot of its own of the tracked time, so that they never
    // overlap; its start is counted in tracked time, then shifted by the blinks before.
    const double first = 0.1, slot = std::max(0.0, trackedS - first) / n;
    std::vector<Blink> blinks;
    double lost = 0;
    for (int i = 0; i < n; ++i)
    {
        Blink b;
        // With 2.1 s tracked and two blinks the slot is 1 s: the first starts between 0.1 and 0.9
        // s, the second between 1.1 and 1.9 s plus the length of the first. With 0.1 s or less the
        // slot is 0 and the blinks follow one another directly.
        b.startS = first + slot * (i + 0.8 * Uniform(seed, BLINK_START, r, i)) + lost;
        b.lengthS = Between(0.1, 0.3, seed, BLINK_LENGTH, r, i);
        b.edge = static_cast<int>(4 * Uniform(seed, BLINK_EDGE, r, i));
        lost += b.lengthS;
        blinks.push_back(b);
    }
    return blinks;
}

double RestLength(PointerModel model, uint64_t seed, const Rest& rest)
{
    if (model != PointerModel::TrackingLoss)
        return rest.holdS;
    double lost = 0;
    for (const Blink& b : Blinks(seed, rest.index, rest.holdS))
        lost += b.lengthS;
    return rest.holdS + lost;
}

PointF ModelAt(PointerModel model, uint64_t seed, const Rest& rest, double t,
               const ScreenEdges& screen)
{
    const uint64_t r = static_cast<uint64_t>(rest.index);
    PointF p{rest.x, rest.y};
    const auto add = [&p](PointF d) {
        p.x += d.x;
        p.y += d.y;
    };
    switch (model)
    {
    case PointerModel::Steady:
        break;
    case PointerModel::Gaussian:
    {
        // The offset belongs to the place on the screen, as a calibration's error does.
        const double angle = 2 * M_PI * Uniform(seed, OFFSET_ANGLE, PointKey(rest.x, rest.y));
        add({GAUSS_OFFSET_PX * std::cos(angle), GAUSS_OFFSET_PX * std::sin(angle)});
        add(Noise(seed, rest.index, t, GAUSS_WOBBLE_PX));
        break;
    }
    case PointerModel::Tremor:
    {
        // Keyed by the rest alone, not by the time, so the sinusoid stays one smooth curve
        // throughout a rest.
        const double freq = Between(5, 8, seed, TREMOR_FREQ, r);
        const double amp = Between(10, 20, seed, TREMOR_AMP, r);
        const double angle = 2 * M_PI * Uniform(seed, TREMOR_ANGLE, r);
        const double phase = 2 * M_PI * Uniform(seed, TREMOR_PHASE, r);
        const double s = amp * std::sin(2 * M_PI * freq * t + phase);
        add({s * std::cos(angle), s * std::sin(angle)});
        add(Noise(seed, rest.index, t, NOISE_PX));
        break;
    }
    case PointerModel::Drift:
    {
        // Counted over the session, so the drift carries on from rest to rest. At 45 s the period
        // is 1 and the distance 25 * (1.5 - 1) = 12.5 px; at 60 s it falls back to 0 and takes a
        // new direction.
        const double session = rest.startS + t;
        const double period = std::floor(session / DRIFT_PERIOD_S);
        const double angle =
            2 * M_PI * Uniform(seed, DRIFT_ANGLE, static_cast<uint64_t>(std::max(0.0, period)));
        const double d = DRIFT_PX * (session / DRIFT_PERIOD_S - period);
        add({d * std::cos(angle), d * std::sin(angle)});
        add(Noise(seed, rest.index, t, NOISE_PX));
        break;
    }
    case PointerModel::TrackingLoss:
    {
        for (const Blink& b : Blinks(seed, rest.index, rest.holdS))
            if (t >= b.startS && t < b.startS + b.lengthS)
            {
                // Straight out to the edge, as the tracker reports the lost eyes.
                switch (b.edge)
                {
                case 0:
                    return {screen.left, rest.y};
                case 1:
                    return {rest.x, screen.top};
                case 2:
                    return {screen.right, rest.y};
                default:
                    return {rest.x, screen.bottom};
                }
            }
        add(Noise(seed, rest.index, t, LOSS_WOBBLE_PX));
        break;
    }
    case PointerModel::HeadSway:
    {
        const double session = rest.startS + t;
        // No rest index in these keys: one sway runs through the whole session, and a new rest
        // doesn't break its phase.
        const double freq = Between(0.5, 1, seed, SWAY_FREQ);
        const double angle = 2 * M_PI * Uniform(seed, SWAY_ANGLE);
        const double phase = 2 * M_PI * Uniform(seed, SWAY_PHASE);
        const double s = SWAY_PX * std::sin(2 * M_PI * freq * session + phase);
        add({s * std::cos(angle), s * std::sin(angle)});
        add(Noise(seed, rest.index, t, NOISE_PX));
        break;
    }
    }
    return p;
}

std::vector<Fixation> ReadingFixations(uint64_t seed, const ReadingBoard& board, double totalS)
{
    std::vector<Fixation> fixations;
    // Reading starts in column 1 to keep off the top-left piece, so a single column would leave no
    // cell to start on.
    if (board.cols < 2 || board.rows < 1 || board.piece < 1)
        return fixations;
    const auto centre = [&board](int cell) {
        return PointF{(cell % board.cols + 0.5) * board.piece,
                      (cell / board.cols + 0.5) * board.piece};
    };
    int row = 0, col = 1;
    double t = 0;
    // k numbers the rests and keys their draws, so a longer totalS only extends the list and
    // leaves its beginning unchanged.
    for (uint64_t k = 0; t < totalS; ++k)
    {
        Fixation f;
        f.startS = t;
        f.lengthS = Between(1, 3, seed, READ_LENGTH, k);
        f.cell = row * board.cols + col;
        // Anywhere in the middle half of the piece, as words fall.
        const PointF c = centre(f.cell);
        f.at = {c.x + board.piece * Between(-0.25, 0.25, seed, READ_X, k),
                c.y + board.piece * Between(-0.25, 0.25, seed, READ_Y, k)};
        fixations.push_back(f);
        t += f.lengthS + READING_SACCADE_S;

        col += Uniform(seed, READ_STEP, k) < 0.7 ? 1 : 2;
        if (col < board.cols)
            continue;
        ++row;
        // The extra 1 makes this a draw apart from the step above, which uses the same stream and
        // k.
        col = Uniform(seed, READ_STEP, k, 1) < 0.5 ? 0 : 1;
        if (row == board.rows)
        {
            row = 0;
            col = 1;
        }
        // At each new line the gaze passes over the top-left piece (the eye).
        Fixation glance;
        glance.startS = t;
        glance.lengthS = Between(0.1, 0.4, seed, READ_LENGTH, k, 1);
        glance.cell = 0;
        glance.at = centre(0);
        glance.bGlance = true;
        fixations.push_back(glance);
        t += glance.lengthS + READING_SACCADE_S;
    }
    return fixations;
}

PointF ReadingAt(uint64_t seed, const ReadingBoard& board, double t)
{
    // The extra second ensures that when t falls in a jump, the fixation it leads to is in the
    // list too.
    const std::vector<Fixation> fixations = ReadingFixations(seed, board, std::max(0.0, t) + 1);
    if (fixations.empty())
        return {};
    size_t i = 0;
    while (i + 1 < fixations.size() && fixations[i + 1].startS <= t)
        ++i;
    const Fixation& f = fixations[i];
    if (t < f.startS)
        return f.at;
    const double end = f.startS + f.lengthS;
    if (t < end || i + 1 == fixations.size())
    {
        // The readings of its own fixations, apart from the rests of the models.
        const PointF n = Noise(seed, static_cast<int>((1 << 20) + i), t - f.startS, READ_WOBBLE_PX);
        return {f.at.x + n.x, f.at.y + n.y};
    }
    // A straight line at even speed: 0.02 s after the end of a fixation the pointer is 0.4 of the
    // way to the next.
    const double a = std::min(1.0, (t - end) / READING_SACCADE_S);
    const PointF& to = fixations[i + 1].at;
    return {f.at.x + a * (to.x - f.at.x), f.at.y + a * (to.y - f.at.y)};
}
