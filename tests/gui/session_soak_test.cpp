// session_soak_test.cpp: a thousand pictures through the arrow under a small descriptor limit, the game's resources counted.
#include "harness.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dir.h>
#include <wx/ffile.h>

#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "core/picture_order.h"
#include "settings/assistance.h"
#include "settings/options.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of bytes in use (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{
const unsigned DEFAULT_SEED = 20261217;
const int PICTURES = 1000;
const rlim_t DESCRIPTOR_LIMIT = 256;

const int THREAD_MARGIN = 2;
// Live heap: without a decoder's pixels or a board picture leaking, it stays.
// A leak of 4 KiB a picture would add 4 MiB over the session.
const long long HEAP_MARGIN = 4LL << 20;
// Resident memory also holds what the allocators keep for reuse: glib's and
// the C library's free lists, and under the address sanitizer its quarantine
// of freed blocks (256 MiB by default), which fills over the first hundreds
// of pictures. One leaked board picture a picture would add 2.4 GB.
#if defined(__SANITIZE_ADDRESS__)
const long RSS_MARGIN_KB = (64 + 256) * 1024;
#else
const long RSS_MARGIN_KB = 64 * 1024;
#endif

unsigned Seed()
{
    const char* text = std::getenv("PUZZLE_SOAK_SEED");
    return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : DEFAULT_SEED;
}

// What the game holds of the machine.
struct Usage
{
    int nFds = 0;
    int nMemfdFds = 0;
    int nMemfdMaps = 0;
    int nThreads = 0;
    int nChildren = 0;
    long nRssKb = 0;
    long long nHeap = 0;
};

int Entries(const char* folder, const std::function<bool(const std::string&)>& pick)
{
    int n = 0;
    DIR* dir = opendir(folder);
    if (!dir)
        return -1;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.' && pick(entry->d_name))
            ++n;
    closedir(dir);
    return n;
}

// Processes whose parent is this one, whatever they run.
int Children()
{
    const pid_t self = getpid();
    return Entries("/proc", [self](const std::string& name) {
        if (name.find_first_not_of("0123456789") != std::string::npos)
            return false;
        std::ifstream stat("/proc/" + name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos)
            return false;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        return ppid == self;
    });
}

Usage Measure()
{
    Usage u;
    u.nFds = Entries("/proc/self/fd", [](const std::string&) { return true; });
    u.nMemfdFds = Entries("/proc/self/fd", [](const std::string& name) {
        char target[512] = {};
        const std::string link = "/proc/self/fd/" + name;
        return readlink(link.c_str(), target, sizeof target - 1) > 0 &&
               std::strncmp(target, "/memfd:", 7) == 0;
    });
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        u.nMemfdMaps += line.find("/memfd:") != std::string::npos;
    u.nThreads = Entries("/proc/self/task", [](const std::string&) { return true; });
    u.nChildren = Children();
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    u.nRssKb = resident * (sysconf(_SC_PAGESIZE) / 1024);
#if defined(__SANITIZE_ADDRESS__)
    u.nHeap = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    u.nHeap = static_cast<long long>(mallinfo2().uordblks);
#endif
    return u;
}

std::string Text(const Usage& u)
{
    std::ostringstream out;
    out << u.nFds << " descriptors (" << u.nMemfdFds << " memory files, " << u.nMemfdMaps
        << " mapped), " << u.nThreads << " threads, " << u.nChildren << " child processes, "
        << u.nRssKb / 1024 << " MiB resident, " << u.nHeap / 1024 / 1024 << " MiB live heap";
    return out.str();
}

void WriteBytes(const std::string& name, const std::string& bytes)
{
    wxFFile file(name, "wb");
    file.Write(bytes.data(), bytes.size());
}

// A PNG whose header states a size beyond the pixel limit, and nothing more.
std::string OverLargePng()
{
    const std::string black = BlackPng(1, 1);
    std::string png = black.substr(0, 33);
    // Width and height of the header, then its check sum again.
    const unsigned char size[8] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20}; // 20000 x 20000
    std::memcpy(&png[16], size, 8);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(&png[12]), 17);
    for (int k = 0; k < 4; ++k)
        png[29 + k] = static_cast<char>(crc >> (24 - 8 * k) & 0xFF);
    return png;
}

// Pings the window over an X connection of its own, as a window manager does,
// and notes the longest wait for an answer, apart for waits that met a shuffle.
class Pinger
{
public:
    Pinger(Window top, const bool& bShuffling) : m_top(top), m_bShuffling(bShuffling)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~Pinger()
    {
        m_bStop = true;
        m_thread.join();
    }
    int LongestMs() const { return m_nLongestMs; }
    int LongestInShuffleMs() const { return m_nLongestShuffleMs; }
    int Answered() const { return m_nAnswered; }

private:
    void Run()
    {
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy)
            return;
        const Window root = DefaultRootWindow(dpy);
        XSelectInput(dpy, root, SubstructureNotifyMask);
        const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
        for (long serial = 1; !m_bStop; ++serial)
        {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = m_top;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(ping);
            event.xclient.data.l[1] = serial;
            event.xclient.data.l[2] = static_cast<long>(m_top);
            const auto sent = std::chrono::steady_clock::now();
            XSendEvent(dpy, m_top, False, NoEventMask, &event);
            XFlush(dpy);
            // The board's flag is only looked at from here, never written.
            bool bShuffle = m_bShuffling;
            bool bAnswered = false;
            while (!bAnswered && !m_bStop)
            {
                bShuffle = bShuffle || m_bShuffling;
                while (XPending(dpy) && !bAnswered)
                {
                    XEvent reply;
                    XNextEvent(dpy, &reply);
                    bAnswered = reply.type == ClientMessage &&
                                static_cast<Atom>(reply.xclient.data.l[0]) == ping &&
                                reply.xclient.data.l[1] == serial;
                }
                if (!bAnswered)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!bAnswered)
                break;
            const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - sent)
                                                .count());
            ++m_nAnswered;
            if (bShuffle)
                m_nLongestShuffleMs = std::max<int>(m_nLongestShuffleMs, ms);
            else
                m_nLongestMs = std::max<int>(m_nLongestMs, ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XCloseDisplay(dpy);
    }

    Window m_top;
    const bool& m_bShuffling;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nLongestMs{0}, m_nLongestShuffleMs{0}, m_nAnswered{0};
    std::thread m_thread;
};

class SessionSoakTest : public GuiTest
{
protected:
    SessionSoakTest() { buildWindow = false; }

    void SetUp() override
    {
        getrlimit(RLIMIT_NOFILE, &m_oldLimit);
        GuiTest::SetUp();
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        setrlimit(RLIMIT_NOFILE, &m_oldLimit);
    }

    rlimit m_oldLimit{};
};
}

// Good, broken, slow and over-large pictures taken one after another through
// the arrow, with pastes, saves and now and then a board of hundreds of cells,
// while another client pings the window: what the game holds after a thousand
// pictures is what it held after ten. It needs a few minutes: each picture has
// a decoder process of its own, and leaks of one descriptor or one picture's
// memory at a time only show over hundreds of them.
TEST_F(SessionSoakTest, ThousandPicturesThroughTheArrowLeaveNothingBehind)
{
    const unsigned seed = Seed();
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " (set PUZZLE_SOAK_SEED to replay)");
    std::mt19937 random(seed);

    // The folder, in the arrow's order: groups of a good picture, two broken
    // ones and a slow, over-large or cut-short one.
    const std::string slow = BlackPng(2500, 2500);
    const std::string overLarge = OverLargePng();
    std::vector<wxString> good;
    for (int g = 0; g < 10; ++g)
    {
        wxImage image = PatternImage(300 + 40 * g, 200 + 10 * g);
        if (g % 2)
            image = image.Mirror();
        const wxString goodName = wxString::Format("%02d-a-good.png", g);
        ASSERT_TRUE(image.SaveFile(goodName, wxBITMAP_TYPE_PNG));
        good.push_back(goodName);
        std::string noise(200 + random() % 2000, '\0');
        for (char& ch : noise)
            ch = static_cast<char>(random());
        WriteBytes(wxString::Format("%02d-b-broken.png", g).ToStdString(),
                   std::string("\x89PNG\r\n\x1a\n", 8) + noise);
        WriteBytes(wxString::Format("%02d-c-broken.png", g).ToStdString(),
                   std::string("\xFF\xD8\xFF\xE0", 4) + noise);
        const std::string third = g % 3 == 0 ? slow : g % 3 == 1 ? overLarge
                                                                 : BlackPng(400, 300).substr(0, 60);
        WriteBytes(wxString::Format("%02d-d-other.png", g).ToStdString(), third);
    }
    WriteBytes("notes.txt", "not a picture, and not named like one");
    WriteSettings("Piece_Size=320\nNext_Picture=1\n");

    const rlimit limit = {DESCRIPTOR_LIMIT, m_oldLimit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_NO_FATAL_FAILURE(Build());
    ParkRealPointer();
    MyCanvas* c = Canvas();
    frame->LoadDefaultImage();
    AwaitPicture();
    ASSERT_TRUE(IsPicture(g_Bitmap));

    std::vector<wxString> folder;
    {
        wxDir dir(".");
        wxString name;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more;
             more = dir.GetNext(&name))
            folder.push_back(name);
    }
    const Window top = gdk_x11_window_get_xid(gtk_widget_get_window(frame->GetHandle()));
    auto pinger = std::make_unique<Pinger>(top, c->m_bNewPicture);

    Usage after10;
    int nPictures = 0, nPresses = 0, nPastes = 0, nSaves = 0, nLarge = 0;
    bool bMeasured = false;
    while (nPictures < PICTURES)
    {
        if (!bMeasured && nPictures >= 10)
        {
            after10 = Measure();
            bMeasured = true;
            std::printf("after %d pictures: %s\n", nPictures, Text(after10).c_str());
        }
        const wxString from = c->m_keep.m_idPicture.strName;
        // Now and then a board of hundreds of cells, shuffled at the game's pace.
        const bool bLarge = random() % 60 == 0;
        MyOptions::m_strPieceSize = bLarge ? "40" : "320";
        c->m_nShufflePauseMs = bLarge ? 20 : 0;
        nLarge += bLarge;
        frame->LoadNextPicture();
        AwaitPicture();
        ++nPresses;
        ASSERT_TRUE(IsPicture(g_Bitmap));
        const wxString now = c->m_keep.m_idPicture.strName;
        if (now != from)
        {
            const std::vector<wxString> order = NextPictureOrder(folder, from);
            const auto at = std::find(order.begin(), order.end(), now);
            ASSERT_NE(at, order.end()) << now;
            nPictures += static_cast<int>(at - order.begin()) + 1;
        }
        ASSERT_LT(nPresses, 4 * PICTURES) << "the arrow no longer takes pictures";
        if (random() % 25 == 0)
        {
            ASSERT_TRUE(wxTheClipboard->Open());
            wxTheClipboard->SetData(
                new wxBitmapDataObject(wxBitmap(PatternImage(200 + random() % 300, 150))));
            wxTheClipboard->Close();
            EXPECT_TRUE(frame->PastePicture());
            AwaitPicture();
            ++nPastes;
            // The arrow goes on from the folder's first picture.
        }
        if (random() % 25 == 0)
        {
            EXPECT_TRUE(frame->SavePictureFile("saved.out"));
            ++nSaves;
        }
    }
    Pump(100);
    const Usage after = Measure();
    std::printf("after %d pictures (%d presses, %d pastes, %d saves, %d large boards): %s\n",
                nPictures, nPresses, nPastes, nSaves, nLarge, Text(after).c_str());
    // The pinger looks at the board: it stops before the board goes.
    const int nAnswered = pinger->Answered(), nLongestMs = pinger->LongestMs(),
              nLongestShuffleMs = pinger->LongestInShuffleMs();
    pinger.reset();
    std::printf("window answered %d pings: longest wait %d ms, %d ms during a shuffle\n",
                nAnswered, nLongestMs, nLongestShuffleMs);
    EXPECT_FALSE(IsPictureOnItsWay());
    EXPECT_EQ(after.nFds, after10.nFds);
    EXPECT_EQ(after.nMemfdFds, after10.nMemfdFds);
    EXPECT_EQ(after.nMemfdMaps, after10.nMemfdMaps);
    // The toolkit's libraries start and end helper threads of their own as
    // they need them; one thread left by each picture would be hundreds.
    EXPECT_LE(after.nThreads, after10.nThreads + THREAD_MARGIN);
    // No decoder left: only a helper living for the whole session may stay.
    EXPECT_EQ(after.nChildren, after10.nChildren);
    EXPECT_LE(after.nHeap, after10.nHeap + HEAP_MARGIN);
    EXPECT_LE(after.nRssKb, after10.nRssKb + RSS_MARGIN_KB);
    EXPECT_GT(nAnswered, 0);
    EXPECT_LT(nLongestMs, 1000);
    EXPECT_LT(nLongestShuffleMs, 3000);
    CloseWindow();
}
