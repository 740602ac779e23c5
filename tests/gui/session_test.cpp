// session_test.cpp: a player alone for a whole session: no box from the toolkit, a window that answers, files left where they belong.
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include "app/clipboard_read.h"
#include "app/frame.h"
#include "app/globals.h"
#include "app/messages.h"
#include "assist/keep.h"
#include "board/canvas.h"
#include "core/picture_size.h"
#include "decoder/decoder_process.h"
#include "settings/assistance.h"
#include "settings/options.h"

namespace
{
// Records what reaches the log the player sees as boxes.
class PlayersLog : public wxLog
{
public:
    explicit PlayersLog(std::vector<wxString>& seen) : m_seen(seen) {}

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override
    {
        m_seen.push_back(msg);
    }

private:
    std::vector<wxString>& m_seen;
};

// The program's routing of messages, as the game sets it at start-up, over a
// log standing for the boxes; the harness's own is back afterwards.
class RoutedMessages
{
public:
    RoutedMessages()
    {
        m_pHarnessLog = wxLog::SetActiveTarget(new PlayersLog(m_seen));
        m_oldAssert = wxSetAssertHandler(nullptr);
        wxSetAssertHandler(m_oldAssert);
        SendToolkitMessagesToStderr();
    }
    ~RoutedMessages()
    {
        wxLog::FlushActive();
        delete wxLog::SetActiveTarget(m_pHarnessLog);
        wxSetAssertHandler(m_oldAssert);
    }
    wxString Seen() const
    {
        wxString all;
        for (const wxString& text : m_seen)
            all << text << "\n";
        return all;
    }

private:
    std::vector<wxString> m_seen;
    wxLog* m_pHarnessLog;
    wxAssertHandler_t m_oldAssert;
};

void WriteFileText(const char* name, const std::string& text)
{
    wxFFile file(name, "w");
    file.Write(text.data(), text.size());
}

std::string FileText(const char* name)
{
    return std::string(ReadText(name).utf8_str());
}

// Names in folder that start with prefix and end with ".partial".
int PartialsIn(const char* folder, const std::string& prefix)
{
    int n = 0;
    DIR* dir = opendir(folder);
    if (!dir)
        return 0;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > 8 &&
            name.compare(name.size() - 8, 8, ".partial") == 0)
            ++n;
    }
    closedir(dir);
    return n;
}

// How a clipboard owner in a process of its own answers a request for the
// image/png it offers.
enum class Sends
{
    Refusal,     // refuses it, as an owner that fails to send it does
    Nothing,     // never answers
    OneProperty, // the whole offer in one property
    Pieces       // a transfer in pieces (INCR), announcing nAnnounced bytes
};

struct Offer
{
    Sends sends;
    long long nSize;      // bytes sent: those of picture, then zeros
    std::string picture;  // its first bytes
    long long nAnnounced; // the size a transfer in pieces announces
};

// The offer's bytes from at on, n of them, made as they are sent: a large
// offer is never held whole by its owner either.
std::string OfferBytes(const Offer& offer, long long at, long long n)
{
    std::string bytes(static_cast<size_t>(n), '\0');
    for (long long i = at; i < at + n && i < static_cast<long long>(offer.picture.size()); ++i)
        bytes[static_cast<size_t>(i - at)] = offer.picture[static_cast<size_t>(i)];
    return bytes;
}

int IgnoreXError(Display*, XErrorEvent*)
{
    // A requestor gone half way through: its window is no more.
    return 0;
}

// The owner's side of one request for the picture.
void AnswerPicture(Display* dpy, const Offer& offer, XSelectionEvent& answer, Atom png,
                   Atom incr, long long& nIncrAt)
{
    // Pieces as small as a toolkit sends them.
    const long long PIECE = 256 << 10;
    if (offer.sends == Sends::Nothing)
        return;
    if (offer.sends == Sends::OneProperty)
    {
        // The largest requests the server takes, appended.
        const long long step = std::min<long long>(XExtendedMaxRequestSize(dpy) * 4 - 4096, 16 << 20);
        for (long long at = 0; at < offer.nSize; at += step)
        {
            const std::string bytes = OfferBytes(offer, at, std::min(step, offer.nSize - at));
            XChangeProperty(dpy, answer.requestor, answer.property, png, 8,
                            at == 0 ? PropModeReplace : PropModeAppend,
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
            XSync(dpy, False);
        }
    }
    if (offer.sends == Sends::Pieces)
    {
        XSelectInput(dpy, answer.requestor, PropertyChangeMask);
        const long announced = static_cast<long>(offer.nAnnounced);
        XChangeProperty(dpy, answer.requestor, answer.property, incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&announced), 1);
        nIncrAt = 0;
    }
    if (offer.sends == Sends::Refusal)
        answer.property = None;
    XSendEvent(dpy, answer.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
    XFlush(dpy);
    if (offer.sends != Sends::Pieces)
        return;
    // The next piece each time the requestor has taken the last; then one of none.
    for (;;)
    {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type != PropertyNotify || event.xproperty.window != answer.requestor ||
            event.xproperty.atom != answer.property || event.xproperty.state != PropertyDelete)
            continue;
        const long long n = std::min(PIECE, offer.nSize - nIncrAt);
        const std::string bytes = OfferBytes(offer, nIncrAt, n);
        XChangeProperty(dpy, answer.requestor, answer.property, png, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        XFlush(dpy);
        nIncrAt += n;
        if (n == 0)
            return;
    }
}

// A clipboard owner in a process of its own that offers image/png and answers
// as offer says.
pid_t StartClipboardOwner(const Offer& offer)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid != 0)
    {
        close(ready[1]);
        char c = 0;
        const bool bReady = pid > 0 && read(ready[0], &c, 1) == 1;
        close(ready[0]);
        return bReady ? pid : -1;
    }
    close(ready[0]);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        _exit(1);
    XSetErrorHandler(IgnoreXError);
    const Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const Atom targets = XInternAtom(dpy, "TARGETS", False);
    const Atom png = XInternAtom(dpy, "image/png", False);
    const Atom incr = XInternAtom(dpy, "INCR", False);
    XSetSelectionOwner(dpy, clipboard, window, CurrentTime);
    XSync(dpy, False);
    if (XGetSelectionOwner(dpy, clipboard) != window || write(ready[1], "r", 1) != 1)
        _exit(1);
    for (;;)
    {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent answer{};
        answer.type = SelectionNotify;
        answer.display = dpy;
        answer.requestor = request.requestor;
        answer.selection = request.selection;
        answer.target = request.target;
        answer.time = request.time;
        answer.property = request.property;
        long long nIncrAt = 0;
        if (request.target == png)
        {
            AnswerPicture(dpy, offer, answer, png, incr, nIncrAt);
            continue;
        }
        if (request.target == targets)
        {
            const Atom offered[] = {targets, png};
            XChangeProperty(dpy, request.requestor, request.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(offered), 2);
        }
        else
            answer.property = None;
        XSendEvent(dpy, request.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
        XFlush(dpy);
    }
}

pid_t StartRefusingClipboardOwner()
{
    return StartClipboardOwner({Sends::Refusal, 0, "", 0});
}

// Pixels of a fixed sequence that no picture format compresses much.
wxImage NoiseImage(int w, int h)
{
    wxImage noise(w, h);
    unsigned seed = 7;
    unsigned char* rgb = noise.GetData();
    for (int i = 0; i < w * h * 3; ++i)
        rgb[i] = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    return noise;
}

// The peak and present resident memory of this process, in kB.
long StatusKb(const char* key)
{
    long kb = -1;
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            kb = std::atol(line + std::strlen(key));
    if (status)
        std::fclose(status);
    return kb;
}

// From here on, the peak resident memory counts from what is resident now.
bool ResetPeakMemory()
{
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    const bool bReset = fd >= 0 && write(fd, "5", 1) == 1;
    if (fd >= 0)
        close(fd);
    return bReset;
}

void StopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

class SessionTest : public GuiTest
{
protected:
    MyCanvas* c = nullptr;

    void StartWith(const wxString& settings, const char* picture)
    {
        CloseWindow();
        WriteSettings(settings);
        if (picture)
        {
            ASSERT_TRUE(PatternImage(950, 630).SaveFile(picture, wxBITMAP_TYPE_PNG));
        }
        MyOptions::m_strPieceSize.clear();
        MyAssistance::Forget();
        Build();
        ParkRealPointer();
        c = Canvas();
        c->m_nShufflePauseMs = 0;
        frame->LoadDefaultImage();
        AwaitPicture();
        Pump(50);
    }

    void ClockTick()
    {
        wxTimerEvent event(c->m_timerClock);
        c->GetEventHandler()->ProcessEvent(event);
    }
};
}

// The working folder deleted under the game, then the arrow: the toolkit's
// failed check goes to standard error, and the player sees no box.
TEST_F(SessionTest, DeletedWorkingFolderThenTheArrowOpensNoBox)
{
    StartWith("Piece_Size=320\nNext_Picture=1\n", "a.png");
    ASSERT_TRUE(IsPicture(g_Bitmap));
    StderrCapture err;
    {
        RoutedMessages routed;
        ASSERT_TRUE(wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE));
        frame->LoadNextPicture();
        AwaitPicture();
        Pump(50);
        EXPECT_EQ(routed.Seen(), "");
        // The design's own message still reaches the player.
        frame->LoadPictureFile("gone.png");
        AwaitPicture();
        EXPECT_EQ(routed.Seen(), "Couldn't load image from 'gone.png'.\n");
    }
    EXPECT_NE(err.Text().find("empty dir name"), std::string::npos) << err.Text();
    EXPECT_TRUE(IsPicture(g_Bitmap));
    wxMkdir(dir);
}

// A clipboard owner that offers a PNG picture and fails to send it: the
// player hears only that the clipboard holds no picture, and sees no box.
TEST_F(SessionTest, ClipboardOwnerThatFailsToSendOpensNoToolkitBox)
{
    const pid_t owner = StartRefusingClipboardOwner();
    ASSERT_GT(owner, 0);
    wxString seen;
    {
        RoutedMessages routed;
        frame->PastePicture();
        AwaitPicture();
        Pump(50);
        seen = routed.Seen();
    }
    StopProcess(owner);
    EXPECT_EQ(seen, "No bitmap data in the clipboard\n");
}

// An owner that never sends what it offers: the window answers meanwhile,
// and after a while the player hears that the clipboard holds no picture.
TEST_F(SessionTest, ClipboardOwnerThatNeverSendsIsLeftAfterAWhile)
{
    StartWith("Piece_Size=80\n", "a.png");
    const wxString title = frame->GetTitle();
    const pid_t owner = StartClipboardOwner({Sends::Nothing, 0, "", 0});
    ASSERT_GT(owner, 0);
    g_nClipboardWaitMs = 1200;
    int nTurns = 0;
    const guint counter = g_timeout_add(
        50, [](void* n) { ++*static_cast<int*>(n); return G_SOURCE_CONTINUE; }, &nTurns);
    LogCapture log;
    EXPECT_TRUE(frame->PastePicture());
    AwaitPicture();
    g_source_remove(counter);
    g_nClipboardWaitMs = CLIPBOARD_WAIT_MS;
    StopProcess(owner);
    EXPECT_TRUE(log.Has(wxLOG_Message, "No bitmap data in the clipboard")) << log.All();
    EXPECT_GT(nTurns, 5) << "the event loop waited on the owner";
    EXPECT_EQ(frame->GetTitle(), title);
}

// Offers of 300 MiB, told or not told beforehand: refused with the limit, and
// the game never holds them (the peak of its resident memory grows far less).
TEST_F(SessionTest, PastedOfferOverTheByteLimitIsRefusedBeforeItIsHeld)
{
    const long long OFFER = 300ll << 20;
    struct Case
    {
        const char* name;
        Offer offer;
        // The offer's size is known before its bytes. One that is not is read a
        // piece at a time, each piece freed; a sanitizer's quarantine keeps freed
        // pieces resident, so its peak tells of the build, not of the game.
        bool bPeakTold;
    };
    const Case cases[] = {
        {"in pieces, announced", {Sends::Pieces, OFFER, "", OFFER}, true},
        {"in one property", {Sends::OneProperty, OFFER, "", 0}, true},
        {"in pieces, announced as small", {Sends::Pieces, OFFER, "", 1000}, false},
    };
    const std::string expected =
        wxString::Format("The picture on the clipboard is too large: more than %lld bytes.",
                         MAX_PASTED_BYTES)
            .ToStdString();
    // Building an offer that large takes the owner a while on a busy machine:
    // only a refusal is the outcome looked for here.
    g_nClipboardWaitMs = 600000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartWith("Piece_Size=80\n", "a.png");
        const wxString title = frame->GetTitle();
        const pid_t owner = StartClipboardOwner(c.offer);
        ASSERT_GT(owner, 0);
        const long nBeforeKb = StatusKb("VmRSS:");
        ASSERT_TRUE(ResetPeakMemory());
        LogCapture log;
        EXPECT_TRUE(frame->PastePicture());
        AwaitPicture();
        const long nPeakKb = StatusKb("VmHWM:");
        StopProcess(owner);
        EXPECT_TRUE(log.Has(wxLOG_Message, expected)) << log.All();
        EXPECT_EQ(frame->GetTitle(), title);
        std::printf("%s: resident %ld kB before, peak %ld kB\n", c.name, nBeforeKb, nPeakKb);
        // A tenth of the offer: the few pieces read and the toolkit's turns meanwhile.
        if (c.bPeakTold)
        {
            EXPECT_LT(nPeakKb - nBeforeKb, OFFER / 10 / 1024);
        }
    }
    g_nClipboardWaitMs = CLIPBOARD_WAIT_MS;
}

// A small picture offered by another program, in one property or in pieces
// smaller than the picture, is pasted.
TEST_F(SessionTest, SmallPictureOfferedByAnotherProgramIsPasted)
{
    wxMemoryOutputStream out;
    ASSERT_TRUE(NoiseImage(400, 300).SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string png(out.GetLength(), '\0');
    out.CopyTo(&png[0], png.size());
    ASSERT_GT(png.size(), 256u << 10) << "one piece would hold it";
    const long long n = static_cast<long long>(png.size());
    const Offer offers[] = {{Sends::OneProperty, n, png, 0}, {Sends::Pieces, n, png, n}};
    for (const Offer& offer : offers)
    {
        SCOPED_TRACE(offer.sends == Sends::Pieces ? "in pieces" : "in one property");
        StartWith("Piece_Size=80\n", nullptr);
        const pid_t owner = StartClipboardOwner(offer);
        ASSERT_GT(owner, 0);
        LogCapture log;
        EXPECT_TRUE(frame->PastePicture());
        AwaitPicture();
        StopProcess(owner);
        EXPECT_EQ(log.All(), "");
        EXPECT_EQ(frame->GetTitle(), "Puzzle from the clipboard ");
        EXPECT_TRUE(IsPicture(g_Bitmap));
    }
}

// The game's own copy of a picture too large for one property: its toolkit
// answers in pieces from the event loop while the game reads them.
TEST_F(SessionTest, GamesOwnLargeCopyIsPasted)
{
    StartWith("Piece_Size=80\n", nullptr);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(NoiseImage(800, 600))));
    wxTheClipboard->Close();
    LogCapture log;
    EXPECT_TRUE(frame->PastePicture());
    AwaitPicture();
    EXPECT_EQ(log.All(), "");
    EXPECT_EQ(frame->GetTitle(), "Puzzle from the clipboard ");
    EXPECT_TRUE(IsPicture(g_Bitmap));
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
}

// Keys of the settings file in capitals, read under a Turkish locale, whose
// capital I is no i: the values count and no default is added beside them.
TEST_F(SessionTest, SettingsKeysInCapitalsAreReadUnderATurkishLocale)
{
    CloseWindow();
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8"))
        GTEST_SKIP() << "no tr_TR.UTF-8 locale (scripts/deps.sh test makes it)";
    const std::string text = "PIECE_SIZE=120\nSELECT_TIME=700\nPRESS_TIME=900\nUSE_SQUARE=0\n";
    WriteFileText("Puzzle.ini", text);
    MyOptions::ReadConfig();
    const int nPiece = MyOptions::GetPieceSize(), nSelect = MyOptions::GetSelectTime(),
              nPress = MyOptions::GetButtonTime();
    const bool bSquare = MyOptions::IsSquare();
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(nPiece, 120);
    EXPECT_EQ(nSelect, 700);
    EXPECT_EQ(nPress, 900);
    EXPECT_FALSE(bSquare);
    EXPECT_EQ(FileText("Puzzle.ini"), text);
}

// Puzzle.ini as a link: into a file that holds settings the game writes
// through; into any other file it writes nothing, and says so once.
TEST_F(SessionTest, SettingsAreWrittenThroughALinkOnlyIntoSettings)
{
    CloseWindow();
    wxRemoveFile("Puzzle.ini");
    const std::string foreign = "export PATH=/usr/bin\nalias ls='ls -l'\n";
    WriteFileText("bashrc", foreign);
    ASSERT_EQ(symlink("bashrc", "Puzzle.ini"), 0);
    StderrCapture err;
    MyOptions::ReadConfig();
    MyOptions::WriteConfig();
    EXPECT_EQ(FileText("bashrc"), foreign);
    EXPECT_EQ(MyOptions::GetPieceSize(), 80);
    const std::string said = err.Text();
    const size_t at = said.find("Puzzle.ini is a link to a file that holds no settings");
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("Puzzle.ini is a link", at + 1), std::string::npos) << said;

    // A link to settings keeps working, and stays a link.
    ASSERT_EQ(unlink("Puzzle.ini"), 0);
    WriteFileText("mine.ini", "Piece_Size=100\n");
    ASSERT_EQ(symlink("mine.ini", "Puzzle.ini"), 0);
    MyOptions::m_strPieceSize.clear();
    EXPECT_EQ(MyOptions::GetPieceSize(), 100);
    EXPECT_EQ(FileText("mine.ini"),
              "Piece_Size=100\nSelect_Time=2000\nPress_Time=2000\nUse_Square=1\n");
    struct stat st;
    ASSERT_EQ(lstat("Puzzle.ini", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Puzzle.resume as a link to a file that holds no kept game: left alone, and
// the failure to keep the game is said.
TEST_F(SessionTest, KeptGameIsWrittenThroughALinkOnlyIntoAKeptGame)
{
    const std::string foreign = "root:x:0:0:root:/root:/bin/bash\n";
    WriteFileText("passwd", foreign);
    ASSERT_EQ(symlink("passwd", "Puzzle.resume"), 0);
    StderrCapture err;
    StartWith("Piece_Size=320\nResume=1\n", "a.png");
    c->KeepGame();
    c->KeepGame();
    EXPECT_EQ(FileText("passwd"), foreign);
    struct stat st;
    ASSERT_EQ(lstat("Puzzle.resume", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(err.Text().find("Puzzle.resume is a link to a file that holds no kept game"),
              std::string::npos)
        << err.Text();
    const wxString failure = frame->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(failure.StartsWith("The game could not be kept: ")) << failure;

    // The link gone, the game is kept again, and the status field says no more of it.
    ASSERT_EQ(unlink("Puzzle.resume"), 0);
    c->KeepGame();
    KeptGame kept;
    EXPECT_TRUE(ReadKeptGameFile(kept));
    EXPECT_FALSE(frame->GetStatusBar()->GetStatusText(0).StartsWith("The game could not be kept"));

    // A link to a kept game is written through.
    ASSERT_EQ(rename("Puzzle.resume", "kept.resume"), 0);
    ASSERT_EQ(symlink("kept.resume", "Puzzle.resume"), 0);
    c->m_nSeconds = 77;
    c->KeepGame();
    ASSERT_EQ(lstat("Puzzle.resume", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(FileText("kept.resume").find("Seconds=77\n"), std::string::npos);
}

// The working folder deleted: keeping the game fails, is said once on standard
// error and in the status bar, and leaves no hidden copy anywhere, not in "/".
TEST_F(SessionTest, KeepingInADeletedFolderIsSaidAndLeavesNothingBehind)
{
    StartWith("Piece_Size=320\nResume=1\n", "a.png");
    const int nInRoot = PartialsIn("/", ".Puzzle.resume.");
    ASSERT_TRUE(wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE));
    StderrCapture err;
    for (int i = 0; i < 3; ++i)
    {
        c->m_nSeconds = 100 + i;
        c->KeepGame();
    }
    EXPECT_EQ(PartialsIn("/", ".Puzzle.resume."), nInRoot);
    const std::string said = err.Text();
    const size_t at = said.find("The game could not be kept: ");
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("The game could not be kept", at + 1), std::string::npos) << said;
    EXPECT_TRUE(frame->GetStatusBar()->GetStatusText(0).StartsWith("The game could not be kept: "));
    wxMkdir(dir);
}

// A kept game whose time is near the largest count: the clock stops there
// instead of turning negative, and the game is still kept.
TEST_F(SessionTest, ClockSaturatesAndTheKeptGameStays)
{
    StartWith("Piece_Size=320\nResume=1\n", "a.png");
    c->m_nSeconds = INT_MAX - 1;
    c->m_bClockRunning = true;
    for (int i = 0; i < 3; ++i)
        ClockTick();
    c->m_bClockRunning = false;
    EXPECT_EQ(c->m_nSeconds, INT_MAX);
    c->KeepGame();
    KeptGame kept;
    ASSERT_TRUE(ReadKeptGameFile(kept));
    EXPECT_EQ(kept.nSeconds, INT_MAX);
}

// A name of 250 bytes, valid on the disk: the picture is saved under it.
TEST_F(SessionTest, SavesUnderTheLongestNames)
{
    FitPicture(PatternImage(300, 200));
    for (size_t n : {240u, 250u, 255u})
    {
        const wxString name = wxString(n - 4, 'p') + ".png";
        EXPECT_TRUE(frame->SavePictureFile(name)) << n;
        EXPECT_TRUE(wxFileName::FileExists(name)) << n;
    }
    EXPECT_EQ(PartialsIn(".", "."), 0);
}

// A folder of many entries: the window is on screen before the search for the
// start-up picture has gone through it.
TEST_F(SessionTest, WindowComesBeforeTheStartupSearch)
{
    CloseWindow();
    for (int i = 0; i < 10000; ++i)
        close(open(wxString::Format("n%05d.txt", i).fn_str(), O_CREAT | O_WRONLY, 0600));
    ASSERT_TRUE(PatternImage(300, 200).SaveFile("zz.png", wxBITMAP_TYPE_PNG));
    const int nStarted = g_nDecodersStarted;
    StartPuzzle();
    // Nothing of the search has happened yet: the event loop runs it.
    EXPECT_EQ(g_nDecodersStarted, nStarted);
    EXPECT_TRUE(IsPictureOnItsWay());
    bool bShownFirst = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (g_nDecodersStarted == nStarted && frame->IsShownOnScreen())
                bShownFirst = true;
            return g_nDecodersStarted > nStarted;
        },
        60000));
    EXPECT_TRUE(bShownFirst);
    AwaitPicture();
    EXPECT_EQ(Canvas()->m_keep.m_idPicture.strName, "zz.png");
}

// A board of 384 cells shuffles at the game's own pace: meanwhile the window
// is drawn again when exposed and answers the window manager's ping, while
// the pointer's motion waits until the shuffle is done.
TEST_F(SessionTest, LargeBoardShuffleLetsTheWindowAnswer)
{
    CloseWindow();
    WriteSettings("Piece_Size=40\n");
    MyOptions::m_strPieceSize.clear();
    Build();
    ParkRealPointer();
    c = Canvas();
    ASSERT_EQ(c->m_nShufflePauseMs, 20);
    const Window top = gdk_x11_window_get_xid(gtk_widget_get_window(frame->GetHandle()));
    const Window area = gdk_x11_window_get_xid(c->GTKGetDrawingWindow());
    const wxPoint origin = ScreenOrigin(c);

    int nPaintsDuring = 0;
    wxPoint ptDuring(-1, -1);
    bool bPointerMovedDuring = false;
    c->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        if (c->m_bNewPicture)
        {
            ++nPaintsDuring;
            if (ptDuring == wxPoint(-1, -1))
                ptDuring = c->m_ptLast;
            bPointerMovedDuring |= c->m_ptLast != ptDuring;
        }
        event.Skip();
    });

    // Another client exposes the board, moves the pointer over it and pings
    // the window, again and again, while the game is busy.
    std::atomic<bool> bStop{false};
    std::atomic<int> nPings{0}, nPongs{0};
    std::thread other([&] {
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy)
            return;
        const Window root = DefaultRootWindow(dpy);
        XSelectInput(dpy, root, SubstructureNotifyMask);
        const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
        for (long i = 1; !bStop; ++i)
        {
            XClearArea(dpy, area, 0, 0, 0, 0, True);
            XWarpPointer(dpy, None, root, 0, 0, 0, 0, origin.x + 100 + (i % 2) * 300,
                         origin.y + 100 + (i % 3) * 100);
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = top;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(ping);
            event.xclient.data.l[1] = i;
            event.xclient.data.l[2] = static_cast<long>(top);
            XSendEvent(dpy, top, False, NoEventMask, &event);
            XFlush(dpy);
            ++nPings;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
            while (std::chrono::steady_clock::now() < until)
            {
                while (XPending(dpy))
                {
                    XEvent reply;
                    XNextEvent(dpy, &reply);
                    if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                        static_cast<Atom>(reply.xclient.data.l[0]) == ping)
                        ++nPongs;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        XCloseDisplay(dpy);
    });
    // Pongs between the shuffle's first drawing again and its last: neither
    // those answered while the window settled before it nor those after it.
    int nPongsAtFirst = -1, nPongsAtLast = -1;
    c->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        if (c->m_bNewPicture)
        {
            if (nPongsAtFirst < 0)
                nPongsAtFirst = nPongs;
            nPongsAtLast = nPongs;
        }
        event.Skip();
    });
    while (nPings < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    delete g_Bitmap;
    g_Bitmap = new wxBitmap(PatternImage(950, 630));
    frame->ProperBitmap();
    const int nPongsAfter = nPongs;
    WaitFor([&] { return c->m_ptLast != ptDuring; }, 2000);
    bStop = true;
    other.join();
    ParkRealPointer();

    ASSERT_EQ(c->GetCellCount(), 384);
    EXPECT_GT(nPaintsDuring, 0);
    EXPECT_GT(nPongsAtLast, nPongsAtFirst) << nPongsAfter << " pongs by the shuffle's end";
    std::printf("shuffle of 384 cells: drawn again %d times, %d pings answered meanwhile\n",
                nPaintsDuring, nPongsAtLast - nPongsAtFirst);
    EXPECT_FALSE(bPointerMovedDuring);
    EXPECT_NE(c->m_ptLast, ptDuring) << "the pointer's motion was lost";
    // The handlers above hold this test's locals.
    CloseWindow();
}
