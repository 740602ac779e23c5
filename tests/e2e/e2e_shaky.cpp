// e2e_shaky.cpp: a 6x4 game won by a shaky pointer (a fixed offset and a wobble, real XTest motion) with a steady dwell.
//
// Usage: e2e_shaky PATH_TO_PUZZLE [--measure] (under an X server of at least 960x800).
// The pointer model: per target a fixed offset of 20 px in a random direction plus
// Gaussian wobble of 10 px on each axis, one motion every 1/60 s, held for the dwell
// time and 500 ms more; seeded, so every run plays the same pointer. Without
// --measure it plays at a tolerance of 30 px and a memory of 500 ms and fails unless
// 95 in 100 selects and presses take effect, nothing is swapped and the view never
// switches unasked, and the game is won within 1.3 times the rests a steady pointer
// needs. With --measure it prints the same figures at several tolerances, without
// memory and with 500 ms.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <wx/image.h>

#include "play.h"

namespace
{
// Piece_Size 160 on a 950x630 picture: a 960x640 board of 6x4 cells.
const int COLS = 6, ROWS = 4, PIECE = 160;
const int BOARD_W = COLS * PIECE, BOARD_H = ROWS * PIECE;
// Short dwells keep the run short; the model holds each for 500 ms more.
const int DWELL_MS = 300;
const int HOLD_MS = DWELL_MS + 500;
const double OFFSET_PX = 20, WOBBLE_PX = 10;
// A game not won within this many rests is given up (the figures still count).
const int MAX_RESTS = 200;

struct Figures
{
    int selects = 0, selected = 0;
    int presses = 0, pressed = 0;
    int rests = 0, steadyRests = 0;
    int unaskedSwaps = 0, unaskedSwitches = 0;
    bool won = false;
};

struct Player
{
    bool bShaky = true;
    std::mt19937 rng;
    Figures fig;
    double lastX = 400, lastY = 400;
};

Player* g_player = nullptr;

void Motion(int x, int y)
{
    x = std::max(0, std::min(x, g_screenW - 1));
    y = std::max(-g_top, std::min(y, g_screenH - 1 - g_top));
    XTestFakeMotionEvent(g_dpy, -1, x, g_top + y, CurrentTime);
    XFlush(g_dpy);
    g_px = x;
    g_py = y;
}

// Rests on (x, y) as the model's pointer does: one rest.
void Hold(int x, int y)
{
    Player& p = *g_player;
    ++p.fig.rests;
    double ox = 0, oy = 0;
    std::normal_distribution<double> wobble(0, WOBBLE_PX);
    if (p.bShaky)
    {
        const double angle = std::uniform_real_distribution<double>(0, 2 * M_PI)(p.rng);
        ox = OFFSET_PX * std::cos(angle);
        oy = OFFSET_PX * std::sin(angle);
    }
    const auto frame = std::chrono::microseconds(1000000 / 60);
    auto next = Clock::now();
    const auto end = next + std::chrono::milliseconds(HOLD_MS);
    while (next < end)
    {
        const double wx = p.bShaky ? wobble(p.rng) : 0, wy = p.bShaky ? wobble(p.rng) : 0;
        Motion(static_cast<int>(std::lround(x + ox + wx)), static_cast<int>(std::lround(y + oy + wy)));
        next += frame;
        std::this_thread::sleep_until(next);
    }
    p.lastX = x + ox;
    p.lastY = y + oy;
}

wxPoint CentreOf(const Rect& r)
{
    return wxPoint(r.x + r.w / 2, r.y + r.h / 2);
}

double Distance(double x, double y, const Rect& r)
{
    const double dx = std::max({0.0, r.x - x, x - (r.x + r.w - 1)});
    const double dy = std::max({0.0, r.y - y, y - (r.y + r.h - 1)});
    return std::sqrt(dx * dx + dy * dy);
}

// What the game shows once the last motion has been handled. The player looks
// once, a moment after the hold: what a rest should have done may rightly not
// come, and a press that comes later than that does not count.
Shot Look()
{
    SleepMs(80);
    return GrabBoard();
}

// The game view shows the eye cell's own piece; the original view the eye.
bool OriginalView(const Shot& shot)
{
    return CellMismatch(shot, 0, 0, 3) >= 3;
}

// Back to the game view after an unasked switch.
bool Recover(std::vector<int>& arr)
{
    ++g_player->fig.unaskedSwitches;
    std::printf("the view switched unasked\n");
    const bool ok = PassEye(arr);
    g_player->lastX = g_px;
    g_player->lastY = g_py;
    return ok;
}

// A new select on a cell needs the pointer to have been in another cell: a
// player passing through one on the way, with one motion.
void PassThrough(int cell)
{
    if (Distance(g_player->lastX, g_player->lastY, CellRect(cell)) > 45)
        return;
    int other = (cell + Cells() / 2) % Cells();
    if (other == 0)
        other = Cells() - 1;
    const wxPoint c = CentreOf(CellRect(other));
    Motion(c.x, c.y);
    SleepMs(1000 / 60);
    g_player->lastX = c.x;
    g_player->lastY = c.y;
}

// Rests on cell; true when its bar came, with two buttons or one.
bool Select(int cell, const std::vector<int>& arr, bool& two)
{
    PassThrough(cell);
    const wxPoint c = CentreOf(CellRect(cell));
    Hold(c.x, c.y);
    ++g_player->fig.selects;
    const Shot shot = Look();
    const BarPlace bar = BarBeside(cell);
    if (!ButtonUp(shot, bar.nearBtn, arr))
        return false;
    two = ButtonUp(shot, bar.farBtn, arr);
    ++g_player->fig.selected;
    return true;
}

bool BarStillUp(int cell, const std::vector<int>& arr)
{
    return ButtonUp(Look(), BarBeside(cell).nearBtn, arr);
}

// Clips cell from: select, then the clip button until it takes.
bool Clip(int from, const std::vector<int>& arr)
{
    bool two = false;
    if (!Select(from, arr, two))
        return false;
    const BarPlace bar = BarBeside(from);
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const wxPoint b = CentreOf(two ? bar.farBtn : bar.nearBtn);
        Hold(b.x, b.y);
        ++g_player->fig.presses;
        if (TopEdge(Look(), from, IsBlack) > 0.2)
        {
            ++g_player->fig.pressed;
            return true;
        }
        if (!BarStillUp(from, arr))
            return false;
    }
    return false;
}

// Swaps the clipped cell from with cell to: select to, then its swap button.
bool Swap(int from, int to, std::vector<int>& arr)
{
    bool two = false;
    if (!Select(to, arr, two))
        return false;
    if (!two)
        return false;
    std::vector<int> after = arr;
    std::swap(after[from], after[to]);
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const wxPoint b = CentreOf(BarBeside(to).nearBtn);
        Hold(b.x, b.y);
        ++g_player->fig.presses;
        const Shot shot = Look();
        if (CellMismatch(shot, to, after[to], 3) < 3 && CellMismatch(shot, from, after[from], 3) < 3)
        {
            ++g_player->fig.pressed;
            arr = after;
            return true;
        }
        if (!BarStillUp(to, arr))
            return false;
    }
    return false;
}

// Reads the board again and counts any change nobody asked for.
bool Resync(std::vector<int>& arr)
{
    Shot shot = Look();
    if (OriginalView(shot) && !Recover(arr))
        return false;
    std::vector<int> now;
    for (int k = 0; k < 20 && (now = ReadBoard(GrabBoard())).empty(); ++k)
        SleepMs(50);
    if (now.empty())
    {
        // A bar left up covers some cells: the pointer goes into two cells away
        // from any bar (the middle of the board's top rows), which takes it away.
        for (int cell : {Cells() / 2 - 2, Cells() / 2 - 3})
        {
            const wxPoint c = CentreOf(CellRect(cell));
            Motion(c.x, c.y);
            SleepMs(30);
            Motion(c.x + 1, c.y + 1);
            SleepMs(30);
            g_player->lastX = c.x;
            g_player->lastY = c.y;
        }
        if (!WaitFor([&] { return !(now = ReadBoard(GrabBoard())).empty(); }, 5000, "the board"))
            return false;
    }
    if (now != arr)
    {
        ++g_player->fig.unaskedSwaps;
        std::printf("board changed unasked: %s\n", ArrText(now).c_str());
        arr = now;
    }
    return true;
}

// Rests a steady pointer needs: four a swap (select, clip, select, swap).
int SteadyRests(std::vector<int> arr)
{
    int swaps = 0;
    for (int k = 1; k < Cells(); ++k)
        if (arr[k] != k)
        {
            const int from = static_cast<int>(std::find(arr.begin(), arr.end(), k) - arr.begin());
            std::swap(arr[from], arr[k]);
            ++swaps;
        }
    return 4 * swaps;
}

bool PlayGame(const std::string& puzzle, int tolerance, int memory, bool bShaky, unsigned seed)
{
    Player player;
    player.bShaky = bShaky;
    player.rng.seed(seed);
    g_player = &player;
    char ini[200];
    std::snprintf(ini, sizeof ini,
                  "Piece_Size=160\nSelect_Time=%d\nPress_Time=%d\nUse_Square=1\n"
                  "Pointer_Tolerance=%d\nDwell_Memory=%d\n",
                  DWELL_MS, DWELL_MS, tolerance, memory);
    if (!WriteFile(g_dir + "/Puzzle.ini", ini))
        return Why("cannot write Puzzle.ini");
    if (!StartGame(puzzle))
        return false;
    const wxImage reduced = ReducedView(g_solved);
    if (!WaitFor([&] { return FindOriginalView(reduced); }, 90000, "the original view"))
        return false;
    std::vector<int> arr;
    if (!PassEye(arr))
        return false;
    player.lastX = g_px;
    player.lastY = g_py;
    player.fig.steadyRests = SteadyRests(arr);

    for (int k = 1; k < Cells() && player.fig.rests < MAX_RESTS; ++k)
        while (arr[k] != k && player.fig.rests < MAX_RESTS)
        {
            const int from = static_cast<int>(std::find(arr.begin(), arr.end(), k) - arr.begin());
            if (Clip(from, arr))
                Swap(from, k, arr);
            if (!Resync(arr))
                return false;
        }
    player.fig.won = Wrong(arr) == 0;
    StopGame();
    const Figures& f = player.fig;
    std::printf("tolerance %2d memory %3d %s: selects %d/%d (%.0f%%), presses %d/%d (%.0f%%), "
                "rests %d (steady pointer %d, ratio %.2f)%s, unasked swaps %d, unasked view "
                "switches %d\n",
                tolerance, memory, bShaky ? "shaky" : "steady", f.selected, f.selects,
                f.selects ? 100.0 * f.selected / f.selects : 0.0, f.pressed, f.presses,
                f.presses ? 100.0 * f.pressed / f.presses : 0.0, f.rests, f.steadyRests,
                f.steadyRests ? static_cast<double>(f.rests) / f.steadyRests : 0.0,
                f.won ? ", won" : ", not won", f.unaskedSwaps, f.unaskedSwitches);
    return true;
}

bool g_measure = false;

bool Play(const std::string& puzzle)
{
    if (!UseBoard(COLS, ROWS, PIECE))
        return false;

    if (g_measure)
    {
        // Every game is played to its end or its limit; a game that cannot go
        // on is told of and the next one played.
        bool ok = true;
        const auto game = [&](int tolerance, int memory, bool bShaky) {
            if (!PlayGame(puzzle, tolerance, memory, bShaky, 1))
            {
                std::printf("tolerance %d memory %d: %s\n", tolerance, memory, g_error.c_str());
                StopGame();
                ok = false;
            }
        };
        game(0, 0, false);
        for (int memory : {0, 500})
            for (int tolerance : {0, 10, 20, 30, 40})
                game(tolerance, memory, true);
        return ok || Why("a game could not go on");
    }

    if (!PlayGame(puzzle, 30, 500, true, 1))
        return false;
    const Figures& f = g_player->fig;
    if (f.selected * 100 < 95 * f.selects)
        return Why("too few selects took effect");
    if (f.pressed * 100 < 95 * f.presses)
        return Why("too few presses took effect");
    if (f.unaskedSwaps || f.unaskedSwitches)
        return Why("the board or the view changed unasked");
    if (!f.won)
        return Why("the game was not won");
    if (f.rests * 10 > 13 * f.steadyRests)
        return Why("more than 1.3 times the rests of a steady pointer");
    return true;
}
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[2], "--measure") == 0)
    {
        g_measure = true;
        --argc;
    }
    return RunDriver(argc, argv, "e2e_shaky", BOARD_W, BOARD_H + 160, Play);
}
