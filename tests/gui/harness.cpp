// harness.cpp: test main for the window tests, and the GuiTest fixture.
#include "harness.h"

#include "decoder/decoder_process.h"

#include <algorithm>
#include <gdk/gdk.h>
#include <glib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <zlib.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "settings/assistance.h"
#include "settings/options.h"

namespace
{
// Its OnInit only reports success and opens no window; the fixture builds the main window itself,
// test by test, through GuiTest::Build.
class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Messages of the program go to stderr, never to a modal box that would wait
// for a click nobody makes.
class StderrLog : public wxLog
{
protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override
    {
        fprintf(stderr, "log: %s\n", static_cast<const char*>(msg.utf8_str()));
    }
};

// A failed assertion fails the test instead of opening a dialog nobody closes.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    // ADD_FAILURE is non-fatal: the test is marked failed, yet the code that tripped the assertion
    // carries on.
    ADD_FAILURE() << "wx assertion failed at " << file << ":" << line << " in " << func << ": "
                  << cond << " " << msg;
}
}

// The loop body runs before the clock is checked, so even Pump(0) handles pending events once. The
// short sleep keeps the wait from spinning the processor.
void Pump(int ms)
{
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    do
    {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    } while (wxGetLocalTimeMillis() < end);
}

// The condition is tested before any event is handled, so one that already holds returns at once
// with nothing dispatched. Past the deadline it gets one last test, which catches a change made by
// the final Yield.
bool WaitFor(const std::function<bool()>& pred, int timeoutMs)
{
    const wxLongLong end = wxGetLocalTimeMillis() + timeoutMs;
    while (!pred())
    {
        if (wxGetLocalTimeMillis() > end)
            return pred();
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    return true;
}

// Blocks in GLib's main context until a source is ready, with no deadline of its own, unlike
// WaitFor.
void AwaitPicture()
{
    // Each picture's decoder has a wait of its own, so this ends.
    while (IsPictureOnItsWay())
        g_main_context_iteration(nullptr, TRUE);
}

wxImage GrabWindow(wxWindow* window)
{
    wxTheApp->Yield(true);
    GdkWindow* gdkWindow = window->GTKGetDrawingWindow();
    if (!gdkWindow)
        gdkWindow = gtk_widget_get_window(window->GetHandle());
    // Waits until the X server has carried out the drawing requests sent so far; without it the
    // read below could miss them.
    gdk_display_sync(gdk_display_get_default());
    const wxSize size = window->GetClientSize();
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, size.x, size.y);
    wxImage image(size.x, size.y);
    // A failed read still gives an image of the client size, all black, so callers can compare
    // sizes without a check.
    if (!pixbuf)
        return image;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* src = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
        {
            // Rows may be padded, so the stride and not width times channels finds the row. A
            // fourth channel, if present, is skipped.
            const guchar* p = src + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

// Red rises from left to right and green from top to bottom, while blue tells close neighbours
// apart. At width 300, x = 0 and x = 1 both have red 0 (255 / 299 rounds down), but in row 0 their
// blues are 0 and 7. The guards avoid dividing by zero for a single row or column.
wxImage PatternImage(int w, int h)
{
    wxImage image(w, h);
    unsigned char* p = image.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            *p++ = static_cast<unsigned char>(x * 255 / (w > 1 ? w - 1 : 1));
            *p++ = static_cast<unsigned char>(y * 255 / (h > 1 ? h - 1 : 1));
            *p++ = static_cast<unsigned char>((x * 7 + y * 13) % 256);
        }
    return image;
}

// Builds an 8-bit greyscale PNG by compressing one shared zero row height times, so even huge
// dimensions need memory for one raw row plus the compressed data.
std::string BlackPng(uint32_t width, uint32_t height)
{
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
    };
    // The length field counts the body alone, while the checksum covers the type and the body.
    auto chunk = [&](const char* type, const std::string& body) {
        const std::string typed = type + body;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size());
        return be32(static_cast<uint32_t>(body.size())) + typed + be32(static_cast<uint32_t>(crc));
    };
    // Each row: filter byte 0, then the pixels.
    const std::string row(width + 1, '\0');
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    std::string data;
    std::vector<char> out(1 << 16);
    for (uint32_t y = 0; y < height; ++y)
    {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output buffer means deflate may hold more, so it is called again
        // until room is left over. On the last row, Z_FINISH makes this loop also write out the
        // end of the stream.
        do
        {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            data.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    // The explicit length 5 is needed because the header's tail contains zero bytes, which would
    // otherwise end the string early.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x00\x00\x00\x00", 5)) +
           chunk("IDAT", data) + chunk("IEND", std::string());
}

// A file that cannot be opened gives the same empty text as an empty one.
wxString ReadText(const wxString& name)
{
    wxFFile file(name, "r");
    wxString text;
    if (file.IsOpened())
        file.ReadAll(&text);
    return text;
}

void ParkRealPointer()
{
    WarpRealPointer(wxPoint(1599, 1199));
}

void WarpRealPointer(const wxPoint& screen)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gdk_device_warp(pointer, gdk_display_get_default_screen(display), screen.x, screen.y);
    gdk_display_sync(display);
}

// A rectangle outside its image makes GetSubImage return an invalid image, hence the IsOk tests.
// Sizes must be compared before the bytes, since std::equal reads as many from the second image as
// the first has. Alpha is not compared.
bool SamePixels(const wxImage& a, const wxRect& ra, const wxImage& b, const wxRect& rb)
{
    const wxImage pa = a.GetSubImage(ra);
    const wxImage pb = b.GetSubImage(rb);
    return pa.IsOk() && pb.IsOk() && pa.GetSize() == pb.GetSize() &&
           std::equal(pa.GetData(), pa.GetData() + 3 * pa.GetWidth() * pa.GetHeight(),
                      pb.GetData());
}

// Keeps the former log target and puts it back on destruction, so nested captures must end in
// reverse order.
LogCapture::LogCapture() : m_pOld(wxLog::SetActiveTarget(this)) {}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(m_pOld);
}

bool LogCapture::Has(wxLogLevel level, const wxString& text) const
{
    for (const auto& entry : m_entries)
        if (entry.first == level && entry.second == text)
            return true;
    return false;
}

bool LogCapture::HasPrefix(const wxString& prefix) const
{
    for (const auto& entry : m_entries)
        if (entry.second.StartsWith(prefix))
            return true;
    return false;
}

wxImage ScreenPixels::ToImage() const
{
    wxImage image(rect.width, rect.height);
    if (rgb.size() == static_cast<size_t>(rect.width) * rect.height * 3)
        std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}

// Opens its own X connection, apart from GTK's, so a second thread can take shots while the main
// thread is busy loading a picture.
ScreenReader::ScreenReader() : m_pDisplay(XOpenDisplay(nullptr)) {}

ScreenReader::~ScreenReader()
{
    if (m_pDisplay)
        XCloseDisplay(static_cast<Display*>(m_pDisplay));
}

// Reads the root window, so the shot holds what is really on screen, including anything lying over
// the program. The rectangle must lie within the screen, or XGetImage raises an X error. On
// failure the shot comes back empty.
ScreenPixels ScreenReader::Grab(const wxRect& rect)
{
    ScreenPixels shot;
    Display* dpy = static_cast<Display*>(m_pDisplay);
    if (!dpy)
        return shot;
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), rect.x, rect.y, rect.width,
                              rect.height, AllPlanes, ZPixmap);
    if (!image)
        return shot;
    shot.rect = rect;
    shot.rgb.reserve(static_cast<size_t>(rect.width) * rect.height * 3);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
        {
            const unsigned long p = XGetPixel(image, x, y);
            // A 24-bit TrueColor screen, as the tests' virtual server has.
            shot.rgb.push_back(static_cast<unsigned char>(p >> 16 & 0xFF));
            // For example, 0xEAEAEE splits into 234, 234 and 238.
            shot.rgb.push_back(static_cast<unsigned char>(p >> 8 & 0xFF));
            shot.rgb.push_back(static_cast<unsigned char>(p & 0xFF));
        }
    XDestroyImage(image);
    return shot;
}

wxPoint ScreenOrigin(wxWindow* window)
{
    int x = 0, y = 0;
    gdk_window_get_origin(window->GTKGetDrawingWindow(), &x, &y);
    return wxPoint(x, y);
}

wxString LogCapture::All() const
{
    wxString all;
    for (const auto& entry : m_entries)
        all << entry.second << "\n";
    return all;
}

StderrCapture::StderrCapture() : m_nOld(dup(2)), m_pFile(tmpfile())
{
    // Text still buffered belongs to the old destination, so it is flushed before descriptor 2 is
    // redirected.
    fflush(stderr);
    dup2(fileno(m_pFile), 2);
}

StderrCapture::~StderrCapture()
{
    fflush(stderr);
    dup2(m_nOld, 2);
    close(m_nOld);
    fclose(m_pFile);
}

std::string StderrCapture::Text() const
{
    fflush(stderr);
    // Read without moving the offset that standard error writes at.
    std::string text;
    char buf[4096];
    ssize_t n;
    // The length read so far doubles as the offset: 5000 bytes arrive as 4096, then 904, then 0,
    // which ends the loop.
    while ((n = pread(fileno(m_pFile), buf, sizeof buf, static_cast<off_t>(text.size()))) > 0)
        text.append(buf, static_cast<size_t>(n));
    return text;
}

// Overriding at this level stores the bare message and stops it there; nothing is passed on to the
// former target.
void LogCapture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    m_entries.emplace_back(level, msg);
}

void GuiTest::SetUp()
{
    oldDir = wxGetCwd();
    dir = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + "/puzzle-test");
    // CreateTempFileName leaves a real file to reserve the name, which must go before a directory
    // can take it.
    wxRemoveFile(dir);
    ASSERT_TRUE(wxMkdir(dir));
    ASSERT_TRUE(wxSetWorkingDirectory(dir));
    // These are static and outlive a test, so values left by the previous one are cleared before
    // the window is built.
    MyOptions::m_strPieceSize.clear();
    MyOptions::m_strSelect.clear();
    MyOptions::m_strButton.clear();
    MyOptions::m_bUseSquare = true;
    MyAssistance::Forget();
    if (buildWindow)
        Build();
}

void GuiTest::Build()
{
    BuildMainWindow();
    WaitFor([] { return frame->IsShownOnScreen(); });
    Pump(50);
}

void GuiTest::CloseWindow()
{
    if (frame)
    {
        // Destroying a top-level window is deferred, so events must run before the pointer is
        // dropped. Clearing both pointers lets TearDown call this again after a test has closed
        // the window itself.
        frame->Destroy();
        Pump(20);
        frame = nullptr;
    }
    delete OnScrMenuBtn;
    OnScrMenuBtn = nullptr;
}

void GuiTest::TearDown()
{
    CloseWindow();
    // Leaves the test's directory before deleting it.
    wxSetWorkingDirectory(oldDir);
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

// The name is relative, so the file lands in the temporary directory that SetUp made current.
void GuiTest::WriteSettings(const wxString& text)
{
    wxFFile file("Puzzle.ini", "w");
    file.Write(text);
}

// Hands the picture straight to the fitting step, bypassing file loading. The global owns the new
// bitmap, and the window must already exist.
void GuiTest::FitPicture(const wxImage& image)
{
    delete g_Bitmap;
    g_Bitmap = new wxBitmap(image);
    frame->ProperBitmap();
    frame->m_canvas->Refresh(true, nullptr);
    Pump(50);
}

MyCanvas* GuiTest::Canvas()
{
    return frame->m_canvas;
}

int main(int argc, char** argv)
{
    StartDecoderHelper(argc, argv);
    // The final 0 keeps a value already set in the environment. It must come before wxEntryStart,
    // where GDK chooses its backend.
    setenv("GDK_BACKEND", "x11", 0);
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxTheApp->CallOnInit();
    // SetActiveTarget returns the former target, which the caller then owns and deletes.
    delete wxLog::SetActiveTarget(new StderrLog);
    wxSetAssertHandler(FailOnAssert);
    RegisterImageHandlers();
    // The catalogs the build has just compiled, for the cases that ask for a language.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(PUZZLE_BUILD_LOCALE_DIR);
    // This loop is never run; it is made active so that Yield in Pump and WaitFor has a loop to
    // dispatch through.
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
