// e2e_win.cpp: starts the built game on a generated picture and wins it by resting a real pointer.
//
// Usage: e2e_win PATH_TO_PUZZLE (under an X server of at least 960x800, e.g. xvfb-run).
// The pointer is moved with xdotool only; what the game shows is read back from the
// screen. Exit 0 when the board is solved on screen and the status bar announces the win.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/statusbr.h>

extern char** environ;

namespace
{
// Piece_Size 160 on a 950x630 picture fits with a scale of exactly 1: a 960x640
// board of 6x4 cells, the picture placed at (5, 5) on the grey fill.
const int COLS = 6, ROWS = 4, CELLS = COLS * ROWS, PIECE = 160;
const int BOARD_W = COLS * PIECE, BOARD_H = ROWS * PIECE;
const int PIC_W = 950, PIC_H = 630, PLACE = 5;
const int EYE = 76, BUTTON = 72, BAR_ROOM = 144;
const unsigned char FILL[3] = {234, 234, 238};

using Clock = std::chrono::steady_clock;

struct Rect
{
    int x, y, w, h;
};

// A piece of the screen as 8-bit RGB, in screen coordinates.
struct Shot
{
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* At(int x, int y) const
    {
        return &rgb[3 * (static_cast<size_t>(y - y0) * w + (x - x0))];
    }
};

Display* g_dpy = nullptr;
int g_screenW = 0, g_screenH = 0;
pid_t g_game = -1;
std::string g_dir;
std::string g_error;
wxImage g_solved;  // the board as it looks when solved, 960x640
int g_top = -1;    // screen row of the board's top; the board starts at screen x 0
int g_current = -1; // the game's current cell as far as the pointer has told it
int g_px = -1, g_py = -1; // last pointer position, board coordinates

bool Why(const std::string& what)
{
    g_error = what;
    return false;
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int MaskShift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

Shot Grab(int x, int y, int w, int h)
{
    Shot shot;
    x = std::max(0, x);
    y = std::max(0, y);
    w = std::min(w, g_screenW - x);
    h = std::min(h, g_screenH - y);
    if (w <= 0 || h <= 0)
        return shot;
    XImage* image = XGetImage(g_dpy, DefaultRootWindow(g_dpy), x, y, w, h, AllPlanes, ZPixmap);
    if (!image)
        return shot;
    shot.x0 = x;
    shot.y0 = y;
    shot.w = w;
    shot.h = h;
    shot.rgb.resize(static_cast<size_t>(w) * h * 3);
    const int rs = MaskShift(image->red_mask), gs = MaskShift(image->green_mask),
              bs = MaskShift(image->blue_mask);
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    unsigned char* out = shot.rgb.data();
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            unsigned long p;
            if (direct)
            {
                uint32_t v;
                std::memcpy(&v, image->data + j * image->bytes_per_line + i * 4, 4);
                p = v;
            }
            else
                p = XGetPixel(image, i, j);
            *out++ = static_cast<unsigned char>((p & image->red_mask) >> rs);
            *out++ = static_cast<unsigned char>((p & image->green_mask) >> gs);
            *out++ = static_cast<unsigned char>((p & image->blue_mask) >> bs);
        }
    XDestroyImage(image);
    return shot;
}

Shot GrabScreen()
{
    return Grab(0, 0, g_screenW, g_screenH);
}

Shot GrabBoard()
{
    return Grab(0, g_top, BOARD_W, BOARD_H);
}

bool SaveShot(const Shot& shot, const std::string& path)
{
    if (shot.w == 0)
        return false;
    wxImage image(shot.w, shot.h);
    std::memcpy(image.GetData(), shot.rgb.data(), shot.rgb.size());
    return image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

bool Near(const unsigned char* a, const unsigned char* b, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

// --- the picture -----------------------------------------------------------

// Smooth gradients with a hue step per board cell and a fine check, so that every
// piece differs from every other all over its area; no pixel is near black, red or
// white, which the frames use, nor near the light grey of the buttons.
wxImage MakePicture()
{
    wxImage image(PIC_W, PIC_H);
    unsigned char* p = image.GetData();
    for (int y = 0; y < PIC_H; ++y)
        for (int x = 0; x < PIC_W; ++x)
        {
            const int cell = (x + PLACE) / PIECE + COLS * ((y + PLACE) / PIECE);
            const int check = ((x / 10 + y / 10) % 2) * 14;
            *p++ = static_cast<unsigned char>(40 + x * 180 / (PIC_W - 1));
            *p++ = static_cast<unsigned char>(40 + y * 120 / (PIC_H - 1) + check);
            *p++ = static_cast<unsigned char>(30 + cell * 8 + check);
        }
    return image;
}

wxImage MakeSolvedBoard(const wxImage& picture)
{
    wxImage board(BOARD_W, BOARD_H);
    unsigned char* p = board.GetData();
    for (int i = 0; i < BOARD_W * BOARD_H; ++i)
        std::memcpy(p + 3 * i, FILL, 3);
    board.Paste(picture, PLACE, PLACE);
    return board;
}

const unsigned char* Solved(int x, int y)
{
    return g_solved.GetData() + 3 * (static_cast<size_t>(y) * BOARD_W + x);
}

Rect CellRect(int cell)
{
    return {(cell % COLS) * PIECE, (cell / COLS) * PIECE, PIECE, PIECE};
}

int CellAt(int x, int y)
{
    return x / PIECE + COLS * (y / PIECE);
}

// What the board shows at (x, y) with the pieces arranged as arr (arr[cell] = piece).
const unsigned char* Expected(const std::vector<int>& arr, int x, int y)
{
    const Rect piece = CellRect(arr[CellAt(x, y)]);
    return Solved(piece.x + x % PIECE, piece.y + y % PIECE);
}

// --- processes ---------------------------------------------------------------

bool Spawn(const std::vector<std::string>& args, pid_t& pid)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

bool GameAlive()
{
    if (g_game <= 0)
        return false;
    int status = 0;
    if (waitpid(g_game, &status, WNOHANG) == 0)
        return true;
    g_game = -1;
    return false;
}

void StopGame()
{
    if (g_game <= 0)
        return;
    kill(g_game, SIGTERM);
    const auto start = Clock::now();
    int status = 0;
    while (waitpid(g_game, &status, WNOHANG) == 0)
    {
        if (Seconds(start) > 10)
        {
            kill(g_game, SIGKILL);
            waitpid(g_game, &status, 0);
            break;
        }
        SleepMs(20);
    }
    g_game = -1;
}

bool StartGame(const std::string& puzzle)
{
    const pid_t pid = fork();
    if (pid < 0)
        return Why("fork failed");
    if (pid == 0)
    {
        // The game takes its settings and picture from the folder it starts in.
        if (chdir(g_dir.c_str()) != 0)
            _exit(126);
        execl(puzzle.c_str(), puzzle.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    g_game = pid;
    return true;
}

// Moves the pointer to board point (x, y), with xdotool and nothing else.
bool MoveTo(int x, int y)
{
    pid_t pid;
    if (!Spawn({"xdotool", "mousemove", std::to_string(x), std::to_string(g_top + y)}, pid))
        return Why("cannot run xdotool");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Why("xdotool mousemove failed");
    g_px = x;
    g_py = y;
    return true;
}

// Polls pred every few ms until it holds, the game dies or timeoutMs passes. tick,
// when given, runs between polls (for nudging the pointer).
bool WaitFor(const std::function<bool()>& pred, int timeoutMs, const std::string& what,
             const std::function<void(int)>& tick = nullptr)
{
    const auto start = Clock::now();
    for (int round = 0;; ++round)
    {
        if (!GameAlive())
            return Why("the game ended while waiting for " + what);
        if (pred())
            return true;
        if (Seconds(start) * 1000 > timeoutMs)
            return Why("timed out waiting for " + what);
        SleepMs(25);
        if (tick)
            tick(round + 1);
    }
}

// --- reading the board ----------------------------------------------------------

// Inner pixels of cell that differ from piece, stopping at limit. The border of a
// cell is left out: frames are drawn on it.
int CellMismatch(const Shot& shot, int cell, int piece, int limit)
{
    const Rect c = CellRect(cell), p = CellRect(piece);
    int bad = 0;
    for (int y = 8; y < PIECE - 8; y += 3)
        for (int x = 8; x < PIECE - 8; x += 3)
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
    std::vector<int> arr(CELLS, -1);
    std::vector<bool> used(CELLS, false);
    for (int cell = 0; cell < CELLS; ++cell)
    {
        for (int piece = 0; piece < CELLS && arr[cell] < 0; ++piece)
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
    for (int y = 0; y < BOARD_H; ++y)
        for (int x = 0; x < BOARD_W; ++x)
        {
            const int cx = x % PIECE, cy = y % PIECE;
            if (cx < 2 || cy < 2 || cx >= PIECE - 2 || cy >= PIECE - 2)
                continue;
            bad += !Near(shot.At(x, g_top + y), Solved(x, y), 0);
        }
    return bad;
}

int Wrong(const std::vector<int>& arr)
{
    int n = 0;
    for (int k = 0; k < CELLS; ++k)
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

// Share of pixels inside r (its outline left out) that differ from the arranged board.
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
        for (int x = c.x + 12; x < c.x + PIECE - 12; ++x, ++all)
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

// Where the buttons of the bar beside cell go: the near one touches the cell (the
// lone clip button, or swap on a two-button bar), the far one is the clip button
// of a two-button bar.
struct BarPlace
{
    Rect nearBtn, farBtn;
};

BarPlace BarBeside(int cell)
{
    const Rect c = CellRect(cell);
    if (BOARD_W - (c.x + c.w) - BAR_ROOM > 0)
        return {{c.x + c.w, c.y, BUTTON, BUTTON}, {c.x + c.w + BUTTON, c.y, BUTTON, BUTTON}};
    return {{c.x - BUTTON, c.y, BUTTON, BUTTON}, {c.x - 2 * BUTTON, c.y, BUTTON, BUTTON}};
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
    return avoid == 14 ? 15 : 14;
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
    const BarPlace bar = BarBeside(cell);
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
                if (ButtonUp(GrabBoard(), bar.nearBtn, arr))
                {
                    // Both buttons are drawn at once; look again to be sure.
                    SleepMs(60);
                    const Shot again = GrabBoard();
                    twoButtons = ButtonUp(again, bar.farBtn, arr);
                    return ButtonUp(again, bar.nearBtn, arr);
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
    for (int top = 0; top + BOARD_H <= g_screenH; ++top)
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

// Moves onto the eye cell and off it into cell 14, and waits for the game view.
bool PassEye(std::vector<int>& arr)
{
    const Rect status{BOARD_W / 2, BOARD_H, BOARD_W / 2 - 40, 40};
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // Motion events waiting together reach the game as the last one alone: the
        // pointer rests on the eye, moving a little, before it leaves. The first motion
        // event also writes the status text, a sign that the game is taking events.
        const Shot before = Grab(status.x, g_top + status.y, status.w, status.h);
        if (!MoveTo(EYE, EYE))
            return false;
        WaitFor(
            [&] {
                return Grab(status.x, g_top + status.y, status.w, status.h).rgb != before.rgb;
            },
            attempt == 0 ? 10000 : 0, "the status text");
        for (int i = 1; i <= 3 * (attempt + 1); ++i)
        {
            SleepMs(100);
            if (!MoveTo(EYE + i, EYE + 2 * i))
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

// --- the win text -------------------------------------------------------------

class DriverApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

void Pump(int ms)
{
    const auto start = Clock::now();
    do
    {
        wxTheApp->Yield(true);
        SleepMs(5);
    } while (Seconds(start) * 1000 < ms);
}

// Renders the win text in a status bar of our own with the same width, and looks
// for it (up to the end of "Time:", before the time itself) in the game's status
// bar below the board on the final screen.
bool StatusShowsWin(const Shot& final)
{
    wxFrame* ref = new wxFrame(nullptr, wxID_ANY, "reference", wxPoint(0, 0), wxDefaultSize);
    wxStatusBar* bar = ref->CreateStatusBar(2);
    ref->SetClientSize(BOARD_W, 100);
    ref->SetStatusText("You Do It ! Time:", 1);
    ref->Show(true);
    wxRect field;
    Shot shot;
    wxPoint origin, frameAt;
    int textEnd = -1;
    const auto start = Clock::now();
    while (textEnd < 0 && Seconds(start) < 30)
    {
        Pump(100);
        if (!ref->IsShownOnScreen() || !bar->GetFieldRect(1, field))
            continue;
        origin = bar->GetScreenPosition();
        frameAt = ref->GetScreenPosition();
        const wxSize size = bar->GetSize();
        shot = Grab(origin.x, origin.y, size.x, size.y);
        if (shot.w != size.x || shot.h != size.y)
            continue;
        // The text ends at the last column in field 1 that is not the background.
        const unsigned char* bg =
            shot.At(origin.x + field.x + field.width - 60, origin.y + size.y / 2);
        for (int x = field.x; x < field.x + field.width - 80; ++x)
            for (int y = 0; y < size.y; ++y)
                if (!Near(shot.At(origin.x + x, origin.y + y), bg, 0))
                {
                    textEnd = std::max(textEnd, x);
                    break;
                }
    }
    const int width = ref->GetSize().x;
    ref->Destroy();
    Pump(50);
    if (textEnd < 0)
        return Why("the reference status bar showed no text");
    if (width != BOARD_W)
        return Why("the reference frame is " + std::to_string(width) + " wide");
    // Columns from the start of field 1 to just past "Time:", the bar's full height;
    // both frames stand at the screen's left edge.
    const int x0 = origin.x + field.x, x1 = origin.x + textEnd + 3;
    for (int top = g_top + BOARD_H; top + shot.h <= final.y0 + final.h; ++top)
    {
        bool same = true;
        for (int y = 0; y < shot.h && same; ++y)
            for (int x = x0; x < x1 && same; ++x)
                same = Near(final.At(x - frameAt.x, top + y), shot.At(x, shot.y0 + y), 0);
        if (same)
        {
            std::printf("status bar shows the win text (columns %d to %d, row %d)\n", x0, x1 - 1,
                        top);
            return true;
        }
    }
    return Why("the game's status bar does not show \"You Do It ! Time:\" (final screen: " +
               g_dir + "/final.png)");
}

// --- the run ------------------------------------------------------------------

bool WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

bool Play(const std::string& puzzle)
{
    const wxImage picture = MakePicture();
    g_solved = MakeSolvedBoard(picture);
    if (!picture.SaveFile(g_dir + "/picture.png", wxBITMAP_TYPE_PNG))
        return Why("cannot write the picture");
    if (!WriteFile(g_dir + "/Puzzle.ini",
                   "Piece_Size=160\nSelect_Time=250\nPress_Time=250\nUse_Square=1\n"))
        return Why("cannot write Puzzle.ini");

    const auto start = Clock::now();
    if (!StartGame(puzzle))
        return false;

    // The original view: the solved board reduced by twice the eye's size, placed at
    // the eye's size from the corner. It shows once the shuffle is over.
    const wxImage reduced =
        g_solved.Scale(PIC_W - 2 * EYE, PIC_H - 2 * EYE, wxIMAGE_QUALITY_NORMAL);
    if (!WaitFor([&] { return FindOriginalView(reduced); }, 90000, "the original view"))
        return false;
    std::printf("original view shown after %.1f s, board top at screen row %d\n",
                Seconds(start), g_top);
    SaveShot(GrabScreen(), g_dir + "/original_view.png");

    std::vector<int> arr;
    if (!PassEye(arr))
        return false;
    std::printf("game view: %d pieces in a wrong place: %s\n", Wrong(arr), ArrText(arr).c_str());

    // A player's swap is what announces the win: an unshuffled board gets one.
    if (Wrong(arr) == 0)
    {
        if (!SwapCells(2, 1, arr) || !Settle(arr))
            return false;
    }

    for (int k = 1; k < CELLS; ++k)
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
    if (!StatusShowsWin(final))
        return false;
    std::printf("won in %.1f s\n", Seconds(start));
    return true;
}

void RemoveDir(const std::string& dir)
{
    for (const char* name :
         {"picture.png", "Puzzle.ini", "original_view.png", "final.png", "last_screen.png"})
        unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s PATH_TO_PUZZLE\n", argv[0]);
        return 2;
    }
    // Progress lines survive a run that the sanitizers end from an exit handler.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    char* puzzle = realpath(argv[1], nullptr);
    if (!puzzle)
    {
        std::fprintf(stderr, "no program at %s\n", argv[1]);
        return 1;
    }
    const std::string program = puzzle;
    free(puzzle);

    setenv("GDK_BACKEND", "x11", 0);
    g_dpy = XOpenDisplay(nullptr);
    if (!g_dpy)
    {
        std::fprintf(stderr, "no X display (run under xvfb-run -a -s '-screen 0 1600x1200x24')\n");
        return 1;
    }
    g_screenW = DisplayWidth(g_dpy, DefaultScreen(g_dpy));
    g_screenH = DisplayHeight(g_dpy, DefaultScreen(g_dpy));
    if (g_screenW < BOARD_W || g_screenH < BOARD_H + 160)
    {
        std::fprintf(stderr, "the screen (%dx%d) is too small for the board\n", g_screenW,
                     g_screenH);
        return 1;
    }

    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new DriverApp);
    if (!wxEntryStart(wxArgc, wxArgv))
        return 1;
    wxTheApp->CallOnInit();
    wxImage::AddHandler(new wxPNGHandler);
    int result = 1;
    {
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);

        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/e2e_win.XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data()))
            std::fprintf(stderr, "cannot make a temporary folder\n");
        else
        {
            g_dir = buf.data();
            const bool won = Play(program);
            if (won)
            {
                std::printf("e2e_win: passed\n");
                StopGame();
                // E2E_WIN_KEEP keeps the folder with its screenshots for a look.
                if (getenv("E2E_WIN_KEEP"))
                    std::printf("screenshots kept in %s\n", g_dir.c_str());
                else
                    RemoveDir(g_dir);
                result = 0;
            }
            else
            {
                const std::string path = g_dir + "/last_screen.png";
                SaveShot(GrabScreen(), path);
                StopGame();
                std::printf("e2e_win: FAILED: %s\nlast screen: %s\n", g_error.c_str(),
                            path.c_str());
            }
        }
    }
    XCloseDisplay(g_dpy);
    wxEntryCleanup();
    return result;
}
