// e2e_shaky.cpp: seeded models of real pointers (real XTest motion, 60 a second) play the game, and a reader only looks.
//
// Usage (under an X server of at least 960x800):
//   e2e_shaky PUZZLE             tracking loss on the 12x8 board of 80-px pieces at a dwell of
//                                600 ms, at the settings the game offers: fails unless 95 in 100
//                                selects and presses take effect, no wrong piece is selected, no
//                                piece moves and the view never switches unasked
//   e2e_shaky PUZZLE --reading [--dwell MS]
//                                60 s of only looking at a dwell of 600 ms (or MS) at the settings
//                                the game offers: fails if the view switches or a piece moves
//   e2e_shaky PUZZLE --measure [--model NAME,...] [--piece 80|160] [--dwell MS,...]
//                     [--settings offered|zero] [--swaps N | --game] [--seed N]
//                     [--reading [--view]]
//                                prints the table of figures as Markdown, one row a run;
//                                --view reads the original view for 300 s, all its
//                                buttons on, after one swap
//
// Each rest is held for the dwell time and 250 ms more, whatever the settings; the
// model moves the pointer on its own clock (a frame it is late for is skipped, not
// sent late). "The settings the game offers" are found as a carer finds them: the
// game is played with every setting 0 until 20 rests have done their work, the
// Assistance dialog is opened and its offer taken (it measures the wander and
// offers a tolerance, and larger buttons for a wander beyond a quarter of them); the
// run then plays at that tolerance and button size, a memory of 500 ms and
// Eye_Dwell=1, each in a fresh game.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "play.h"
#include "pointer_models.h"

namespace
{
const int HOLD_EXTRA_MS = 250;
const int OFFERED_MEMORY_MS = 500;
// Rests that must have done their work before the dialog's offer is read.
const int CALIBRATION_RESTS = 20;

struct Config
{
    PointerModel model = PointerModel::TrackingLoss;
    int piece = 80;
    int dwell = 600;
    bool bOffered = true;
    // Swaps tried before the run ends; 0 plays the whole game.
    int swaps = 15;
    uint64_t seed = 1;
};

// What the Assistance dialog offered and the run plays with: a tolerance, and
// the bar's buttons larger for a pointer that wanders beyond a quarter of them.
struct Offer
{
    int tolerance = 0;
    int buttonPercent = 100;
};

struct Figures
{
    int selects = 0, selected = 0, selectsLate = 0;
    int presses = 0, pressed = 0, pressesLate = 0;
    int wrong = 0;
    int switches = 0, moved = 0;
    // Looking at the original view: its buttons pressed (-1: not that run).
    int viewPressed = -1;
    int rests = 0, steadyRests = 0;
    bool won = false;
    Offer offer;
    long frames = 0, late = 0;
    double loadBefore = 0, loadAfter = 0;
    double seconds = 0;
};

struct Player
{
    Config cfg;
    Figures fig;
    Clock::time_point session;
    double lastX = 400, lastY = 400;
    int restIndex = 0;
    // The rest in hand and how long the model has stayed on it.
    Rest rest;
    double restS = 0;
    // The swap last pressed for and not seen: it may yet come.
    std::vector<int> pendingSwap;
    // Where the pointer went in the rest in hand, frame by frame.
    std::vector<wxPoint> trail;
};

Player* g_player = nullptr;

double Load()
{
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

void Motion(int x, int y)
{
    x = std::max(0, std::min(x, g_screenW - 1));
    y = std::max(-g_top, std::min(y, g_screenH - 1 - g_top));
    XTestFakeMotionEvent(g_dpy, -1, x, g_top + y, CurrentTime);
    XFlush(g_dpy);
    g_px = x;
    g_py = y;
}

ScreenEdges Edges()
{
    return {0.0, static_cast<double>(-g_top), static_cast<double>(g_screenW - 1),
            static_cast<double>(g_screenH - 1 - g_top)};
}

// Runs frames of a model, 60 a second on its own clock, for lengthS seconds:
// at sends the point for t seconds into them.
void RunFrames(double lengthS, const std::function<PointF(double)>& at)
{
    Player& p = *g_player;
    const auto start = Clock::now();
    const auto frame = std::chrono::microseconds(1000000 / MODEL_HZ);
    for (int k = 0;; ++k)
    {
        const double t = static_cast<double>(k) / MODEL_HZ;
        if (t >= lengthS)
            break;
        const auto due = start + std::chrono::microseconds(std::llround(t * 1e6));
        std::this_thread::sleep_until(due);
        if (Clock::now() > due + frame)
        {
            ++p.fig.late;
            continue;
        }
        const PointF pos = at(t);
        Motion(static_cast<int>(std::lround(pos.x)), static_cast<int>(std::lround(pos.y)));
        p.trail.emplace_back(g_px, g_py);
        ++p.fig.frames;
    }
}

// One rest of the model on (x, y).
void Hold(int x, int y)
{
    Player& p = *g_player;
    ++p.fig.rests;
    Rest& rest = p.rest;
    rest.x = x;
    rest.y = y;
    rest.index = p.restIndex++;
    rest.startS = Seconds(p.session);
    rest.holdS = (p.cfg.dwell + HOLD_EXTRA_MS) / 1000.0;
    const ScreenEdges screen = Edges();
    p.restS = RestLength(p.cfg.model, p.cfg.seed, rest);
    p.trail.clear();
    RunFrames(p.restS, [&](double t) { return ModelAt(p.cfg.model, p.cfg.seed, rest, t, screen); });
    p.lastX = g_px;
    p.lastY = g_py;
}

// The player rests on a while longer, the model going on as it was.
void Linger(double s)
{
    Player& p = *g_player;
    const ScreenEdges screen = Edges();
    const double from = p.restS;
    RunFrames(s, [&](double t) {
        return ModelAt(p.cfg.model, p.cfg.seed, p.rest, from + t, screen);
    });
    p.restS += s;
    p.lastX = g_px;
    p.lastY = g_py;
}

// Whether the rest did its work (done), looked at the moment the hold ends: 2
// when it had, 1 when it came only while the player rested on a little longer
// (late: a player who holds for the dwell + 250 ms has gone by then), 0 when
// it did not come. shot is the last look.
const double LATE_LOOK_S = 0.15;
int Judge(const std::function<bool(const Shot&)>& done, Shot& shot)
{
    shot = GrabBoard();
    if (done(shot))
        return 2;
    Linger(LATE_LOOK_S);
    shot = GrabBoard();
    return done(shot) ? 1 : 0;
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

// What the game shows once the last motion has been handled.
Shot Look()
{
    SleepMs(80);
    return GrabBoard();
}

// The eye cell as the original view shows it, taken when the game starts there.
Shot g_eyeLook;

// The game view shows the eye cell's own piece; the original view the eye. A bar
// standing over the eye cell hides its piece too, so the eye itself is looked for
// (most of the cell as it was in the original view).
bool OriginalView(const Shot& shot)
{
    if (CellMismatch(shot, 0, 0, 3) < 3)
        return false;
    if (g_eyeLook.rgb.empty())
        return true;
    int same = 0, all = 0;
    for (int y = 8; y < g_piece - 8; y += 3)
        for (int x = 8; x < g_piece - 8; x += 3, ++all)
            same += Near(shot.At(x, g_top + y), g_eyeLook.At(x, g_top + y), 6);
    return same * 5 >= all * 4;
}

bool IsWhite(const unsigned char* p)
{
    return p[0] > 235 && p[1] > 235 && p[2] > 235;
}

// A steady rest on the eye cell's middle, long enough for an eye that asks for a
// dwell (longer at each attempt), then away to the board's middle.
bool RestOnEyeThenAway(int attempt, wxPoint& away)
{
    const int dwell = g_player ? g_player->cfg.dwell : 2000;
    const int cx = g_piece / 2, cy = g_piece / 2;
    if (!MoveTo(cx, cy))
        return false;
    for (int waited = 0; waited < dwell + 500 * (attempt + 1); waited += 100)
    {
        SleepMs(100);
        Motion(cx + (waited / 100) % 3, cy + (waited / 100) % 2);
    }
    away = CentreOf(CellRect(Cells() / 2 + g_cols / 2));
    return MoveTo(away.x, away.y);
}

// From the original view to the game with a steady pointer.
bool ToGame(std::vector<int>& arr)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        wxPoint away;
        if (!RestOnEyeThenAway(attempt, away))
            return false;
        g_current = CellAt(away.x, away.y);
        if (WaitFor(
                [&] {
                    arr = ReadBoard(GrabBoard());
                    return !arr.empty() && arr[0] == 0;
                },
                5000 + 5000 * attempt, "the game view"))
        {
            if (g_player)
            {
                g_player->lastX = away.x;
                g_player->lastY = away.y;
            }
            return true;
        }
        std::printf("the view did not change, resting on the eye again\n");
    }
    return false;
}

// From the game to the original view of the picture whose reduced copy is
// given, as ToGame goes back: a steady rest on the eye, then away.
bool ToOriginal(const wxImage& reduced)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        wxPoint away;
        if (!RestOnEyeThenAway(attempt, away))
            return false;
        if (WaitFor([&] { return FindOriginalView(reduced); }, 5000 + 5000 * attempt,
                    "the original view"))
            return true;
    }
    return false;
}

// Back to the game view after an unasked switch.
bool Recover()
{
    ++g_player->fig.switches;
    std::vector<int> arr;
    return ToGame(arr);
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

// Another cell than the one meant has been selected: its frame is white and its
// bar is up (a frame left white by an earlier press has no bar).
bool OtherSelected(const Shot& shot, int cell, const std::vector<int>& arr)
{
    bool two = false;
    for (int k = 1; k < Cells(); ++k)
        if (k != cell && TopEdge(shot, k, IsWhite) > 0.8 && FindBar(shot, k, arr, two))
            return true;
    return false;
}

// Rests on cell; true when its bar came, with two buttons or one.
bool Select(int cell, const std::vector<int>& arr, bool& two)
{
    PassThrough(cell);
    const wxPoint c = CentreOf(CellRect(cell));
    Hold(c.x, c.y);
    ++g_player->fig.selects;
    Shot shot;
    const int judged = Judge([&](const Shot& s) { return FindBar(s, cell, arr, two); }, shot);
    if (OriginalView(shot))
    {
        Recover();
        return false;
    }
    if (!judged && OtherSelected(shot, cell, arr))
    {
        ++g_player->fig.wrong;
        std::printf("another piece than cell %d was selected\n", cell);
    }
    if (!judged)
        return false;
    if (judged == 2)
        ++g_player->fig.selected;
    else
        ++g_player->fig.selectsLate;
    return true;
}

bool Inside(const wxPoint& pt, const Rect& r)
{
    return pt.x >= r.x && pt.x < r.x + r.w && pt.y >= r.y && pt.y < r.y + r.h;
}

// Where a press that did not take went: the share of its frames on the button,
// on the bar's other button, on the piece, and the longest run on the button.
void TellMissedPress(const char* what, int cell, const Rect& button, const Rect& other)
{
    const std::vector<wxPoint>& trail = g_player->trail;
    int on = 0, onOther = 0, onCell = 0, run = 0, longest = 0, edge = 0;
    for (const wxPoint& pt : trail)
    {
        const bool bOn = Inside(pt, button);
        edge += pt.x <= 0 || pt.y <= -g_top || pt.x >= g_screenW - 1 || pt.y >= g_screenH - 1 - g_top;
        on += bOn;
        onOther += Inside(pt, other);
        onCell += Inside(pt, CellRect(cell));
        run = bOn ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    std::printf("%s at %d,%d beside cell %d not taken: of %zu frames %d on it (longest run %d), "
                "%d on the other button, %d on the piece, %d on the screen's edge\n",
                what, button.x, button.y, cell, trail.size(), on, longest, onOther, onCell, edge);
}

// Counts a press by when it came.
void Pressed(int judged)
{
    if (judged == 2)
        ++g_player->fig.pressed;
    else if (judged == 1)
        ++g_player->fig.pressesLate;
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
        Shot shot;
        const int judged = Judge([&](const Shot& s) { return TopEdge(s, from, IsBlack) > 0.2; }, shot);
        Pressed(judged);
        if (judged != 2)
            TellMissedPress("clip", from, two ? bar.farBtn : bar.nearBtn,
                            two ? bar.nearBtn : Rect{0, 0, 0, 0});
        if (judged)
            return true;
        if (OriginalView(shot))
        {
            Recover();
            return false;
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
        Shot shot;
        const int judged = Judge(
            [&](const Shot& s) {
                return CellMismatch(s, to, after[to], 3) < 3 && CellMismatch(s, from, after[from], 3) < 3;
            },
            shot);
        Pressed(judged);
        if (judged != 2)
            TellMissedPress("swap", to, BarBeside(to).nearBtn, BarBeside(to).farBtn);
        if (judged)
        {
            arr = after;
            return true;
        }
        g_player->pendingSwap = after;
        if (OriginalView(shot))
        {
            Recover();
            return false;
        }
        if (!BarStillUp(to, arr))
            return false;
    }
    return false;
}

// Reads the board in the game view, a stray bar taken away first.
bool ReadNow(std::vector<int>& now)
{
    if (OriginalView(Look()) && !Recover())
        return false;
    for (int k = 0; k < 20 && (now = ReadBoard(GrabBoard())).empty(); ++k)
        SleepMs(50);
    if (!now.empty())
        return true;
    // A bar left up covers some cells: the pointer goes into two cells away from
    // any bar (the middle of the board's top rows), which takes it away.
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
    return WaitFor([&] { return !(now = ReadBoard(GrabBoard())).empty(); }, 5000, "the board");
}

int Differ(const std::vector<int>& a, const std::vector<int>& b)
{
    int n = 0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k)
        n += a[k] != b[k];
    return n;
}

// Reads the board again and counts the pieces nobody asked to move.
bool Resync(std::vector<int>& arr)
{
    std::vector<int> now;
    if (!ReadNow(now))
        return false;
    // A swap pressed for that came after the player had given up is late, not unasked.
    if (now != arr && now == g_player->pendingSwap)
    {
        ++g_player->fig.pressesLate;
        arr = now;
    }
    g_player->pendingSwap.clear();
    if (now != arr)
    {
        g_player->fig.moved += Differ(now, arr);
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

std::string Ini(const Config& cfg, const Offer& offer, bool bAssist, bool bViewButtons = false)
{
    std::ostringstream ini;
    if (bViewButtons)
        ini << "Next_Picture=1\nPace_Buttons=1\nUndo=1\n";
    ini << "Piece_Size=" << cfg.piece << "\nSelect_Time=" << cfg.dwell
        << "\nPress_Time=" << cfg.dwell << "\nUse_Square=1\n";
    if (bAssist)
        ini << "Pointer_Tolerance=" << offer.tolerance << "\nDwell_Memory=" << OFFERED_MEMORY_MS
            << "\nEye_Dwell=1\n";
    if (bAssist && offer.buttonPercent != 100)
        ini << "Button_Size=" << offer.buttonPercent << "\n";
    return ini.str();
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game started on ini, in the game view; arr its arrangement.
bool StartInGame(const std::string& puzzle, const std::string& ini, std::vector<int>& arr)
{
    if (!WriteFile(g_dir + "/Puzzle.ini", ini))
        return Why("cannot write Puzzle.ini");
    if (!StartGame(puzzle))
        return false;
    const wxImage reduced = ReducedView(g_solved);
    if (!WaitFor([&] { return FindOriginalView(reduced); }, 90000, "the original view"))
        return false;
    g_eyeLook = Grab(0, g_top, g_piece, g_piece);
    return ToGame(arr);
}

// Plays until stop says so: each piece brought home by a clip and a swap.
bool PlayOn(std::vector<int>& arr, const std::function<bool()>& stop)
{
    for (int k = 1; k < Cells(); ++k)
        while (arr[k] != k)
        {
            if (stop())
                return true;
            const int from = static_cast<int>(std::find(arr.begin(), arr.end(), k) - arr.begin());
            if (Clip(from, arr))
                Swap(from, k, arr);
            if (!Resync(arr))
                return false;
        }
    return true;
}

// Output of a command, or empty.
std::string Output(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe))
        out += buf;
    pclose(pipe);
    return out;
}

bool Keys(const std::string& keys)
{
    return std::system(("xdotool key --clearmodifiers " + keys + " >/dev/null 2>&1").c_str()) == 0;
}

// The value of key in the text of Puzzle.ini, or byDefault.
int IniValue(const std::string& ini, const std::string& key, int byDefault)
{
    const size_t at = ini.find(key + "=");
    return at == std::string::npos ? byDefault : std::atoi(ini.c_str() + at + key.size() + 1);
}

// Opens Options > Assistance with the keyboard as a carer would, takes the
// offer (a tolerance, larger buttons with it when it says so) and accepts;
// the game writes both to Puzzle.ini.
bool TakeOffer(Offer& offer)
{
    std::string dialog;
    for (int attempt = 0; attempt < 3 && dialog.empty(); ++attempt)
    {
        const std::string game = Output("xdotool search --onlyvisible --pid " +
                                        std::to_string(g_game) + " 2>/dev/null | head -1");
        if (!game.empty())
            Output("xdotool windowfocus --sync " + game + " 2>/dev/null");
        SleepMs(300);
        Keys("alt+o");
        SleepMs(500);
        Keys("a");
        WaitFor([&] { return !(dialog = Output("xdotool search --onlyvisible --name '^Assistance$' "
                                               "2>/dev/null | head -1")).empty(); },
                5000, "the Assistance dialog");
        if (dialog.empty())
            Keys("Escape");
    }
    if (dialog.empty())
        return Why("the Assistance dialog did not open");
    dialog.erase(dialog.find_last_not_of("\n") + 1);
    Output("xdotool windowfocus --sync " + dialog + " 2>/dev/null");
    SleepMs(300);
    // Its button takes the offer into the tolerance; from the first box, back
    // twice is the dialog's Ok.
    Keys("alt+u");
    SleepMs(300);
    Keys("shift+Tab shift+Tab");
    SleepMs(200);
    Keys("Return");
    if (!WaitFor([&] { return Output("xdotool search --onlyvisible --name '^Assistance$' "
                                     "2>/dev/null").empty(); },
                 5000, "the dialog to close"))
        return false;
    SleepMs(300);
    const std::string ini = ReadText(g_dir + "/Puzzle.ini");
    for (const char* other : {"Show_Progress", "Next_Picture", "Resume", "Pace_Buttons", "Undo"})
        if (ini.find(other) != std::string::npos)
            return Why(std::string("the dialog wrote ") + other + ": it was not left as it was");
    offer.tolerance = IniValue(ini, "Pointer_Tolerance", 0);
    offer.buttonPercent = IniValue(ini, "Button_Size", 100);
    return true;
}

// The tolerance the game offers after 20 rests of the model that did their
// work, every setting 0 meanwhile; played from its own seed.
bool Calibrate(const std::string& puzzle, const Config& cfg, Offer& offer)
{
    Player player;
    player.cfg = cfg;
    player.cfg.seed = cfg.seed + 1000;
    player.session = Clock::now();
    g_player = &player;
    std::vector<int> arr;
    g_button = 72;
    if (!StartInGame(puzzle, Ini(cfg, Offer(), false), arr))
        return false;
    const int limit = 4 * CALIBRATION_RESTS;
    const auto enough = [&] {
        return player.fig.selected + player.fig.pressed >= CALIBRATION_RESTS ||
               player.fig.rests >= limit;
    };
    if (!PlayOn(arr, enough))
        return false;
    const bool ok = TakeOffer(offer);
    std::printf("%s: %d rests, %d did their work; the game offers a tolerance of %d px, "
                "buttons of %d %%\n",
                ModelName(cfg.model), player.fig.rests, player.fig.selected + player.fig.pressed,
                offer.tolerance, offer.buttonPercent);
    StopGame();
    g_player = nullptr;
    return ok;
}

bool UseBoardFor(int piece)
{
    return piece == 80 ? UseBoard(12, 8, 80) : UseBoard(6, 4, 160);
}

// What every run begins with: its board, the tolerance the game offers after the
// calibrating model's rests (when the run asks for it), the player, and the game
// started on those settings in its game view (arr its arrangement).
bool BeginRun(const std::string& puzzle, const Config& cfg, PointerModel calibrating,
              Player& player, std::vector<int>& arr, bool bViewButtons = false)
{
    const double loadBefore = Load();
    if (!UseBoardFor(cfg.piece))
        return false;
    Config calibration = cfg;
    calibration.model = calibrating;
    Offer offer;
    if (cfg.bOffered && !Calibrate(puzzle, calibration, offer))
        return false;
    player.cfg = cfg;
    player.fig.offer = offer;
    g_button = 72 * offer.buttonPercent / 100;
    player.fig.loadBefore = loadBefore;
    g_player = &player;
    return StartInGame(puzzle, Ini(cfg, offer, cfg.bOffered, bViewButtons), arr);
}

// One run: calibrated when asked, then played; fig its figures.
// Every run ends alike: the game stopped, its figures taken with the load and time.
bool EndRun(Player& player, Clock::time_point started, bool ok, Figures& fig)
{
    StopGame();
    player.fig.loadAfter = Load();
    player.fig.seconds = Seconds(started);
    fig = player.fig;
    g_player = nullptr;
    return ok;
}

bool PlayRun(const std::string& puzzle, const Config& cfg, Figures& fig)
{
    fig = Figures();
    const auto started = Clock::now();
    Player player;
    std::vector<int> arr;
    if (!BeginRun(puzzle, cfg, cfg.model, player, arr))
        return false;
    player.session = Clock::now();
    player.fig.steadyRests = SteadyRests(arr);
    // A whole game gives up at twice a steady pointer's rests.
    const int maxRests = 2 * player.fig.steadyRests;
    int swaps = 0;
    const bool ok = PlayOn(arr, [&] {
        return cfg.swaps ? swaps++ >= cfg.swaps : player.fig.rests >= maxRests;
    });
    player.fig.won = ok && Wrong(arr) == 0;
    return EndRun(player, started, ok, fig);
}

// 60 s of only looking; fig counts view switches and pieces moved.
bool ReadingRun(const std::string& puzzle, const Config& cfg, Figures& fig)
{
    fig = Figures();
    const auto started = Clock::now();
    // The reader's tracker is the eye tracker of the Gaussian model.
    Player player;
    std::vector<int> before;
    if (!BeginRun(puzzle, cfg, PointerModel::Gaussian, player, before))
        return false;
    const ReadingBoard board{g_cols, g_rows, g_piece};
    bool bOriginal = false;
    long frame = 0;
    player.session = Clock::now();
    RunFrames(60, [&](double t) {
        // The eye cell now and then: a switch shows for far longer than a tenth.
        if (++frame % 6 == 0)
        {
            const bool now = OriginalView(Grab(0, g_top, g_piece, g_piece));
            if (now != bOriginal)
                ++player.fig.switches;
            bOriginal = now;
        }
        return ReadingAt(cfg.seed, board, t);
    });
    const bool bLast = OriginalView(Look());
    if (bLast != bOriginal)
        ++player.fig.switches;
    std::vector<int> after;
    const bool ok = (!bLast || ToGame(after)) && ReadNow(after);
    player.fig.moved = ok ? Differ(before, after) : 0;
    for (size_t k = 0; ok && k < before.size(); ++k)
        if (before[k] != after[k])
            std::printf("cell %zu: piece %d, was %d\n", k, after[k], before[k]);
    player.fig.rests = static_cast<int>(ReadingFixations(cfg.seed, board, 60).size());
    return EndRun(player, started, ok, fig);
}

int IniValue(const std::string& key)
{
    const std::string ini = ReadText(g_dir + "/Puzzle.ini");
    const size_t at = ini.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(ini.c_str() + at + key.size() + 1);
}

const double VIEW_READING_S = 300;

// Only looking at the original view, with all its buttons shown, after one
// swap (which its undo button would take back). Counts the buttons pressed:
// a pace button writes the dwell times, the next picture replaces the view's
// picture, undo moves the two pieces back; and the view switches to the game.
bool ViewReadingRun(const std::string& puzzle, const Config& cfg, Figures& fig)
{
    fig = Figures();
    const auto started = Clock::now();
    Player player;
    std::vector<int> arr;
    if (!BeginRun(puzzle, cfg, PointerModel::Gaussian, player, arr, true))
        return false;
    // One swap by a steady hand, moving no piece home.
    int from = 1, to = 2;
    for (; to < Cells() && (arr[from] == to || arr[to] == from); ++to)
    {
    }
    if (to == Cells() || !SwapCells(from, to, arr))
        return false;
    std::swap(arr[from], arr[to]);
    const wxImage reduced = ReducedView(g_solved);
    if (!ToOriginal(reduced))
        return false;
    const ReadingBoard board{g_cols, g_rows, g_piece};
    int pace = IniValue("Select_Time");
    int paced = 0;
    bool bGame = false;
    long frame = 0;
    player.session = Clock::now();
    RunFrames(VIEW_READING_S, [&](double t) {
        if (++frame % 6 == 0)
        {
            const bool now = !OriginalView(Grab(0, g_top, g_piece, g_piece));
            if (now != bGame)
                ++player.fig.switches;
            bGame = now;
        }
        if (frame % 30 == 0)
        {
            const int now = IniValue("Select_Time");
            paced += now != pace;
            pace = now;
        }
        return ReadingAt(cfg.seed, board, t);
    });
    paced += IniValue("Select_Time") != pace;
    const bool bReplaced = !bGame && !FindOriginalView(reduced);
    std::vector<int> after;
    bool ok = true;
    if (!bReplaced)
        ok = (bGame || ToGame(after)) && ReadNow(after);
    player.fig.moved = ok && !bReplaced ? Differ(arr, after) : 0;
    player.fig.viewPressed = paced + (bReplaced ? 1 : 0) + (player.fig.moved ? 1 : 0);
    if (bReplaced)
        std::printf("the next picture replaced the one looked at\n");
    if (paced)
        std::printf("the dwell times changed %d times: a pace button pressed\n", paced);
    player.fig.rests = static_cast<int>(ReadingFixations(cfg.seed, board, VIEW_READING_S).size());
    return EndRun(player, started, ok, fig);
}

double Percent(int part, int whole)
{
    return whole ? 100.0 * part / whole : 100.0;
}

void PrintHeader()
{
    std::printf("| model | settings | dwell | piece | selects | presses | wrong piece | view "
                "switches | pieces moved | game | tolerance offered | late frames | load | s |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
}

std::string Share(int done, int all, int late)
{
    if (all == 0)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.0f%% (%d/%d, %d late)", Percent(done, all), done, all, late);
    return text;
}

std::string OfferText(const Offer& offer)
{
    return offer.buttonPercent == 100 ? std::to_string(offer.tolerance)
                                      : std::to_string(offer.tolerance) + ", buttons " +
                                            std::to_string(offer.buttonPercent) + "%";
}

void PrintRow(const char* model, const Config& cfg, const Figures& f, bool bGame,
              const std::string& failure)
{
    char game[80] = "-";
    if (bGame)
        std::snprintf(game, sizeof game, "%s in %d rests (%.2fx)", f.won ? "won" : "not won",
                      f.rests, f.steadyRests ? static_cast<double>(f.rests) / f.steadyRests : 0.0);
    std::printf("| %s | %s | %d | %d | %s | %s | %d | %d | %d | %s | %s | %ld/%ld | %.1f-%.1f | "
                "%.0f |%s\n",
                model, cfg.bOffered ? "offered, memory 500, eye dwell" : "all 0", cfg.dwell,
                cfg.piece, Share(f.selected, f.selects, f.selectsLate).c_str(),
                f.viewPressed >= 0 ? (std::to_string(f.viewPressed) + " view buttons").c_str()
                                   : Share(f.pressed, f.presses, f.pressesLate).c_str(),
                f.wrong, f.switches, f.moved,
                game, cfg.bOffered ? OfferText(f.offer).c_str() : "-", f.late,
                f.frames + f.late, f.loadBefore, f.loadAfter, f.seconds,
                failure.empty() ? "" : (" run broke off: " + failure).c_str());
}

// Command line beyond the program's path.
struct Options
{
    bool bMeasure = false, bReading = false, bView = false;
    std::vector<PointerModel> models;
    std::vector<int> pieces, dwells;
    std::vector<bool> settings;
    int swaps = -1;
    uint64_t seed = 1;
};
Options g_opt;

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    return parts;
}

bool ParseOptions(int argc, char** argv)
{
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool bValue = i + 1 < argc;
        if (arg == "--measure")
            g_opt.bMeasure = true;
        else if (arg == "--reading")
            g_opt.bReading = true;
        else if (arg == "--view")
            g_opt.bView = true;
        else if (arg == "--game")
            g_opt.swaps = 0;
        else if (arg == "--model" && bValue)
        {
            for (const std::string& name : Split(argv[++i]))
            {
                PointerModel m;
                if (!ModelFromName(name, m))
                    return false;
                g_opt.models.push_back(m);
            }
        }
        else if (arg == "--piece" && bValue)
            for (const std::string& v : Split(argv[++i]))
                g_opt.pieces.push_back(std::atoi(v.c_str()) == 160 ? 160 : 80);
        else if (arg == "--dwell" && bValue)
            for (const std::string& v : Split(argv[++i]))
                g_opt.dwells.push_back(std::max(100, std::atoi(v.c_str())));
        else if (arg == "--settings" && bValue)
            for (const std::string& v : Split(argv[++i]))
                g_opt.settings.push_back(v == "offered");
        else if (arg == "--swaps" && bValue)
            g_opt.swaps = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--seed" && bValue)
            g_opt.seed = std::strtoull(argv[++i], nullptr, 10);
        else
            return false;
    }
    return true;
}

bool Measure(const std::string& puzzle)
{
    std::vector<PointerModel> models = g_opt.models;
    if (models.empty())
        models.assign(std::begin(ALL_MODELS), std::end(ALL_MODELS));
    const std::vector<int> pieces = g_opt.pieces.empty() ? std::vector<int>{80, 160} : g_opt.pieces;
    const std::vector<int> dwells = g_opt.dwells.empty() ? std::vector<int>{600, 2000} : g_opt.dwells;
    const std::vector<bool> settings =
        g_opt.settings.empty() ? std::vector<bool>{false, true} : g_opt.settings;
    PrintHeader();
    // Every run is played to its end or its limit; one that cannot go on is told
    // of in its row and the next one played.
    for (int piece : pieces)
        for (int dwell : dwells)
            for (bool bOffered : settings)
            {
                Config cfg;
                cfg.piece = piece;
                cfg.dwell = dwell;
                cfg.bOffered = bOffered;
                cfg.seed = g_opt.seed;
                cfg.swaps = g_opt.swaps < 0 ? 12 : g_opt.swaps;
                Figures f;
                if (g_opt.bReading && g_opt.bView)
                {
                    const bool ok = ViewReadingRun(puzzle, cfg, f);
                    PrintRow("reading the original view, 300 s", cfg, f, false,
                             ok ? "" : g_error);
                    StopGame();
                    continue;
                }
                if (g_opt.bReading)
                {
                    const bool ok = ReadingRun(puzzle, cfg, f);
                    PrintRow("reading, 60 s", cfg, f, false, ok ? "" : g_error);
                    StopGame();
                    continue;
                }
                for (PointerModel model : models)
                {
                    cfg.model = model;
                    const bool ok = PlayRun(puzzle, cfg, f);
                    PrintRow(ModelName(model), cfg, f, cfg.swaps == 0, ok ? "" : g_error);
                    StopGame();
                }
            }
    return true;
}

bool Play(const std::string& puzzle)
{
    if (g_opt.bMeasure)
        return Measure(puzzle);
    Config cfg;
    Figures f;
    if (g_opt.bReading)
    {
        // Rests of 1-3 s select pieces at 600 ms, and raise bars where the gaze goes next.
        cfg.dwell = g_opt.dwells.empty() ? 600 : g_opt.dwells.front();
        if (!ReadingRun(puzzle, cfg, f))
            return false;
        PrintHeader();
        PrintRow("reading, 60 s", cfg, f, false, "");
        if (f.switches)
            return Why("only looking switched the view");
        if (f.moved)
            return Why("only looking moved pieces");
        return true;
    }
    // Two or three losses of tracking in every rest, on the design's small pieces.
    if (!PlayRun(puzzle, cfg, f))
        return false;
    PrintHeader();
    PrintRow(ModelName(cfg.model), cfg, f, false, "");
    if (f.selected * 100 < 95 * f.selects)
        return Why("too few selects took effect");
    if (f.pressed * 100 < 95 * f.presses)
        return Why("too few presses took effect");
    if (f.wrong)
        return Why("another piece than the one rested on was selected");
    if (f.moved || f.switches)
        return Why("the board or the view changed unasked");
    return true;
}
}

int main(int argc, char** argv)
{
    if (argc < 2 || !ParseOptions(argc, argv))
    {
        std::fprintf(stderr, "usage: %s PATH_TO_PUZZLE [--reading] [--measure [--model NAMES] "
                             "[--piece 80,160] [--dwell 600,2000] [--settings offered,zero] "
                             "[--swaps N | --game] [--seed N] [--reading [--view]]]\n",
                     argv[0]);
        return 2;
    }
    return RunDriver(2, argv, "e2e_shaky", 960, 640 + 160, Play);
}
