// e2e_win.cpp: starts the built game on a generated picture and wins it by resting a real pointer.
//
// Usage: e2e_win PATH_TO_PUZZLE (under an X server of at least 960x800, e.g. xvfb-run).
// The pointer is moved with xdotool only; what the game shows is read back from the
// screen. Exit 0 when the board is solved on screen and the status bar announces the win.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>

#include "play.h"

namespace
{
// Piece_Size 160 on a 950x630 picture: a 960x640 board of 6x4 cells.
const int COLS = 6, ROWS = 4, PIECE = 160;
const int BOARD_W = COLS * PIECE, BOARD_H = ROWS * PIECE;

// --- the run ------------------------------------------------------------------

bool Play(const std::string& puzzle)
{
    if (!UseBoard(COLS, ROWS, PIECE))
        return false;
    if (!WriteFile(g_dir + "/Puzzle.ini",
                   "Piece_Size=160\nSelect_Time=250\nPress_Time=250\nUse_Square=1\n"))
        return Why("cannot write Puzzle.ini");

    const auto start = Clock::now();
    if (!StartGame(puzzle))
        return false;

    // The original view: the solved board reduced by twice the eye's size, placed at
    // the eye's size from the corner. It shows once the shuffle is over.
    const wxImage reduced = ReducedView(g_solved);
    if (!WaitFor([&] { return FindOriginalView(reduced); }, 90000, "the original view"))
        return false;
    std::printf("original view shown after %.1f s, board top at screen row %d\n",
                Seconds(start), g_top);
    SaveShot(GrabScreen(), g_dir + "/original_view.png");

    std::vector<int> arr;
    if (!PassEye(arr))
        return false;
    std::printf("game view: %d pieces in a wrong place: %s\n", Wrong(arr), ArrText(arr).c_str());

    if (!Solve(arr, start))
        return false;

    // No motion from here on: any motion replaces the win text.
    Shot final;
    if (!WaitFor(
            [&] {
                final = GrabScreen();
                const std::vector<int> now = ReadBoard(final);
                return !now.empty() && Wrong(now) == 0;
            },
            10000, "the solved board"))
        return false;
    SaveShot(final, g_dir + "/final.png");
    if (const long bad = SolvedMismatch(final))
        return Why(std::to_string(bad) + " pixels of the final board differ from the picture");
    StopGame();
    // The win text up to "Time:", before the time itself.
    if (!StatusShows(final, "You Do It ! Time:", BOARD_W, BOARD_H))
        return false;
    std::printf("won in %.1f s\n", Seconds(start));
    return true;
}

}

int main(int argc, char** argv)
{
    return RunDriver(argc, argv, "e2e_win", BOARD_W, BOARD_H + 160, Play);
}
