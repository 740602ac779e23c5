// driver.h: drives the built game from outside: pointer motion by xdotool, screen read-back, processes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

typedef struct _XDisplay Display;

using Clock = std::chrono::steady_clock;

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

extern Display* g_dpy;
extern int g_screenW, g_screenH;
extern pid_t g_game;     // the game's process, -1 when none runs
extern std::string g_dir; // the game's working folder
extern std::string g_error;
extern int g_top;        // screen row of the board's top; the board starts at screen x 0
extern int g_px, g_py;   // last pointer position, board coordinates

// Notes why the run failed; returns false.
bool Why(const std::string& what);
double Seconds(Clock::time_point since);
void SleepMs(int ms);

Shot Grab(int x, int y, int w, int h);
Shot GrabScreen();
bool SaveShot(const Shot& shot, const std::string& path);
bool Near(const unsigned char* a, const unsigned char* b, int tolerance);

bool Spawn(const std::vector<std::string>& args, pid_t& pid);
bool GameAlive();
// Ends the game politely, or by force after a while.
void StopGame();
// Ends the game at once, as a power cut would.
void KillGame();
// Starts the game in g_dir.
bool StartGame(const std::string& puzzle);

// Moves the pointer to board point (x, y), with xdotool and nothing else.
bool MoveTo(int x, int y);

// Polls pred every few ms until it holds, the game dies or timeoutMs passes. tick,
// when given, runs between polls (for nudging the pointer).
bool WaitFor(const std::function<bool()>& pred, int timeoutMs, const std::string& what,
             const std::function<void(int)>& tick = nullptr);

// Handles the driver's own window events for about ms.
void Pump(int ms);

// Renders text in a field (1 unless given) of a status bar of our own as wide as
// the board, and looks for it in the game's status bar below the board on screen
// (all of it, or up to the end of prefix when given).
bool StatusShows(const Shot& screen, const wxString& text, int boardW, int boardH,
                 const wxString& prefix = wxString(), int nField = 1);

bool WriteFile(const std::string& path, const std::string& text);

// Sets up the display and the driver's toolkit, makes a temporary working folder
// and runs play in it with the path of the game; keeps the folder (and the last
// screen) when play fails or E2E_KEEP is set. The process's exit code.
int RunDriver(int argc, char** argv, const char* name, int minW, int minH,
              const std::function<bool(const std::string&)>& play);
