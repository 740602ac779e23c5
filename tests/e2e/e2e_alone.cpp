// e2e_alone.cpp: three pictures in a row played alone with a real pointer, the third resumed after a kill.
//
// Usage: e2e_alone PATH_TO_PUZZLE (under an X server of at least 960x800, e.g. xvfb-run).
// With dwell progress, the next-picture button and resume switched on: win the start-up
// picture, pass the eye, rest on the next-picture button, win that picture too (a
// screenshot part-way through a dwell shows the progress), move on to a third picture,
// swap two pieces, kill the game (SIGKILL), start it again in the same folder and find
// the same arrangement and time. The pointer moves by xdotool only: no click, no key.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/image.h>

#include "play.h"

namespace
{
// Piece_Size 320 on a 950x630 picture: a 960x640 board of 3x2 cells, a short game.
const int COLS = 3, ROWS = 2, PIECE = 320;
const char* const NAMES[] = {"alpha.png", "bravo.png", "charlie.png"};
const int PICTURES = 3;

wxImage g_reduced[PICTURES];
wxImage g_boards[PICTURES];
bool g_sawProgress = false;

// The band along the inside of the current cell's frame: begun at the top-left
// corner, not yet round at the bottom-left one.
void LookForProgress(int cell, const Shot& board)
{
    if (g_sawProgress)
        return;
    const Rect c = CellRect(cell);
    const auto at = [&](int x, int y) { return board.At(c.x + x, g_top + c.y + y); };
    if (IsRed(at(3, 3)) && IsRed(at(40, 3)) && !IsRed(at(3, PIECE - 12)))
    {
        g_sawProgress = true;
        SaveShot(board, g_dir + "/progress.png");
        std::printf("progress part-way through the select dwell on cell %d\n", cell);
    }
}

int ShownPicture()
{
    for (int k = 0; k < PICTURES; ++k)
        if (FindOriginalView(g_reduced[k]))
            return k;
    return -1;
}

void UsePicture(int k)
{
    g_solved = g_boards[k];
}


// Rests on the next-picture button in the top-right corner until the original
// view of the next picture shows.
bool NextPicture(int next)
{
    const int x = BoardW() - EYE / 2, y = EYE / 2;
    if (!MoveTo(x, y))
        return false;
    // The button under the pointer has the bar buttons' dark border.
    if (!WaitFor(
            [&] {
                const Shot s = Grab(BoardW() - EYE, g_top, EYE, EYE);
                if (s.w != EYE)
                    return false;
                const unsigned char* edge = s.At(BoardW() - EYE + 2, g_top + EYE / 2);
                return edge[0] < 40 && edge[1] < 40 && edge[2] < 40;
            },
            10000, "the next-picture button's highlight"))
        return false;
    if (!WaitFor([&] { return FindOriginalView(g_reduced[next]); }, 60000,
                 "the next picture, " + std::string(NAMES[next]),
                 [&](int round) {
                     if (round % 10 == 0)
                         MoveTo(x + round / 10 % 3, y);
                 }))
        return false;
    std::printf("next picture %s after resting on the button\n", NAMES[next]);
    return true;
}

bool WinShown(int picture, Clock::time_point start)
{
    UsePicture(picture);
    std::vector<int> arr;
    if (!PassEye(arr))
        return false;
    std::printf("%s: %d pieces in a wrong place: %s\n", NAMES[picture], Wrong(arr),
                ArrText(arr).c_str());
    if (!Solve(arr, start))
        return false;
    if (!WaitFor([&] {
            const std::vector<int> now = ReadBoard(GrabBoard());
            return !now.empty() && Wrong(now) == 0;
        }, 10000, "the solved board"))
        return false;
    std::printf("%s won after %.1f s\n", NAMES[picture], Seconds(start));
    return true;
}

// The kept game as the game last wrote it: its map and time.
bool ReadKept(std::vector<int>& map, int& seconds)
{
    std::ifstream in(g_dir + "/Puzzle.resume");
    std::string line;
    bool gotMap = false, gotSeconds = false;
    while (std::getline(in, line))
    {
        if (line.rfind("Map=", 0) == 0)
        {
            std::istringstream items(line.substr(4));
            map.clear();
            for (int v; items >> v;)
                map.push_back(v);
            gotMap = true;
        }
        else if (line.rfind("Seconds=", 0) == 0)
        {
            seconds = std::stoi(line.substr(8));
            gotSeconds = true;
        }
    }
    return gotMap && gotSeconds;
}

std::string RunningText(int wrong, int s)
{
    char text[80];
    std::snprintf(text, sizeof text, "Pieces in wrong place %d. Time: %2d:%02d:%02d", wrong,
                  s / 3600, s / 60 % 60, s % 60);
    return text;
}

bool Play(const std::string& puzzle)
{
    g_cols = COLS;
    g_rows = ROWS;
    g_piece = PIECE;
    for (int k = 0; k < PICTURES; ++k)
    {
        const wxImage picture = MakePicture(k);
        g_boards[k] = MakeSolvedBoard(picture);
        g_reduced[k] = ReducedView(g_boards[k]);
        if (!picture.SaveFile(g_dir + "/" + NAMES[k], wxBITMAP_TYPE_PNG))
            return Why("cannot write the pictures");
    }
    if (!WriteFile(g_dir + "/Puzzle.ini",
                   "Piece_Size=320\nSelect_Time=700\nPress_Time=400\nUse_Square=1\n"
                   "Show_Progress=1\nNext_Picture=1\nResume=1\n"))
        return Why("cannot write Puzzle.ini");
    g_whileSelecting = LookForProgress;

    const auto start = Clock::now();
    if (!StartGame(puzzle))
        return false;
    int first = -1;
    if (!WaitFor([&] { return (first = ShownPicture()) >= 0; }, 90000, "the original view"))
        return false;
    std::printf("start-up picture %s, board top at screen row %d\n", NAMES[first], g_top);

    // Two pictures won, each reached from the one before by the next-picture button.
    const int second = (first + 1) % PICTURES, third = (first + 2) % PICTURES;
    if (!WinShown(first, start) || !ToOriginalView(g_reduced[first]) || !NextPicture(second))
        return false;
    if (!WinShown(second, start) || !ToOriginalView(g_reduced[second]) || !NextPicture(third))
        return false;
    if (!g_sawProgress)
        return Why("no screenshot caught a dwell's progress part-way");

    // The third game: one swap that leaves it unsolved, then a kill.
    UsePicture(third);
    std::vector<int> arr;
    if (!PassEye(arr))
        return false;
    int from = -1, to = -1;
    for (int a = 1; a < Cells() && from < 0; ++a)
        for (int b = 1; b < Cells() && from < 0; ++b)
        {
            std::vector<int> after = arr;
            std::swap(after[a], after[b]);
            if (a != b && Wrong(after) > 0 && after[a] != a)
            {
                from = a;
                to = b;
            }
        }
    if (!SwapCells(from, to, arr) || !Settle(arr))
        return false;
    std::vector<int> kept;
    int seconds = -1;
    if (!WaitFor([&] { return ReadKept(kept, seconds) && kept == arr; }, 10000,
                 "the kept game to hold the swap"))
        return false;
    std::printf("%s: cells %d and %d swapped, killing the game: %s\n", NAMES[third], from, to,
                ArrText(arr).c_str());
    KillGame();
    if (!ReadKept(kept, seconds) || kept != arr)
        return Why("the kept game lost the last swap");

    // The same folder again: the third picture, its arrangement and its time.
    if (!StartGame(puzzle))
        return false;
    if (!WaitFor([&] { return FindOriginalView(g_reduced[third]); }, 90000,
                 "the kept game's picture after the restart"))
        return false;
    const Rect status{BoardW() / 2, BoardH(), BoardW() / 2 - 40, 40};
    const Shot before = Grab(status.x, g_top + status.y, status.w, status.h);
    if (!MoveTo(BoardW() / 2, BoardH() * 3 / 4) ||
        !WaitFor([&] { return Grab(status.x, g_top + status.y, status.w, status.h).rgb != before.rgb; },
                 10000, "the running text after the restart"))
        return false;
    const Shot restarted = GrabScreen();
    SaveShot(restarted, g_dir + "/restarted.png");
    std::vector<int> again;
    if (!PassEye(again))
        return false;
    if (again != arr)
        return Why("the restarted game shows " + ArrText(again) + "instead of " + ArrText(arr));
    std::printf("restarted with the same arrangement\n");
    StopGame();
    return StatusShows(restarted, RunningText(Wrong(arr), seconds), BoardW(), BoardH());
}
}

int main(int argc, char** argv)
{
    return RunDriver(argc, argv, "e2e_alone", COLS * PIECE, ROWS * PIECE + 160, Play);
}
