// driver.cpp: the game driven from outside under an X server: xdotool, XGetImage and processes.
#include "driver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/statusbr.h>

// Drives the game as a child process and judges it only by what the X screen shows. RunDriver
// opens the display, starts wxWidgets and makes the working folder, then hands control to a play
// callback. The callback starts the game, moves the pointer and polls the screen through the
// helpers here, which share the display, the child's pid and the folder as globals. Helpers that
// fail during play mostly leave their reason in g_error, which RunDriver prints after saving the
// last screen. RunDriver must therefore set up the display and toolkit before the grabbing and
// window helpers are used.
extern char** environ;

Display* g_dpy = nullptr;
// Both stay 0 until RunDriver reads the display, and Grab clips to them, so an earlier grab gives
// an empty shot.
int g_screenW = 0, g_screenH = 0;
pid_t g_game = -1;
std::string g_dir;
std::string g_error;
int g_top = -1;
int g_px = -1, g_py = -1;

namespace
{
class DriverApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

int MaskShift(unsigned long mask)
{
    // Counts the zero bits below the mask: 0xff0000 gives 16 and 0xff gives 0. The test for a zero
    // mask keeps the loop from running forever.
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
}

bool Why(const std::string& what)
{
    // A later reason replaces an earlier one, so RunDriver prints the last one noted.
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

Shot Grab(int x, int y, int w, int h)
{
    Shot shot;
    // XGetImage fails on a rectangle that leaves the screen, so the request is clipped first. On a
    // 1600 wide screen, x 1500 with w 200 yields a shot 100 wide; callers that need the full size
    // must compare w and h.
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
    // With 32-bit little-endian pixels the value can be copied straight from the row, which spares
    // a call to XGetPixel for each pixel of a full screen. Other layouts take the slower path.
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

bool SaveShot(const Shot& shot, const std::string& path)
{
    if (shot.w == 0)
        return false;
    wxImage image(shot.w, shot.h);
    // wxImage holds packed RGB rows just as Shot does, so one copy of w * h * 3 bytes is enough.
    std::memcpy(image.GetData(), shot.rgb.data(), shot.rgb.size());
    return image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

bool Near(const unsigned char* a, const unsigned char* b, int tolerance)
{
    // The bytes are promoted to int before the subtraction, so differences may be negative.
    // Tolerance 0 demands identical colours.
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

bool Spawn(const std::vector<std::string>& args, pid_t& pid)
{
    // The pointers refer to the strings in args, which must outlive the call. The caller has to
    // wait for the returned pid, or the child stays a zombie.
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
    // Zero means the child still runs. Any other result means it was reaped here or cannot be
    // waited for, so the pid is forgotten and no later kill can hit a reused number.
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
    // Polls every 20 ms so that a game ignoring SIGTERM is killed after 10 seconds. The blocking
    // wait that follows SIGKILL reaps it.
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

void KillGame()
{
    if (g_game <= 0)
        return;
    kill(g_game, SIGKILL);
    int status = 0;
    waitpid(g_game, &status, 0);
    g_game = -1;
}

bool StartGame(const std::string& puzzle)
{
    // True only means that the fork worked. If the child cannot enter the folder or run the
    // program it exits with 126 or 127, and the next WaitFor reports that the game ended. The path
    // must be absolute because of the chdir, which RunDriver ensures with realpath.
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

bool MoveTo(int x, int y)
{
    pid_t pid;
    if (!Spawn({"xdotool", "mousemove", std::to_string(x), std::to_string(g_top + y)}, pid))
        return Why("cannot run xdotool");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Why("xdotool mousemove failed");
    // Recorded only once xdotool has exited with 0, so a failed move leaves the last known
    // position in place.
    g_px = x;
    g_py = y;
    return true;
}

bool WaitFor(const std::function<bool()>& pred, int timeoutMs, const std::string& what,
             const std::function<void(int)>& tick)
{
    const auto start = Clock::now();
    for (int round = 0;; ++round)
    {
        // The order matters: a dead game is reported at once instead of as a timeout, and pred is
        // tried at least once even with a timeout of 0. Ticks count from 1 and come at least 25 ms
        // apart.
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

void Pump(int ms)
{
    const auto start = Clock::now();
    do
    {
        // Passing true makes a nested call return quietly instead of raising an assertion.
        wxTheApp->Yield(true);
        SleepMs(5);
    } while (Seconds(start) * 1000 < ms);
}

bool StatusShows(const Shot& screen, const wxString& text, int boardW, int boardH,
                 const wxString& prefix, int nField)
{
    // The reference is drawn with the prefix alone first, to find where it ends,
    // then with the whole text.
    wxFrame* ref = new wxFrame(nullptr, wxID_ANY, "reference", wxPoint(0, 0), wxDefaultSize);
    wxStatusBar* bar = ref->CreateStatusBar(2);
    ref->SetClientSize(boardW, 100);
    ref->SetStatusText(prefix.empty() ? text : prefix, nField);
    ref->Show(true);
    wxRect field;
    Shot shot;
    wxPoint origin, frameAt;
    int textEnd = -1;
    const auto start = Clock::now();
    while (textEnd < 0 && Seconds(start) < 30)
    {
        Pump(100);
        // Until the window is on screen and the field laid out, a grab would show something else,
        // so the loop tries again for up to 30 seconds.
        if (!ref->IsShownOnScreen() || !bar->GetFieldRect(nField, field))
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
        // The background sample lies 60 columns from the field's right edge and the scan stops 80
        // before it, so the text has to end left of that margin.
        for (int x = field.x; x < field.x + field.width - 80; ++x)
            for (int y = 0; y < size.y; ++y)
                if (!Near(shot.At(origin.x + x, origin.y + y), bg, 0))
                {
                    textEnd = std::max(textEnd, x);
                    break;
                }
    }
    if (textEnd >= 0 && !prefix.empty())
    {
        // The comparison runs two columns past the prefix, where the next character may already
        // begin, so the whole text is drawn before the final grab.
        ref->SetStatusText(text, nField);
        Pump(300);
        shot = Grab(origin.x, origin.y, shot.w, shot.h);
    }
    const int width = ref->GetSize().x;
    // Destroy only schedules the deletion; the Pump after it lets the reference window really go.
    ref->Destroy();
    Pump(50);
    if (textEnd < 0)
        return Why("the reference status bar showed no text");
    // A frame of another width could place the field at other columns, and the comparison would
    // mean nothing.
    if (width != boardW)
        return Why("the reference frame is " + std::to_string(width) + " wide");
    // Columns from the start of field 1 to just past the text, the bar's full
    // height; both frames stand at the screen's left edge.
    const int x0 = origin.x + field.x, x1 = origin.x + textEnd + 3;
    // Tries each row below the board at which the full bar still fits. With g_top 30, a board 640
    // high, a bar 24 high and a screen of 800 rows, top runs from 670 to 776.
    for (int top = g_top + boardH; top + shot.h <= screen.y0 + screen.h; ++top)
    {
        bool same = true;
        // Subtracting frameAt.x turns a reference column into a game column: with the frame at x
        // 5, column 505 is compared with 500. The match must be exact.
        for (int y = 0; y < shot.h && same; ++y)
            for (int x = x0; x < x1 && same; ++x)
                same = Near(screen.At(x - frameAt.x, top + y), shot.At(x, shot.y0 + y), 0);
        if (same)
        {
            std::printf("status bar shows \"%s\" (columns %d to %d, row %d)\n",
                        static_cast<const char*>(text.utf8_str()), x0, x1 - 1, top);
            return true;
        }
    }
    return Why("the game's status bar does not show \"" + std::string(text.utf8_str()) + "\"");
}

bool WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first so that the file is closed even after a short write; it also reports
    // errors from flushing the buffer.
    return std::fclose(f) == 0 && ok;
}

int RunDriver(int argc, char** argv, const char* name, int minW, int minH,
              const std::function<bool(const std::string&)>& play)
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

    // Has to precede wxEntryStart, which starts GTK. The final 0 keeps a value already set by the
    // user.
    setenv("GDK_BACKEND", "x11", 0);
    g_dpy = XOpenDisplay(nullptr);
    if (!g_dpy)
    {
        std::fprintf(stderr, "no X display (run under xvfb-run -a -s '-screen 0 1600x1200x24')\n");
        return 1;
    }
    g_screenW = DisplayWidth(g_dpy, DefaultScreen(g_dpy));
    g_screenH = DisplayHeight(g_dpy, DefaultScreen(g_dpy));
    if (g_screenW < minW || g_screenH < minH)
    {
        std::fprintf(stderr, "the screen (%dx%d) is too small for the board\n", g_screenW,
                     g_screenH);
        return 1;
    }

    // Only the program name is passed on, so wxWidgets never tries to parse the game's path.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new DriverApp);
    if (!wxEntryStart(wxArgc, wxArgv))
        return 1;
    wxTheApp->CallOnInit();
    // Saving a PNG fails without this handler, both in SaveShot and for pictures written by play.
    wxImage::AddHandler(new wxPNGHandler);
    int result = 1;
    {
        // The inner block ends the loop and its activator before wxEntryCleanup takes the toolkit
        // down.
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);

        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + ".XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data()))
            std::fprintf(stderr, "cannot make a temporary folder\n");
        else
        {
            g_dir = buf.data();
            if (play(program))
            {
                std::printf("%s: passed\n", name);
                // The game is stopped before its working folder is removed, so it cannot write
                // there during the removal.
                StopGame();
                // E2E_KEEP keeps the folder with its screenshots for a look.
                if (getenv("E2E_KEEP"))
                    std::printf("screenshots kept in %s\n", g_dir.c_str());
                else
                    wxFileName::Rmdir(g_dir, wxPATH_RMDIR_RECURSIVE);
                result = 0;
            }
            else
            {
                const std::string path = g_dir + "/last_screen.png";
                // Taken before StopGame, while a game that still runs is on screen.
                SaveShot(GrabScreen(), path);
                StopGame();
                std::printf("%s: FAILED: %s\nlast screen: %s\n", name, g_error.c_str(),
                            path.c_str());
            }
        }
    }
    XCloseDisplay(g_dpy);
    wxEntryCleanup();
    return result;
}
