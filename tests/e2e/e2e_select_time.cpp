// e2e_select_time.cpp: with a dwell memory on, a steady pointer's select still comes the select time after it arrives, on the piece it arrived on.
//
// Usage: e2e_select_time PATH_TO_PUZZLE (under an X server of at least 960x800).
// The design's 80-px pieces (12x8), Select_Time 600. A steady pointer (real XTest
// motion, 60 a second, one pixel to and fro) goes from piece to piece and rests; the
// time from its arrival to the bar beside the new piece is taken from the screen. The
// same moves are played with Dwell_Memory 500 and without it, at no tolerance and at
// 30 px, each in a game of its own in this one run. Fails unless every select comes,
// no sooner than the select time, beside the piece arrived on and never beside the one
// left, and the times with the memory on are those without it: the median no more
// than 20 ms later (nor earlier, at the same tolerance), no move later than the
// slowest without it by as much as half the memory.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "play.h"

namespace
{
const int COLS = 12, ROWS = 8, PIECE = 80;
const int SELECT_MS = 600;
// Far enough apart that no bar of one lies on another, on whichever side of
// its piece it stands.
const int CELLS[][2] = {{2, 1}, {7, 4}, {3, 6}, {8, 1}, {4, 3}, {7, 6}, {2, 4}, {6, 2}, {3, 1}, {8, 5}};
// A select not come by then has not come at all.
const int GIVE_UP_MS = 4 * SELECT_MS;

// Moves the pointer 60 times a second to the target, one pixel to and fro: a
// steady pointer whose every frame is a motion, from a connection of its own.
class SteadyPointer
{
public:
    SteadyPointer() : m_thread([this] { Run(); }) {}
    ~SteadyPointer()
    {
        m_bStop = true;
        m_thread.join();
    }
    void Aim(int x, int y)
    {
        m_nX = x;
        m_nY = y;
    }

private:
    void Run()
    {
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy)
            return;
        const auto frame = std::chrono::microseconds(1000000 / 60);
        auto next = Clock::now();
        for (int k = 0; !m_bStop; ++k)
        {
            XTestFakeMotionEvent(dpy, -1, m_nX + (k & 1), g_top + m_nY, CurrentTime);
            XFlush(dpy);
            next += frame;
            std::this_thread::sleep_until(next);
        }
        XCloseDisplay(dpy);
    }
    std::atomic<int> m_nX{480}, m_nY{320};
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

bool BarUp(int cell, const std::vector<int>& arr)
{
    for (const BarPlace& place : BarPlaces(cell))
    {
        const Rect b = place.nearBtn;
        if (b.y >= 0 && b.y + b.h <= BoardH() &&
            ButtonUp(Grab(b.x, g_top + b.y, b.w, b.h), b, arr))
            return true;
    }
    return false;
}

// The times from arrival to select of every move, in milliseconds; -1 for one
// that never came or came beside another piece.
bool PlayMoves(const std::string& puzzle, int tolerance, int memory, std::vector<double>& times)
{
    char ini[200];
    std::snprintf(ini, sizeof ini,
                  "Piece_Size=%d\nSelect_Time=%d\nPress_Time=%d\nUse_Square=1\n"
                  "Pointer_Tolerance=%d\nDwell_Memory=%d\n",
                  PIECE, SELECT_MS, SELECT_MS, tolerance, memory);
    if (!WriteFile(g_dir + "/Puzzle.ini", ini))
        return Why("cannot write Puzzle.ini");
    if (!StartGame(puzzle))
        return false;
    const wxImage reduced = ReducedView(g_solved);
    if (!WaitFor([&] { return FindOriginalView(reduced); }, 90000, "the original view"))
        return false;
    std::vector<int> arr;
    // The middle of the eye's piece: with a tolerance a visit begins only well inside it.
    if (!PassEyeAt(arr, PIECE / 2, PIECE / 2))
        return false;
    if (arr.empty() && !WaitFor([&] { return !(arr = ReadBoard(GrabBoard())).empty(); }, 5000,
                                "the board"))
        return false;

    times.clear();
    int last = -1;
    {
        SteadyPointer pointer;
        for (const auto& at : CELLS)
        {
            const int cell = at[1] * COLS + at[0];
            const Rect c = CellRect(cell);
            const Clock::time_point arrived = Clock::now();
            pointer.Aim(c.x + c.w / 2, c.y + c.h / 2);
            double ms = -1;
            while (Seconds(arrived) * 1000 < GIVE_UP_MS)
            {
                if (BarUp(cell, arr))
                {
                    ms = Seconds(arrived) * 1000;
                    // Beside the piece arrived on, and nowhere else.
                    if (last >= 0 && BarUp(last, arr))
                        ms = -1;
                    break;
                }
            }
            times.push_back(ms);
            last = cell;
            // The bar stays a moment under the resting pointer before it goes on.
            SleepMs(150);
        }
    }
    StopGame();
    std::printf("tolerance %2d memory %3d:", tolerance, memory);
    for (double t : times)
        std::printf(" %.0f", t);
    std::printf(" ms\n");
    return true;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Play(const std::string& puzzle)
{
    if (!UseBoard(COLS, ROWS, PIECE))
        return false;
    // Each memory against no memory at the same tolerance, in this run.
    const int pairs[][2] = {{0, 500}, {30, 500}};
    for (const auto& pair : pairs)
    {
        std::vector<double> plain, memory;
        if (!PlayMoves(puzzle, pair[0], 0, plain) || !PlayMoves(puzzle, pair[0], pair[1], memory))
            return false;
        for (const std::vector<double>* run : {&plain, &memory})
            for (double t : *run)
            {
                if (t < 0)
                    return Why("a select never came, or came beside another piece");
                if (t < SELECT_MS)
                    return Why("a select before the select time: " + std::to_string(t) + " ms");
            }
        const double diff = Median(memory) - Median(plain);
        std::printf("tolerance %d: median %.0f ms with the memory, %.0f ms without\n", pair[0],
                    Median(memory), Median(plain));
        // Without a tolerance, no memory is the plain rule, whose select starts at
        // the second motion on the piece, a frame later: earlier is no fault there.
        if (diff > 20 || (pair[0] > 0 && diff < -20))
            return Why("the memory moves the select by " + std::to_string(diff) + " ms");
        const double slowest = *std::max_element(plain.begin(), plain.end());
        for (double t : memory)
            if (t > slowest + pair[1] / 2)
                return Why("a select " + std::to_string(t) + " ms after arrival, the slowest "
                           "without the memory " + std::to_string(slowest) + " ms");
    }
    return true;
}
}

int main(int argc, char** argv)
{
    return RunDriver(argc, argv, "e2e_select_time", COLS * PIECE, ROWS * PIECE + 160, Play);
}
