// e2e_assist.cpp: larger buttons, the pace buttons and undo played with a real pointer, and the game as it was with all three off.
//
// Usage: e2e_assist PATH_TO_PUZZLE ASSETS_DIR (under an X server of at least 960x800).
// Five games in the same folder, each started on its own Puzzle.ini: all three
// off (the bar's faces are the strip's own, pixel for pixel; the original view has
// no other button; Puzzle.ini keeps its four lines); Button_Size=200 (a clip and a
// swap pressed on buttons that are the strip's faces at 144x144); Pace_Buttons=1
// (slower twice and faster once, the times shown in the status bar and written to
// Puzzle.ini); Undo=1 (two swaps undone, the board as it was); and 80-pixel pieces
// at a tolerance of 40 (the eye still entered, a resting pointer presses nothing).
// The pointer moves by xdotool only: no click, no key.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/bmpbndl.h>
#include <wx/image.h>

#include "play.h"

namespace
{
// Piece_Size 320 on a 950x630 picture: a 960x640 board of 3x2 cells.
const int COLS = 3, ROWS = 2, PIECE = 320;
// The original view's buttons, as big as the eye.
const int VIEW_BUTTON = 76;

std::string g_assets;
wxImage g_reduced;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The button strip drawn from its vectors as the game draws it, its buttons
// nButton pixels square.
wxImage Strip(int nButton)
{
    const int w = (217 * nButton + 71) / 72, h = (145 * nButton + 71) / 72;
    const wxBitmapBundle bundle =
        wxBitmapBundle::FromSVGFile(g_assets + "/OSTbar.svg", wxSize(217, 145));
    wxImage image = bundle.GetBitmap(wxSize(w, h)).ConvertToImage();
    image.ClearAlpha();
    return image;
}

// Every pixel of the button at r on the board is the face of strip column
// column (row 0: not highlighted).
bool FaceShown(const Shot& board, const Rect& r, const wxImage& strip, int column)
{
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
        {
            const unsigned char* face = strip.GetData() +
                                        3 * (static_cast<size_t>(y) * strip.GetWidth() +
                                             column * r.w + x);
            if (!Near(board.At(r.x + x, g_top + r.y + y), face, 0))
            {
                std::printf("button at %d,%d: pixel %d,%d differs from strip column %d\n", r.x,
                            r.y, x, y, column);
                return false;
            }
        }
    return true;
}

// Both faces of the two-button bar beside cell, at g_button pixels: swap
// touching the cell, clip beyond it, and the board's own pixels right past them.
bool CheckBarFaces(int cell, const Shot& board, const wxImage& strip)
{
    const BarPlace bar = BarBeside(cell);
    const bool right = bar.farBtn.x > bar.nearBtn.x;
    // Strip columns: to the right swap (0) then clip (1); to the left clip (1) then swap (2).
    if (!FaceShown(board, bar.nearBtn, strip, right ? 0 : 2) ||
        !FaceShown(board, bar.farBtn, strip, 1))
        return Why("the bar beside cell " + std::to_string(cell) + " is not the strip's faces at " +
                   std::to_string(g_button) + " pixels");
    std::printf("bar beside cell %d: two buttons of %dx%d, the strip's faces\n", cell, g_button,
                g_button);
    return true;
}

// Cells to swap: a, b with the piece of a going home or at least moving.
bool PickSwap(const std::vector<int>& arr, int& from, int& to, int avoid = -1)
{
    for (int a = 1; a < Cells(); ++a)
        for (int b = 1; b < Cells(); ++b)
            if (a != b && a != avoid && b != avoid && arr[a] != b)
            {
                std::vector<int> after = arr;
                std::swap(after[a], after[b]);
                if (Wrong(after) > 0)
                {
                    from = a;
                    to = b;
                    return true;
                }
            }
    return Why("no swap to make on " + ArrText(arr));
}

// Swaps two cells, neither of them avoid; from is the first of them.
bool SwapAndSettle(std::vector<int>& arr, int avoid, int& from)
{
    int to = -1;
    if (!PickSwap(arr, from, to, avoid))
        return false;
    std::vector<int> expected = arr;
    std::swap(expected[from], expected[to]);
    if (!SwapCells(from, to, arr) || !Settle(arr))
        return false;
    if (arr != expected)
        return Why("after swapping " + std::to_string(from) + " and " + std::to_string(to) +
                   " the board shows " + ArrText(arr));
    std::printf("cells %d and %d swapped: %s\n", from, to, ArrText(arr).c_str());
    return true;
}

bool StartWith(const std::string& puzzle, const std::string& ini)
{
    if (!WriteFile(g_dir + "/Puzzle.ini", ini))
        return Why("cannot write Puzzle.ini");
    if (!StartGame(puzzle))
        return false;
    return WaitFor([&] { return FindOriginalView(g_reduced); }, 90000, "the original view");
}

// The original view's button at r under the pointer: its dark border shows, then
// goes when the press is done; the pointer then leaves it for the board's middle.
bool RestOnViewButton(const Rect& r, const std::string& what)
{
    const auto edge = [&] {
        const Shot s = Grab(r.x, g_top + r.y, r.w, r.h);
        const unsigned char* p = s.At(r.x + 2, g_top + r.y + r.h / 2);
        return p[0] < 40 && p[1] < 40 && p[2] < 40;
    };
    const int x = r.x + r.w / 2, y = r.y + r.h / 2;
    // Motion events waiting together reach the game as the last one alone: a
    // nudge now and then, on the button, makes sure it has seen the pointer there.
    if (!MoveTo(x, y) ||
        !WaitFor(edge, 10000, "the highlight of the " + what + " button",
                 [&](int round) {
                     if (round % 10 == 0)
                         MoveTo(x + round / 10 % 3, y);
                 }) ||
        !WaitFor([&] { return !edge(); }, 20000, "the press of the " + what + " button"))
        return false;
    std::printf("%s button pressed\n", what.c_str());
    return MoveTo(BoardW() / 2, BoardH() / 2);
}

// Every pixel of r is the colour of the board's background.
bool Empty(const Shot& screen, const Rect& r)
{
    const unsigned char* fill = screen.At(BoardW() / 2, g_top + BoardH() - 2);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (!Near(screen.At(x, g_top + y), fill, 0))
                return false;
    return true;
}

bool AllOff(const std::string& puzzle)
{
    const std::string ini = "Piece_Size=320\nSelect_Time=700\nPress_Time=400\nUse_Square=1\n";
    if (!StartWith(puzzle, ini))
        return false;
    // Where the next-picture, pace and undo buttons would stand: nothing but the view.
    const Shot view = GrabScreen();
    const Rect corners[] = {{BoardW() - VIEW_BUTTON, 0, VIEW_BUTTON, VIEW_BUTTON},
                            {BoardW() - 5 * VIEW_BUTTON / 2, BoardH() - VIEW_BUTTON,
                             5 * VIEW_BUTTON / 2, VIEW_BUTTON},
                            {0, BoardH() - VIEW_BUTTON, VIEW_BUTTON, VIEW_BUTTON}};
    for (const Rect& r : corners)
        if (!Empty(view, r))
            return Why("the original view shows something at " + std::to_string(r.x) + "," +
                       std::to_string(r.y));
    g_button = 72;
    const wxImage strip = Strip(72);
    g_whileBarUp = [&](int cell, const Shot& board) { return CheckBarFaces(cell, board, strip); };
    std::vector<int> arr;
    int from = -1;
    if (!PassEye(arr) || !SwapAndSettle(arr, -1, from))
        return false;
    StopGame();
    if (ReadAll(g_dir + "/Puzzle.ini") != ini)
        return Why("Puzzle.ini changed: " + ReadAll(g_dir + "/Puzzle.ini"));
    std::printf("all off: the design's bar, no other button, Puzzle.ini its four lines\n");
    return true;
}

bool LargeButtons(const std::string& puzzle)
{
    if (!StartWith(puzzle, "Piece_Size=320\nSelect_Time=700\nPress_Time=400\nUse_Square=1\n"
                           "Button_Size=200\n"))
        return false;
    g_button = 144;
    const wxImage strip = Strip(144);
    g_whileBarUp = [&](int cell, const Shot& board) { return CheckBarFaces(cell, board, strip); };
    std::vector<int> arr;
    int from = -1;
    const bool played = PassEye(arr) && SwapAndSettle(arr, -1, from);
    g_button = 72;
    g_whileBarUp = nullptr;
    if (!played)
        return false;
    StopGame();
    return true;
}

bool Pace(const std::string& puzzle)
{
    const std::string ini = "# the dwell times are changed by the player\n"
                            "Piece_Size=320\nSelect_Time=1000\nPress_Time=1000\nUse_Square=1\n"
                            "Pace_Buttons=1\n";
    if (!StartWith(puzzle, ini))
        return false;
    const Rect faster{BoardW() - VIEW_BUTTON, BoardH() - VIEW_BUTTON, VIEW_BUTTON, VIEW_BUTTON};
    const Rect slower{BoardW() - 5 * VIEW_BUTTON / 2, BoardH() - VIEW_BUTTON, VIEW_BUTTON,
                      VIEW_BUTTON};
    const struct
    {
        const Rect* button;
        const char* what;
        int ms;
    } steps[] = {{&slower, "slower", 1250}, {&slower, "slower", 1500}, {&faster, "faster", 1250}};
    for (const auto& step : steps)
    {
        const std::string times = "Select_Time=" + std::to_string(step.ms) +
                                  "\nPress_Time=" + std::to_string(step.ms) + "\n";
        if (!RestOnViewButton(*step.button, step.what) ||
            !WaitFor([&] { return ReadAll(g_dir + "/Puzzle.ini").find(times) != std::string::npos; },
                     10000, "the times " + std::to_string(step.ms) + " in Puzzle.ini"))
            return false;
    }
    const Shot screen = GrabScreen();
    // Named to come after the picture: the game starts on the folder's first picture.
    SaveShot(screen, g_dir + "/z_pace.png");
    if (!StatusShows(screen, "Rest on a piece 1250 ms, on a button 1250 ms", BoardW(), BoardH(),
                     wxString(), 0))
        return false;
    // The next select, at the new time.
    std::vector<int> arr;
    bool two = false;
    if (!PassEye(arr) || !SelectCell(Cells() - 1, arr, two))
        return false;
    StopGame();
    const std::string expected = "# the dwell times are changed by the player\n"
                                 "Piece_Size=320\nSelect_Time=1250\nPress_Time=1250\n"
                                 "Use_Square=1\nPace_Buttons=1\n";
    if (ReadAll(g_dir + "/Puzzle.ini") != expected)
        return Why("Puzzle.ini holds " + ReadAll(g_dir + "/Puzzle.ini"));
    std::printf("pace: slower twice, faster once; Puzzle.ini keeps its form\n");
    return true;
}

bool Undo(const std::string& puzzle)
{
    if (!StartWith(puzzle, "Piece_Size=320\nSelect_Time=700\nPress_Time=400\nUse_Square=1\n"
                           "Undo=1\n"))
        return false;
    std::vector<int> arr;
    if (!PassEye(arr))
        return false;
    const std::vector<int> before = arr;
    std::printf("before the swaps: %s\n", ArrText(before).c_str());
    // Two different swaps: the second leaves the first one's cell alone.
    int first = -1, second = -1;
    if (!SwapAndSettle(arr, -1, first) || !SwapAndSettle(arr, first, second))
        return false;
    const Rect undo{0, BoardH() - VIEW_BUTTON, VIEW_BUTTON, VIEW_BUTTON};
    if (!ToOriginalView(g_reduced) || !RestOnViewButton(undo, "undo") ||
        !RestOnViewButton(undo, "undo"))
        return false;
    std::vector<int> after;
    if (!PassEye(after))
        return false;
    StopGame();
    if (after != before)
        return Why("after two undos the board shows " + ArrText(after) + "instead of " +
                   ArrText(before));
    std::printf("two swaps undone: %s\n", ArrText(after).c_str());
    return true;
}

// The design's 80-pixel pieces at the largest tolerance, half a piece: the eye
// cell can still be entered (its middle half), and a pointer resting at a piece's
// centre, just the tolerance away from the bar beside it, presses none of its buttons.
bool HalfAPieceOfTolerance(const std::string& puzzle)
{
    if (!UseBoard(12, 8, 80))
        return false;
    g_reduced = ReducedView(g_solved);
    const int pressMs = 400;
    if (!StartWith(puzzle, "Piece_Size=80\nSelect_Time=500\nPress_Time=" +
                               std::to_string(pressMs) + "\nUse_Square=1\nPointer_Tolerance=40\n"))
        return false;
    std::vector<int> arr;
    bool two = false;
    const int cell = 3 * g_cols + 5;
    if (!PassEyeAt(arr, g_piece / 2, g_piece / 2) || !SelectCell(cell, arr, two))
        return false;
    const Rect c = CellRect(cell);
    for (int i = 0; i < 10; ++i)
    {
        SleepMs(pressMs / 2);
        if (!MoveTo(c.x + c.w / 2 + i % 2, c.y + c.h / 2))
            return false;
    }
    // A press would have taken the bar away.
    if (!ButtonUp(GrabBoard(), BarBeside(cell).nearBtn, arr))
        return Why("a pointer resting at the centre of cell " + std::to_string(cell) +
                   " pressed a button of its bar");
    StopGame();
    std::printf("half a piece of tolerance: the eye entered, nothing pressed from a centre\n");
    return true;
}

bool Play(const std::string& puzzle)
{
    if (!UseBoard(COLS, ROWS, PIECE))
        return false;
    g_reduced = ReducedView(g_solved);
    return AllOff(puzzle) && LargeButtons(puzzle) && Pace(puzzle) && Undo(puzzle) &&
           HalfAPieceOfTolerance(puzzle);
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s PATH_TO_PUZZLE ASSETS_DIR\n", argv[0]);
        return 2;
    }
    g_assets = argv[2];
    return RunDriver(2, argv, "e2e_assist", COLS * PIECE, ROWS * PIECE + 160, Play);
}
