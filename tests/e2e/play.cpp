// play.cpp: playing the game from outside: reading the board off the screen, selecting, pressing, swapping.
#include "play.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int g_cols = 0, g_rows = 0, g_piece = 0;
int g_button = 72;
std::function<bool(int, const Shot&)> g_whileBarUp;
wxImage g_solved;
int g_current = -1;
std::function<void(int, const Shot&)> g_whileSelecting;

namespace
{
const unsigned char FILL[3] = {234, 234, 238};
}

// Smooth gradients with a hue step per board cell and a fine check, so that every
// piece differs from every other all over its area; no pixel is near black, red or
// white, which the frames use, nor near the light grey of the buttons.
wxImage MakePicture(int variant)
{
    wxImage image(PIC_W, PIC_H);
    unsigned char* p = image.GetData();
    for (int y = 0; y < PIC_H; ++y)
        for (int x = 0; x < PIC_W; ++x)
        {
            const int cell = (x + PLACE) / g_piece + g_cols * ((y + PLACE) / g_piece);
            const int check = ((x / 10 + y / 10) % 2) * 14;
            const unsigned char rgb[3] = {
                static_cast<unsigned char>(40 + x * 180 / (PIC_W - 1)),
                static_cast<unsigned char>(40 + y * 120 / (PIC_H - 1) + check),
                static_cast<unsigned char>(30 + cell * 8 + check)};
            // Other pictures take the same channels in another order.
            for (int c = 0; c < 3; ++c)
                *p++ = rgb[(c + variant) % 3];
        }
    return image;
}

wxImage MakeSolvedBoard(const wxImage& picture)
{
    wxImage board(BoardW(), BoardH());
    unsigned char* p = board.GetData();
    for (int i = 0; i < BoardW() * BoardH(); ++i)
        std::memcpy(p + 3 * i, FILL, 3);
    board.Paste(picture, PLACE, PLACE);
    return board;
}

wxImage ReducedView(const wxImage& board)
{
    return board.Scale(PIC_W - 2 * EYE, PIC_H - 2 * EYE, wxIMAGE_QUALITY_NORMAL);
}

bool UseBoard(int cols, int rows, int piece)
{
    g_cols = cols;
    g_rows = rows;
    g_piece = piece;
    // The picture's hue steps follow the cells: one of its own for each board.
    const wxImage picture = MakePicture();
    g_solved = MakeSolvedBoard(picture);
    return picture.SaveFile(g_dir + "/picture.png", wxBITMAP_TYPE_PNG) ||
           Why("cannot write the picture");
}

Shot GrabBoard()
{
    return Grab(0, g_top, BoardW(), BoardH());
}

const unsigned char* Solved(int x, int y)
{
    return g_solved.GetData() + 3 * (static_cast<size_t>(y) * BoardW() + x);
}

Rect CellRect(int cell)
{
    return {(cell % g_cols) * g_piece, (cell / g_cols) * g_piece, g_piece, g_piece};
}

int CellAt(int x, int y)
{
    return x / g_piece + g_cols * (y / g_piece);
}

// What the board shows at (x, y) with the pieces arranged as arr (arr[cell] = piece).
const unsigned char* Expected(const std::vector<int>& arr, int x, int y)
{
    const Rect piece = CellRect(arr[CellAt(x, y)]);
    return Solved(piece.x + x % g_piece, piece.y + y % g_piece);
}

// --- reading the board ----------------------------------------------------------

// Inner pixels of cell that differ from piece, stopping at limit. The border of a
// cell is left out: frames are drawn on it.
int CellMismatch(const Shot& shot, int cell, int piece, int limit)
{
    const Rect c = CellRect(cell), p = CellRect(piece);
    int bad = 0;
    for (int y = 8; y < g_piece - 8; y += 3)
        for (int x = 8; x < g_piece - 8; x += 3)
        {
            if (!Near(shot.At(c.x + x, g_top + c.y + y), Solved(p.x + x, p.y + y), 6) &&
                ++bad >= limit)
                return bad;
        }
    return bad;
}

// Which piece lies in each cell, or an empty vector while the board does not show
// a whole arrangement (original view, a bar, a drawing half done).
std::vector<int> ReadBoard(const Shot& shot)
{
    std::vector<int> arr(Cells(), -1);
    std::vector<bool> used(Cells(), false);
    for (int cell = 0; cell < Cells(); ++cell)
    {
        for (int piece = 0; piece < Cells() && arr[cell] < 0; ++piece)
            if (!used[piece] && CellMismatch(shot, cell, piece, 3) < 3)
                arr[cell] = piece;
        if (arr[cell] < 0)
            return {};
        used[arr[cell]] = true;
    }
    return arr;
}

// Pixels of the board that differ from the solved picture, all over each cell but
// the two outer pixel rings, where the frame of the current cell may be drawn.
long SolvedMismatch(const Shot& shot)
{
    long bad = 0;
    for (int y = 0; y < BoardH(); ++y)
        for (int x = 0; x < BoardW(); ++x)
        {
            const int cx = x % g_piece, cy = y % g_piece;
            if (cx < 2 || cy < 2 || cx >= g_piece - 2 || cy >= g_piece - 2)
                continue;
            bad += !Near(shot.At(x, g_top + y), Solved(x, y), 0);
        }
    return bad;
}

int Wrong(const std::vector<int>& arr)
{
    int n = 0;
    for (int k = 0; k < Cells(); ++k)
        n += arr[k] != k;
    return n;
}

std::string ArrText(const std::vector<int>& arr)
{
    std::string text;
    for (int v : arr)
        text += std::to_string(v) + " ";
    return text;
}

double Covered(const Shot& shot, Rect r, const std::vector<int>& arr)
{
    int all = 0, differ = 0;
    for (int y = r.y + 4; y < r.y + r.h - 4; y += 2)
        for (int x = r.x + 4; x < r.x + r.w - 4; x += 2)
        {
            ++all;
            differ += !Near(shot.At(x, g_top + y), Expected(arr, x, y), 12);
        }
    return all ? static_cast<double>(differ) / all : 0;
}

// Share of the top outline of cell drawn in the colour that pick accepts.
double TopEdge(const Shot& shot, int cell, const std::function<bool(const unsigned char*)>& pick)
{
    const Rect c = CellRect(cell);
    double best = 0;
    for (int y = c.y; y <= c.y + 1; ++y)
    {
        int hits = 0, all = 0;
        for (int x = c.x + 12; x < c.x + g_piece - 12; ++x, ++all)
            hits += pick(shot.At(x, g_top + y));
        best = std::max(best, static_cast<double>(hits) / all);
    }
    return best;
}

bool IsRed(const unsigned char* p)
{
    return p[0] > 200 && p[1] < 70 && p[2] < 70;
}

bool IsBlack(const unsigned char* p)
{
    return p[0] < 25 && p[1] < 25 && p[2] < 25;
}

// --- the bar ------------------------------------------------------------------

namespace
{
int g_seenCell = -1;
BarPlace g_seenBar;

bool OnBoard(const Rect& r)
{
    return r.x > 0 && r.y >= 0 && r.x + r.w <= BoardW() && r.y + r.h <= BoardH();
}
}

// The design's place first, then the sides a pointer may come from; above and
// below a bar of two buttons may stand further left than one of one. Buttons
// larger than their own size stand wholly on the board, beside the cell as
// level with it as the board lets them; where they find no place the game
// draws them at their own size, whose places follow.
std::vector<BarPlace> BarPlaces(int cell)
{
    const Rect c = CellRect(cell);
    std::vector<BarPlace> places;
    for (int b : {g_button, 72})
    {
        if (b == 72 && g_button == 72 && !places.empty())
            break;
        const int y = b > 72 ? std::min(c.y, BoardH() - b) : c.y;
        const BarPlace right{{c.x + c.w, y, b, b}, {c.x + c.w + b, y, b, b}};
        const BarPlace left{{c.x - b, y, b, b}, {c.x - 2 * b, y, b, b}};
        if (BoardW() - (c.x + c.w) - 2 * b > 0)
            places.insert(places.end(), {right, left});
        else
            places.insert(places.end(), {left, right});
        for (int row : {c.y - b, c.y + c.h})
            for (int width : {2 * b, b})
            {
                const int x = std::max(1, std::min(c.x, BoardW() - width));
                places.push_back({{x, row, b, b}, {x + b, row, b, b}});
            }
    }
    // Only the first place may reach beyond the board.
    places.erase(std::remove_if(places.begin() + 1, places.end(),
                                [](const BarPlace& p) { return !OnBoard(p.nearBtn); }),
                 places.end());
    return places;
}

BarPlace BarBeside(int cell)
{
    return cell == g_seenCell ? g_seenBar : BarPlaces(cell).front();
}

bool FindBar(const Shot& shot, int cell, const std::vector<int>& arr, bool& twoButtons)
{
    const std::vector<BarPlace> places = BarPlaces(cell);
    for (bool two : {true, false})
        for (const BarPlace& place : places)
            if (ButtonUp(shot, place.nearBtn, arr) &&
                (!two || ((&place == &places.front() || OnBoard(place.farBtn)) &&
                          ButtonUp(shot, place.farBtn, arr))))
            {
                g_seenCell = cell;
                g_seenBar = place;
                twoButtons = two;
                return true;
            }
    return false;
}

bool ButtonUp(const Shot& shot, Rect r, const std::vector<int>& arr)
{
    return Covered(shot, r, arr) > 0.5;
}

bool ButtonGone(const Shot& shot, Rect r, const std::vector<int>& arr)
{
    return Covered(shot, r, arr) < 0.02;
}

// --- playing ----------------------------------------------------------------------

// Takes the pointer more than 5 px inside cell and waits for its red frame, so
// that the game has seen the crossing before anything else happens.
bool EnterCell(int cell)
{
    const Rect c = CellRect(cell);
    if (!MoveTo(c.x + c.w / 2, c.y + c.h / 2))
        return false;
    g_current = cell;
    return WaitFor([&] { return TopEdge(GrabBoard(), cell, IsRed) > 0.8; }, 15000,
                   "the red frame on cell " + std::to_string(cell));
}

// A cell other than avoid, never the top-left one (that one is the eye).
int OtherCell(int avoid)
{
    return avoid == Cells() - 2 ? Cells() - 1 : Cells() - 2;
}

// Rests on cell until its bar springs up; tells whether it has two buttons.
bool SelectCell(int cell, const std::vector<int>& arr, bool& twoButtons)
{
    // A bar has already been raised for the current cell: only a move into
    // another cell lets a new one come.
    if (g_current == cell && !EnterCell(OtherCell(cell)))
        return false;
    if (!EnterCell(cell))
        return false;
    const Rect c = CellRect(cell);
    // The select time counts from a later motion event on the cell: nudge now and
    // then (a running select timer is never restarted by it).
    const int nudge[4][2] = {{3, 2}, {-3, 4}, {5, -3}, {-4, -5}};
    auto nudger = [&](int round) {
        if (round % 16 == 0)
            MoveTo(c.x + c.w / 2 + nudge[(round / 16) % 4][0],
                   c.y + c.h / 2 + nudge[(round / 16) % 4][1]);
    };
    nudger(0);
    if (!WaitFor(
            [&] {
                const Shot shot = GrabBoard();
                if (g_whileSelecting)
                    g_whileSelecting(cell, shot);
                bool two = false;
                if (FindBar(shot, cell, arr, two))
                {
                    // Both buttons are drawn at once; look again to be sure.
                    SleepMs(60);
                    return FindBar(GrabBoard(), cell, arr, twoButtons);
                }
                return false;
            },
            20000, "the bar beside cell " + std::to_string(cell), nudger))
        return false;
    return true;
}

// Rests on a button of the bar beside cell until the bar is taken away. Under the
// bar the board then shows arr, or after when the press has changed the cells there.
// The pointer stays put: after the last swap any motion would replace the win text.
bool PressButton(Rect button, int cell, const std::vector<int>& arr,
                 const std::vector<int>& after)
{
    const BarPlace bar = BarBeside(cell);
    const int cx = button.x + button.w / 2, cy = button.y + button.h / 2;
    if (!MoveTo(cx, cy))
        return false;
    SleepMs(40);
    if (!MoveTo(cx + 2, cy + 2))
        return false;
    g_current = CellAt(g_px, g_py);
    return WaitFor(
        [&] {
            const Shot shot = GrabBoard();
            for (const std::vector<int>* board : {&arr, &after})
                if (ButtonGone(shot, bar.nearBtn, *board) && ButtonGone(shot, bar.farBtn, *board))
                    return true;
            return false;
        },
        15000, "the press on the button beside cell " + std::to_string(cell));
}

// Clips cell `from` and swaps it with cell `to`.
bool SwapCells(int from, int to, const std::vector<int>& arr)
{
    bool two = false;
    if (!SelectCell(from, arr, two))
        return false;
    const BarPlace bar = BarBeside(from);
    // With a clip still held from an earlier try the bar has two buttons; the
    // clip button is then the far one.
    if (!PressButton(two ? bar.farBtn : bar.nearBtn, from, arr, arr))
        return false;
    if (!WaitFor([&] { return TopEdge(GrabBoard(), from, IsBlack) > 0.2; }, 10000,
                 "the dashed frame of the clipped cell " + std::to_string(from)))
        return false;

    if (!SelectCell(to, arr, two))
        return false;
    if (!two)
        return Why("the bar beside cell " + std::to_string(to) + " has no swap button");
    if (g_whileBarUp && !g_whileBarUp(to, GrabBoard()))
        return false;
    std::vector<int> after = arr;
    std::swap(after[from], after[to]);
    if (!PressButton(BarBeside(to).nearBtn, to, arr, after))
        return false;
    return WaitFor(
        [&] {
            const Shot shot = GrabBoard();
            return CellMismatch(shot, to, after[to], 3) < 3 &&
                   CellMismatch(shot, from, after[from], 3) < 3;
        },
        10000, "cells " + std::to_string(from) + " and " + std::to_string(to) + " to swap");
}

// Reads the arrangement once the board shows one, taking a stray bar away first.
bool Settle(std::vector<int>& arr)
{
    if (WaitFor([&] { return !(arr = ReadBoard(GrabBoard())).empty(); }, 3000, "the board"))
        return true;
    if (!EnterCell(OtherCell(g_current)))
        return false;
    return WaitFor([&] { return !(arr = ReadBoard(GrabBoard())).empty(); }, 10000,
                   "a readable board");
}

// Finds the board in the original view (the reduced picture at the eye's size in
// from the board's corner) and returns its top row on the screen.
bool FindOriginalView(const wxImage& reduced)
{
    const Shot shot = GrabScreen();
    const int rw = reduced.GetWidth(), rh = reduced.GetHeight();
    const unsigned char* data = reduced.GetData();
    for (int top = 0; top + BoardH() <= g_screenH; ++top)
    {
        int bad = 0, all = 0;
        for (int j = 4; j < rh - 4 && bad < 10; j += rh / 12)
            for (int i = 4; i < rw - 4 && bad < 10; i += rw / 20, ++all)
                bad += !Near(shot.At(EYE + i, top + EYE + j), data + 3 * (j * rw + i), 6);
        if (bad < 10 && bad * 20 < all)
        {
            g_top = top;
            return true;
        }
    }
    return false;
}

// Moves onto the eye cell and off it, and waits for the game view.
bool PassEye(std::vector<int>& arr)
{
    return PassEyeAt(arr, EYE, EYE);
}

bool PassEyeAt(std::vector<int>& arr, int x, int y)
{
    const Rect status{BoardW() / 2, BoardH(), BoardW() / 2 - 40, 40};
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // Motion events waiting together reach the game as the last one alone: the
        // pointer rests on the eye, moving a little, before it leaves. The first motion
        // event also writes the status text, a sign that the game is taking events.
        const Shot before = Grab(status.x, g_top + status.y, status.w, status.h);
        if (!MoveTo(x, y))
            return false;
        WaitFor(
            [&] {
                return Grab(status.x, g_top + status.y, status.w, status.h).rgb != before.rgb;
            },
            attempt == 0 ? 10000 : 0, "the status text");
        for (int i = 1; i <= 3 * (attempt + 1); ++i)
        {
            SleepMs(100);
            if (!MoveTo(x + i, y + 2 * i))
                return false;
        }
        SleepMs(200 * (attempt + 1));
        if (!GameAlive())
            return Why("the game ended");
        if (!MoveTo(400, 400))
            return false;
        g_current = CellAt(400, 400);
        if (WaitFor(
                [&] {
                    arr = ReadBoard(GrabBoard());
                    return !arr.empty() && arr[0] == 0;
                },
                20000, "the game view"))
            return true;
        std::printf("the view did not change, passing the eye again\n");
    }
    return false;
}

bool Solve(std::vector<int>& arr, Clock::time_point start)
{
    // A player's swap is what announces the win: an unshuffled board gets one.
    if (Wrong(arr) == 0)
    {
        if (!SwapCells(2, 1, arr) || !Settle(arr))
            return false;
    }

    for (int k = 1; k < Cells(); ++k)
    {
        for (int attempt = 0; arr[k] != k; ++attempt)
        {
            if (attempt == 4)
                return Why("cell " + std::to_string(k) + " never got its piece");
            const int from = static_cast<int>(std::find(arr.begin(), arr.end(), k) - arr.begin());
            const bool done = SwapCells(from, k, arr);
            if (!done)
                std::printf("cell %d: %s; trying again\n", k, g_error.c_str());
            if (!Settle(arr))
                return false;
            if (done && arr[k] == k)
                std::printf("cell %d: piece brought from cell %d (%.1f s)\n", k, from,
                            Seconds(start));
        }
    }

    return true;
}

bool ToOriginalView(const wxImage& reduced)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (!MoveTo(EYE, EYE))
            return false;
        for (int i = 1; i <= 3 * (attempt + 1); ++i)
        {
            SleepMs(100);
            if (!MoveTo(EYE + i, EYE + 2 * i))
                return false;
        }
        SleepMs(200 * (attempt + 1));
        if (!MoveTo(BoardW() / 2, BoardH() * 3 / 4))
            return false;
        if (WaitFor([&] { return FindOriginalView(reduced); }, 10000, "the original view"))
            return true;
    }
    return false;
}
