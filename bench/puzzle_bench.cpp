// puzzle_bench.cpp: the pointer's lag and a new picture's wait, each as a ratio to what the machine cannot do faster.
#include <benchmark/benchmark.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/statbmp.h>
#include <wx/utils.h>

#include "decoder/decoder_process.h"
#include "decoder/passing.h"
#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "core/eye.h"
#include "core/fitting.h"
#include "core/reduction.h"

using Clock = std::chrono::steady_clock;

// The shuffle's pauses are the game's choice, not work to be made faster.
// This definition stands in for the library's in the game's code (the
// shuffle is its only caller): it pauses just the same, and while a picture
// is fitted as played it adds up how long the pauses really took.
bool g_bTimePauses = false;
int g_nPauses = 0;
double g_pauseSeconds = 0;

void wxMilliSleep(unsigned long milliseconds)
{
    const auto start = Clock::now();
    wxMicroSleep(milliseconds * 1000);
    if (g_bTimePauses)
    {
        ++g_nPauses;
        g_pauseSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
}

namespace
{
class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Messages go to stderr: a modal box would wait for a click nobody makes.
class StderrLog : public wxLog
{
protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override
    {
        fprintf(stderr, "log: %s\n", static_cast<const char*>(msg.utf8_str()));
    }
};

void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                 const wxString& msg)
{
    fprintf(stderr, "wx assertion failed at %s:%d in %s: %s %s\n",
            static_cast<const char*>(file.utf8_str()), line,
            static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
            static_cast<const char*>(msg.utf8_str()));
}

// The big pictures; the smoke run takes smaller ones of the same shapes.
int g_nPictureW = 6000;
int g_nPictureH = 4000;
int g_nHugeW = 12000;
int g_nHugeH = 9000;
wxString g_strDir;
wxString g_strPicture;    // the big JPEG
wxString g_strHuge;       // a JPEG above the pixel limit of other formats
wxString g_strBoardFile;  // a picture that fits to a 960x640 board
bool g_bBoardReady = false;

// Two points more than 5 px inside two neighbouring cells of 80 px.
const wxPoint CELL_A(200, 200);
const wxPoint CELL_A2(206, 203);
const wxPoint CELL_B(280, 200);
const wxRect RECT_A(160, 160, 80, 80);
const wxRect RECT_B(240, 160, 80, 80);

// Draws are counted when the X server has done them.
void Sync()
{
    gdk_display_sync(gdk_display_get_default());
}

void Pump(int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do
    {
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    } while (Clock::now() < end);
}

// Handles events until the picture on its way has been taken or refused.
bool AwaitPicture()
{
    while (IsPictureOnItsWay())
        g_main_context_iteration(nullptr, TRUE);
    return true;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

MyCanvas* Canvas()
{
    return frame->m_canvas;
}

// The game's own motion handler, as the toolkit would call it.
void Move(const wxPoint& pt)
{
    wxMouseEvent event(wxEVT_MOTION);
    event.m_x = pt.x;
    event.m_y = pt.y;
    event.SetEventObject(Canvas());
    event.SetId(Canvas()->GetId());
    Canvas()->GetEventHandler()->ProcessEvent(event);
}

// A picture with smooth areas, edges and fine texture, as photographs have;
// the same every run.
wxImage MakePicture(int w, int h)
{
    wxImage image(w, h, false);
    unsigned char* p = image.GetData();
    unsigned int noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>((noise >> 16) & 31) - 16;
            const int band = ((x / 97 + y / 61) & 1) ? 40 : 0;
            const int r = x * 200 / w + band + grain;
            const int g = y * 200 / h + grain;
            const int b = ((x + y) * 255 / (w + h) + (x * y / 4096) % 64) - band + grain;
            *p++ = static_cast<unsigned char>(std::clamp(r, 0, 255));
            *p++ = static_cast<unsigned char>(std::clamp(g, 0, 255));
            *p++ = static_cast<unsigned char>(std::clamp(b, 0, 255));
        }
    return image;
}

bool MakeFiles()
{
    g_strDir = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + "/puzzle-bench");
    wxRemoveFile(g_strDir);
    if (!wxMkdir(g_strDir))
        return false;
    g_strPicture = g_strDir + "/picture.jpg";
    g_strHuge = g_strDir + "/huge.jpg";
    g_strBoardFile = g_strDir + "/board.bmp";
    return MakePicture(g_nPictureW, g_nPictureH).SaveFile(g_strPicture, wxBITMAP_TYPE_JPEG) &&
           MakePicture(g_nHugeW, g_nHugeH).SaveFile(g_strHuge, wxBITMAP_TYPE_JPEG) &&
           MakePicture(1500, 1000).SaveFile(g_strBoardFile, wxBITMAP_TYPE_BMP);
}

// A 960x640 board in the game view, the frame on cell A, no bar, nothing pending.
bool PrepareBoard()
{
    if (!g_bBoardReady || !IsPicture(g_Bitmap) || g_Bitmap->GetWidth() != 960 ||
        g_Bitmap->GetHeight() != 640)
    {
        if (!frame->LoadPictureFile(g_strBoardFile))
            return false;
        g_bBoardReady = true;
    }
    // No bar springs up while measuring.
    Canvas()->m_nSelectTime = 3600 * 1000;
    Canvas()->m_nPressTime = 3600 * 1000;
    // The window takes the board's size from the X server, in its own time.
    const auto end = Clock::now() + std::chrono::seconds(10);
    do
        Pump(20);
    while ((Canvas()->GetClientSize().x < 960 || Canvas()->GetClientSize().y < 640) &&
           Clock::now() < end);
    if (Canvas()->m_nViewState & VIEW_ORIGINAL)
    {
        // The eye gesture: onto the top-left cell and off it.
        Move(wxPoint(40, 40));
    }
    // A move to another cell takes down a bar left from before.
    Move(CELL_B);
    Move(CELL_A);
    Pump(100);
    Sync();
    return Canvas()->m_nViewState == 0 && Canvas()->m_rectCurrent == RECT_A &&
           !Canvas()->m_bBarShown && Canvas()->GetClientSize().x >= 960 &&
           Canvas()->GetClientSize().y >= 640;
}

// Events per measured batch; the X server is synced once per batch.
const int BATCH = 32;
const int REPAINT_BATCH = 8;

void BM_Motion(benchmark::State& state)
{
    if (!PrepareBoard())
        return state.SkipWithError("no 960x640 board in the game view");
    for (auto _ : state)
    {
        for (int i = 0; i < BATCH; i += 2)
        {
            Move(CELL_B);
            Move(CELL_A);
        }
        Sync();
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    if (Canvas()->m_rectCurrent != RECT_A)
        state.SkipWithError("the frame did not follow the pointer");
}

void BM_Hover(benchmark::State& state)
{
    if (!PrepareBoard())
        return state.SkipWithError("no 960x640 board in the game view");
    // The first rest on the cell arms the dwell; the rest changes nothing.
    Move(CELL_A2);
    if (!Canvas()->m_timerSelect.IsRunning())
        return state.SkipWithError("the dwell was not armed");
    Sync();
    for (auto _ : state)
    {
        for (int i = 0; i < BATCH; i += 2)
        {
            Move(CELL_A);
            Move(CELL_A2);
        }
        Sync();
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    if (Canvas()->m_rectCurrent != RECT_A || !Canvas()->m_timerSelect.IsRunning())
        state.SkipWithError("hovering changed the frame");
}

// The least a cell redraw can cost: one window DC, and g_Bitmap drawn
// through an 80x80 clip (no copy of the picture, no memory DC).
void DrawCell(const wxRect& cell)
{
    wxClientDC dc(Canvas());
    dc.SetClippingRegion(cell);
    dc.DrawBitmap(*g_Bitmap, 0, 0, false);
}

void BM_CellFloor(benchmark::State& state)
{
    if (!PrepareBoard())
        return state.SkipWithError("no 960x640 board in the game view");
    for (auto _ : state)
    {
        for (int i = 0; i < BATCH; i += 2)
        {
            DrawCell(RECT_B);
            DrawCell(RECT_A);
        }
        Sync();
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    Canvas()->Refresh();
}

// Whole repaints of the board, Refresh and Update, through whichever paint
// handler is bound.
void Repaints(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < REPAINT_BATCH; ++i)
        {
            Canvas()->Refresh(true);
            Canvas()->Update();
        }
        Sync();
    }
    state.SetItemsProcessed(state.iterations() * REPAINT_BATCH);
}

void BM_Repaint(benchmark::State& state)
{
    if (!PrepareBoard())
        return state.SkipWithError("no 960x640 board in the game view");
    // A repaint must really reach the board's paint handler.
    int nPaints = 0;
    auto count = [&nPaints](wxPaintEvent& event) {
        ++nPaints;
        event.Skip();
    };
    Canvas()->Bind(wxEVT_PAINT, count);
    Canvas()->Refresh(true);
    Canvas()->Update();
    Canvas()->Unbind(wxEVT_PAINT, count);
    if (nPaints != 1)
        return state.SkipWithError("Refresh and Update did not paint the board once");
    Sync();
    Repaints(state);
}

// What the toolkit's paint costs around any handler: Refresh and Update with
// a handler that draws nothing. Shown beside the figure, not part of it.
void BM_RepaintToolkit(benchmark::State& state)
{
    if (!PrepareBoard())
        return state.SkipWithError("no 960x640 board in the game view");
    auto nothing = [](wxPaintEvent&) { wxPaintDC dc(Canvas()); };
    Canvas()->Bind(wxEVT_PAINT, nothing);
    Repaints(state);
    Canvas()->Unbind(wxEVT_PAINT, nothing);
    Canvas()->Refresh();
}

// What no repaint can avoid: the toolkit's buffered paint, as the board's
// goes, around one 960x640 blit of the board picture.
void BM_RepaintFloor(benchmark::State& state)
{
    if (!PrepareBoard())
        return state.SkipWithError("no 960x640 board in the game view");
    auto blit = [](wxPaintEvent&) {
        wxPaintDC dc(Canvas());
        wxMemoryDC source;
        source.SelectObjectAsSource(*g_Bitmap);
        dc.Blit(0, 0, g_Bitmap->GetWidth(), g_Bitmap->GetHeight(), &source, 0, 0);
    };
    Canvas()->Bind(wxEVT_PAINT, blit);
    Repaints(state);
    Canvas()->Unbind(wxEVT_PAINT, blit);
    Canvas()->Refresh();
}

// One 960x640 blit straight to the window, outside any paint: the floor the
// repaint was once measured against, shown beside the figure.
void BM_RepaintBlit(benchmark::State& state)
{
    if (!PrepareBoard())
        return state.SkipWithError("no 960x640 board in the game view");
    for (auto _ : state)
    {
        for (int i = 0; i < REPAINT_BATCH; ++i)
        {
            wxClientDC dc(Canvas());
            dc.DrawBitmap(*g_Bitmap, 0, 0, false);
        }
        Sync();
    }
    state.SetItemsProcessed(state.iterations() * REPAINT_BATCH);
}

// From the file to the fitted board, shuffle included, pauses not: with
// pauseMs 0 they are skipped (as tools do), with 20 they are played and their
// own time taken out. Played pauses leave each swap to run on a cold
// processor, which is shown beside the figure.
void Fit(benchmark::State& state, int pauseMs, const wxString& path)
{
    Pump(50);
    Canvas()->m_nShufflePauseMs = pauseMs;
    int nPauses = 0;
    for (auto _ : state)
    {
        g_nPauses = 0;
        g_pauseSeconds = 0;
        g_bTimePauses = true;
        frame->SetTitle("");
        const auto start = Clock::now();
        const bool bLoaded = frame->LoadPictureFile(path) && AwaitPicture() &&
                             frame->GetTitle() != "";
        Sync();
        const double total = Seconds(Clock::now() - start);
        g_bTimePauses = false;
        if (!bLoaded)
        {
            state.SkipWithError("the picture did not load");
            break;
        }
        nPauses = g_nPauses;
        state.SetIterationTime(std::max(total - g_pauseSeconds, 1e-9));
    }
    Canvas()->m_nShufflePauseMs = 20;
    state.counters["swaps"] = nPauses;
    g_bBoardReady = false;
}

void BM_Fit(benchmark::State& state)
{
    Fit(state, 0, g_strPicture);
}

void BM_FitPlayed(benchmark::State& state)
{
    Fit(state, 20, g_strPicture);
}

void BM_FitHuge(benchmark::State& state)
{
    Fit(state, 0, g_strHuge);
}

// The reduction the board needs of a w x h JPEG with the default settings:
// the largest that still covers the scaled size.
int BoardReduction(int w, int h)
{
    const FitResult fit = FitPicture(w, h, 80, true, 76, 76);
    return JpegReduction(w, h, fit.nScaledW, fit.nScaledH);
}

// The toolkit's decode of a w x h JPEG file at 1 / denominator.
bool DecodeReduced(const wxString& path, int w, int h, int denominator, wxImage& image)
{
    if (denominator > 1)
    {
        image.SetOption(wxIMAGE_OPTION_MAX_WIDTH, static_cast<int>(ReducedSide(w, denominator)));
        image.SetOption(wxIMAGE_OPTION_MAX_HEIGHT, static_cast<int>(ReducedSide(h, denominator)));
    }
    return image.LoadFile(path, wxBITMAP_TYPE_JPEG) &&
           image.GetWidth() == ReducedSide(w, denominator) &&
           image.GetHeight() == ReducedSide(h, denominator);
}

void DecodeFloor(benchmark::State& state, const wxString& path, int w, int h, int denominator)
{
    for (auto _ : state)
    {
        wxImage image;
        if (!DecodeReduced(path, w, h, denominator, image))
            return state.SkipWithError("the picture did not decode at the size asked");
        benchmark::DoNotOptimize(image.GetData());
    }
}

// What decoding in a decoder process adds to a picture file's load: the same file
// decoded there (its process started, decoded, its pixels handed back and checked)
// and in this process.
const wxString& IsolationFile(const char* format)
{
    static std::map<std::string, wxString> files;
    wxString& path = files[format];
    if (path.empty())
    {
        const bool bPng = strcmp(format, "png") == 0;
        path = bPng ? g_strDir + "/picture.png" : g_strPicture;
        if (bPng && !wxFileExists(path) &&
            !MakePicture(g_nPictureW, g_nPictureH).SaveFile(path, wxBITMAP_TYPE_PNG))
            path.clear();
    }
    return path;
}

void DecodeIsolated(benchmark::State& state, const char* format)
{
    const wxString& path = IsolationFile(format);
    for (auto _ : state)
    {
        DecodedPicture picture;
        const int fd = OpenPictureFile(path);
        const bool bTaken =
            fd >= 0 && DecodeAndWait(fd, DecodeRequest(), DECODER_WAIT_MS, picture);
        if (fd >= 0)
            close(fd);
        if (!bTaken)
            return state.SkipWithError("the decoder process did not decode the picture");
        benchmark::DoNotOptimize(picture.image.GetData());
    }
}

// A decoder's start as the game's decoders start: forked by the helper, its limits and
// the toolkit's handlers, its confinement, and the first byte of its picture read.
int StartAndReadFirstByte(int picture, int, const DecodeRequest&)
{
    unsigned char byte = 0;
    return StartConfinedDecoder() && pread(picture, &byte, 1, 0) == 1 ? 0 : 1;
}

// Its floor: a bare fork of the helper that ends at once.
int EndAtOnce(int, int, const DecodeRequest&)
{
    return 0;
}

// The game forks its helper as it starts, small; a helper forked from this process
// once it has its window and pictures would copy their page tables into every decoder
// it forks. So the helpers measured here are forked by a process forked at the same
// moment as the game's helper, which does nothing else.
pid_t g_helperSourcePid = -1;
int g_helperSource = -1;

// Which body a helper forked by the source runs, as the byte asking for it.
const DecoderBody HELPER_BODIES[] = {StartAndReadFirstByte, EndAtOnce};

[[noreturn]] void ServeHelpers(int sock)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close_range(3, sock - 1, 0);
    close_range(sock + 1, ~0U, 0);
    unsigned char which = 0;
    while (read(sock, &which, 1) == 1 && which < std::size(HELPER_BODIES))
    {
        // The helpers the benchmark has ended.
        while (waitpid(-1, nullptr, WNOHANG) > 0)
        {
        }
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            _exit(1);
        const pid_t self = getpid();
        const pid_t pid = fork();
        if (pid == 0)
        {
            close(sock);
            close(ends[0]);
            RunDecoderHelper(ends[1], self, HELPER_BODIES[which]);
        }
        close(ends[1]);
        if (SendWithDescriptors(sock, &pid, sizeof pid, &ends[0], 1, MSG_NOSIGNAL) < 0)
            _exit(0);
        close(ends[0]);
    }
    _exit(0);
}

void StartHelperSource()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0)
        ServeHelpers(ends[1]);
    close(ends[1]);
    if (pid < 0)
    {
        close(ends[0]);
        return;
    }
    g_helperSourcePid = pid;
    g_helperSource = ends[0];
}

// A helper of the source's running body, in place of the game's; false when none came.
bool UseSourcedHelper(DecoderBody body)
{
    const auto found = std::find(std::begin(HELPER_BODIES), std::end(HELPER_BODIES), body);
    const unsigned char which = static_cast<unsigned char>(found - std::begin(HELPER_BODIES));
    if (g_helperSource < 0 || found == std::end(HELPER_BODIES) ||
        write(g_helperSource, &which, 1) != 1)
        return false;
    pid_t pid = -1;
    Received got = ReceiveWithDescriptors(g_helperSource, &pid, sizeof pid, 1, 0);
    if (got.n != static_cast<ssize_t>(sizeof pid) || got.nFds != 1 || pid <= 0)
    {
        got.CloseDescriptors();
        return false;
    }
    UseDecoderHelper(pid, got.fds[0]);
    return true;
}

// From the order sent to the decoder's end, heard back from the helper.
void DecoderStart(benchmark::State& state, DecoderBody body)
{
    if (!UseSourcedHelper(body))
        return state.SkipWithError("no helper was forked");
    const int fd = OpenPictureFile(g_strBoardFile);
    for (auto _ : state)
    {
        DecodedPicture picture;
        int status = -1;
        DecodeAndWait(fd, DecodeRequest(), DECODER_WAIT_MS, picture, nullptr, &status);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the decoder did not start");
            break;
        }
    }
    close(fd);
    // The game's own helper again.
    EndDecoderHelper();
}

void BM_DecoderStart(benchmark::State& state)
{
    DecoderStart(state, StartAndReadFirstByte);
}

void BM_DecoderStartFloor(benchmark::State& state)
{
    DecoderStart(state, EndAtOnce);
}

void DecodeInProcess(benchmark::State& state, const char* format)
{
    const wxString& path = IsolationFile(format);
    for (auto _ : state)
    {
        DecodedPicture picture;
        if (path.empty() || !DecodePictureFile(path, DecodeRequest(), picture))
            return state.SkipWithError("the picture did not decode");
        benchmark::DoNotOptimize(picture.image.GetData());
    }
}

void RegisterIsolationBenchmarks()
{
    for (const char* format : {"jpeg", "png"})
    {
        benchmark::RegisterBenchmark((std::string("isolated_") + format).c_str(), DecodeIsolated,
                                     format)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("in_process_") + format).c_str(),
                                     DecodeInProcess, format)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// The floor of fit: the toolkit's decode at the reduction the board needs.
void BM_FitFloor(benchmark::State& state)
{
    DecodeFloor(state, g_strPicture, g_nPictureW, g_nPictureH,
                BoardReduction(g_nPictureW, g_nPictureH));
}

// The floor before the reduced decode: the whole picture decoded.
void BM_FitWholeFloor(benchmark::State& state)
{
    DecodeFloor(state, g_strPicture, g_nPictureW, g_nPictureH, 1);
}

void BM_FitHugeFloor(benchmark::State& state)
{
    DecodeFloor(state, g_strHuge, g_nHugeW, g_nHugeH, BoardReduction(g_nHugeW, g_nHugeH));
}

// How far the board's pixels from a reduced decode lie from those the whole
// decode gave, both scaled to the fitted size as the board is (nearest
// pixel); and, for scale, from the whole decode averaged down.
void PrintReducedDifference()
{
    const int w = g_nPictureW, h = g_nPictureH;
    const FitResult fit = FitPicture(w, h, 80, true, 76, 76);
    wxImage whole, reduced;
    if (!DecodeReduced(g_strPicture, w, h, 1, whole) ||
        !DecodeReduced(g_strPicture, w, h, BoardReduction(w, h), reduced))
    {
        fprintf(stderr, "the picture did not decode for the comparison\n");
        return;
    }
    const wxImage board = reduced.Scale(fit.nScaledW, fit.nScaledH, wxIMAGE_QUALITY_NORMAL);
    auto compare = [&board](const wxImage& other, double& mean, int& largest) {
        const unsigned char* a = board.GetData();
        const unsigned char* b = other.GetData();
        const long n = 3L * board.GetWidth() * board.GetHeight();
        long long sum = 0;
        largest = 0;
        for (long i = 0; i < n; ++i)
        {
            const int d = std::abs(a[i] - b[i]);
            sum += d;
            largest = std::max(largest, d);
        }
        mean = static_cast<double>(sum) / n;
    };
    double meanNearest = 0, meanAverage = 0;
    int largestNearest = 0, largestAverage = 0;
    compare(whole.Scale(fit.nScaledW, fit.nScaledH, wxIMAGE_QUALITY_NORMAL), meanNearest,
            largestNearest);
    compare(whole.Scale(fit.nScaledW, fit.nScaledH, wxIMAGE_QUALITY_BOX_AVERAGE), meanAverage,
            largestAverage);
    printf("reduced decode (1/%d) against the whole decode, scaled to %dx%d, per channel: "
           "mean %.2f, largest %d (nearest pixel, as the board scales); against the whole "
           "decode averaged down: mean %.2f, largest %d\n",
           BoardReduction(w, h), fit.nScaledW, fit.nScaledH, meanNearest, largestNearest,
           meanAverage, largestAverage);
}

// Keeps each run's time per iteration, by benchmark name.
class Collector : public benchmark::ConsoleReporter
{
public:
    explicit Collector(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                bFailed = true;
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            times[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                        static_cast<double>(run.iterations));
        }
    }

    // The best of the repetitions: other work on the machine only ever adds
    // time, to a figure and to its floor alike. 0 when it did not run.
    double Time(const std::string& name) const
    {
        auto it = times.find(name);
        if (it == times.end() || it->second.empty())
            return 0;
        return *std::min_element(it->second.begin(), it->second.end());
    }

    bool bFailed = false;

private:
    std::map<std::string, std::vector<double>> times;
};

long ProcStatusKb(const char* key, pid_t pid = 0)
{
    const std::string path =
        pid > 0 ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status");
    FILE* file = fopen(path.c_str(), "r");
    if (!file)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = strlen(key);
    while (fgets(line, sizeof line, file))
        if (strncmp(line, key, n) == 0 && line[n] == ':')
        {
            value = strtol(line + n + 1, nullptr, 10);
            break;
        }
    fclose(file);
    return value;
}

// The processes started by pid, from the kernel's list.
std::vector<pid_t> ChildrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    if (pid <= 0)
        return children;
    const std::string path =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    if (FILE* file = fopen(path.c_str(), "r"))
    {
        int child;
        while (fscanf(file, "%d", &child) == 1)
            children.push_back(child);
        fclose(file);
    }
    return children;
}

bool BuildWindow()
{
    BuildMainWindow();
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (!frame->IsShownOnScreen() && Clock::now() < end)
        Pump(10);
    Pump(100);
    return frame->IsShownOnScreen();
}

// The proportional resident memory of pid and every process it started, in kB.
long PssKb(pid_t pid)
{
    long total = 0;
    if (FILE* file = fopen(("/proc/" + std::to_string(pid) + "/smaps_rollup").c_str(), "r"))
    {
        char line[256];
        while (fgets(line, sizeof line, file))
            if (strncmp(line, "Pss:", 4) == 0)
                total += strtol(line + 4, nullptr, 10);
        fclose(file);
    }
    for (pid_t child : ChildrenOf(pid))
        total += PssKb(child);
    return total;
}

// The memory pid has to itself, in kB: what it shares with the game (the same
// libraries, mapped from the same files) the machine holds once.
long PrivateKb(pid_t pid)
{
    long total = 0;
    if (FILE* file = fopen(("/proc/" + std::to_string(pid) + "/smaps_rollup").c_str(), "r"))
    {
        char line[256];
        while (fgets(line, sizeof line, file))
            if (strncmp(line, "Private_Clean:", 14) == 0 || strncmp(line, "Private_Dirty:", 14) == 0)
                total += strtol(strchr(line, ':') + 1, nullptr, 10);
        fclose(file);
    }
    return total;
}

// Child mode: the resident memory before a picture is loaded and the peak
// while it is loaded and fitted, in kB: the game's peak, and the peak of what
// its decoder process has to itself, sampled while it runs.
int MemoryChild(const wxString& path)
{
    if (!BuildWindow())
        return 2;
    const long gameBefore = ProcStatusKb("VmRSS");
    // Start the peak afresh: what start-up touched and gave back is not loading's.
    if (FILE* clear = fopen("/proc/self/clear_refs", "w"))
    {
        fputs("5", clear);
        fclose(clear);
    }
    // The pauses cost time, not memory.
    frame->m_canvas->m_nShufflePauseMs = 0;
    if (!frame->LoadPictureFile(path))
        return 3;
    long decoderPeak = 0;
    while (IsPictureOnItsWay())
    {
        for (pid_t decoder : ChildrenOf(DecoderHelperPid()))
            decoderPeak = std::max(decoderPeak, PrivateKb(decoder));
        g_main_context_iteration(nullptr, FALSE);
        usleep(200);
    }
    if (!IsPicture(g_Bitmap))
        return 3;
    const long gamePeak = ProcStatusKb("VmHWM");
    rusage children = {};
    getrusage(RUSAGE_CHILDREN, &children);
    printf("memory-child: before %ld peak %ld (peak: the game %ld, the picture's decoder "
           "process %ld of its own, %ld resident)\n",
           gameBefore, gamePeak + decoderPeak, gamePeak, decoderPeak, children.ru_maxrss);
    return 0;
}

// Child modes for memory at rest: the game after its start-up picture, in a
// folder holding only that picture; and a minimal toolkit program that decodes
// the same picture and shows it at the board's size.
int IdleChild(const wxString& path, bool bGame)
{
    if (bGame)
    {
        wxSetWorkingDirectory(wxFileName(path).GetPath());
        if (!BuildWindow())
            return 2;
        frame->m_canvas->m_nShufflePauseMs = 0;
        frame->LoadDefaultImage();
        if (!AwaitPicture() || !IsPicture(g_Bitmap))
            return 3;
    }
    else
    {
        // A program of the toolkit's alone, without the game's helper.
        EndDecoderHelper();
        wxFrame* shown = new wxFrame(nullptr, wxID_ANY, "Picture");
        wxImage image;
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY))
            return 3;
        int w = 0, h = 0;
        ScaleInto(image.GetWidth(), image.GetHeight(), BOARD_MAX_WIDTH - 10,
                  BOARD_MAX_HEIGHT - 10, w, h);
        new wxStaticBitmap(shown, wxID_ANY, wxBitmap(image.Scale(w, h)));
        image = wxImage();
        shown->SetClientSize(w, h);
        shown->Show();
    }
    // At rest: everything drawn, nothing on its way.
    Pump(1000);
    Sync();
    if (getenv("IDLE_DETAIL") &&
        system(("cat /proc/" + std::to_string(getpid()) + "/smaps_rollup >&2").c_str()) != 0)
        fprintf(stderr, "no detail of the memory at rest\n");
    const pid_t helper = DecoderHelperPid();
    printf("idle-child: %ld helper %ld (of its own %ld)\n", PssKb(getpid()),
           helper > 0 ? PssKb(helper) : -1, helper > 0 ? PrivateKb(helper) : -1);
    return 0;
}

// Runs a child mode in a fresh process and reads the numbers it prints after tag.
bool RunChild(const char* mode, const wxString& path, const char* format, long* a,
              long* b = nullptr)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    self[n] = '\0';
    const std::string command =
        std::string("'") + self + "' --" + mode + "='" + std::string(path.utf8_str()) + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[256];
    bool bFound = false;
    while (fgets(line, sizeof line, pipe))
        if (b ? sscanf(line, format, a, b) == 2 : sscanf(line, format, a) == 1)
        {
            bFound = true;
            fputs(line, stdout);
        }
    return pclose(pipe) == 0 && bFound;
}

struct Figure
{
    const char* name;
    double ratio;
    double goal;
};
}

int main(int argc, char** argv)
{
    StartDecoderHelper(argc, argv);
    bool bChild = false;
    for (int i = 1; i < argc; ++i)
        bChild = bChild || strncmp(argv[i], "--memory-child=", 15) == 0 ||
                 strncmp(argv[i], "--idle-child=", 13) == 0 ||
                 strncmp(argv[i], "--minimal-child=", 16) == 0;
    if (!bChild)
        StartHelperSource();
    setenv("GDK_BACKEND", "x11", 0);

    // Our own options; the rest are Google Benchmark's. --small takes
    // pictures of 1500x1000 and 3000x2250 (for a brief run), --memory gives
    // the memory figure alone, --no-memory all but it.
    wxString memoryChild, idleChild, minimalChild;
    bool bMemoryOnly = false;
    bool bMemory = true;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
    {
        if (i > 0 && strncmp(argv[i], "--memory-child=", 15) == 0)
            memoryChild = wxString::FromUTF8(argv[i] + 15);
        else if (i > 0 && strncmp(argv[i], "--idle-child=", 13) == 0)
            idleChild = wxString::FromUTF8(argv[i] + 13);
        else if (i > 0 && strncmp(argv[i], "--minimal-child=", 16) == 0)
            minimalChild = wxString::FromUTF8(argv[i] + 16);
        else if (i > 0 && strcmp(argv[i], "--memory") == 0)
            bMemoryOnly = true;
        else if (i > 0 && strcmp(argv[i], "--no-memory") == 0)
            bMemory = false;
        else if (i > 0 && strcmp(argv[i], "--small") == 0)
            g_nPictureW = 1500, g_nPictureH = 1000, g_nHugeW = 3000, g_nHugeH = 2250;
        else
            args.push_back(argv[i]);
    }
    int nArgs = static_cast<int>(args.size());
    args.push_back(nullptr);

    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(wxArgc, wxArgv))
        return 2;
    wxTheApp->CallOnInit();
    delete wxLog::SetActiveTarget(new StderrLog);
    wxSetAssertHandler(PrintAssert);
    RegisterImageHandlers();
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);

    if (!memoryChild.empty() || !idleChild.empty() || !minimalChild.empty())
    {
        const int result = !memoryChild.empty() ? MemoryChild(memoryChild)
                           : !idleChild.empty() ? IdleChild(idleChild, true)
                                                : IdleChild(minimalChild, false);
        // Its numbers are out; the toolkit's clean-up adds nothing to them.
        fflush(stdout);
        _exit(result);
    }

    if (!MakeFiles())
    {
        fprintf(stderr, "cannot write the benchmark's pictures\n");
        return 2;
    }
    // The game reads its settings from the folder it runs in: a fresh one has the defaults.
    const wxString oldDir = wxGetCwd();
    wxSetWorkingDirectory(g_strDir);
    int result = 0;
    std::vector<Figure> figures;
    Collector collector(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                               : benchmark::ConsoleReporter::OO_Tabular);
    if (!bMemoryOnly)
    {
        benchmark::Initialize(&nArgs, args.data());
        if (benchmark::ReportUnrecognizedArguments(nArgs, args.data()))
            return 2;
        if (!BuildWindow())
        {
            fprintf(stderr, "the main window did not show\n");
            return 2;
        }
        benchmark::RegisterBenchmark("motion", BM_Motion)->UseRealTime();
        benchmark::RegisterBenchmark("hover", BM_Hover)->UseRealTime();
        benchmark::RegisterBenchmark("cell_floor", BM_CellFloor)->UseRealTime();
        benchmark::RegisterBenchmark("repaint", BM_Repaint)->UseRealTime();
        benchmark::RegisterBenchmark("repaint_floor", BM_RepaintFloor)->UseRealTime();
        benchmark::RegisterBenchmark("repaint_blit", BM_RepaintBlit)->UseRealTime();
        benchmark::RegisterBenchmark("repaint_toolkit", BM_RepaintToolkit)->UseRealTime();
        benchmark::RegisterBenchmark("fit", BM_Fit)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("fit_played", BM_FitPlayed)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("fit_floor", BM_FitFloor)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("fit_whole_floor", BM_FitWholeFloor)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("fit_huge", BM_FitHuge)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("fit_huge_floor", BM_FitHugeFloor)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        RegisterIsolationBenchmarks();
        benchmark::RegisterBenchmark("decoder_start", BM_DecoderStart)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("decoder_start_floor", BM_DecoderStartFloor)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::Shutdown();

        const double cell = collector.Time("cell_floor");
        const double repaintFloor = collector.Time("repaint_floor");
        const double fitFloor = collector.Time("fit_floor");
        const double wholeFloor = collector.Time("fit_whole_floor");
        const double hugeFloor = collector.Time("fit_huge_floor");
        const double repaintBlit = collector.Time("repaint_blit");
        auto ratio = [](double t, double floor) { return floor > 0 && t > 0 ? t / floor : -1; };
        figures.push_back({"motion", ratio(collector.Time("motion"), cell), 2});
        figures.push_back({"hover", ratio(collector.Time("hover"), cell), 0.5});
        figures.push_back({"fit", ratio(collector.Time("fit"), fitFloor), 1.3});
        figures.push_back({"fit_full", ratio(collector.Time("fit"), wholeFloor), 0.4});
        figures.push_back({"fit_huge", ratio(collector.Time("fit_huge"), hugeFloor), 1.3});
        figures.push_back({"repaint", ratio(collector.Time("repaint"), repaintFloor), 1.2});
        printf("\nrepaint against one blit outside a paint (the earlier floor): ratio %.2f\n",
               ratio(collector.Time("repaint"), repaintBlit));
        printf("\nper event: motion %.1f us, hover %.1f us, cell draw %.1f us\n",
               collector.Time("motion") / BATCH * 1e6, collector.Time("hover") / BATCH * 1e6,
               cell / BATCH * 1e6);
        printf("per repaint: board %.1f us, a paint with one blit %.1f us, a paint that draws "
               "nothing %.1f us, one blit outside a paint %.1f us\n",
               collector.Time("repaint") / REPAINT_BATCH * 1e6, repaintFloor / REPAINT_BATCH * 1e6,
               collector.Time("repaint_toolkit") / REPAINT_BATCH * 1e6,
               repaintBlit / REPAINT_BATCH * 1e6);
        printf("picture %dx%d: fit %.1f ms, decode at 1/%d %.1f ms, whole decode %.1f ms; fit "
               "with the shuffle's pauses played (their time taken out) %.1f ms\n",
               g_nPictureW, g_nPictureH, collector.Time("fit") * 1e3,
               BoardReduction(g_nPictureW, g_nPictureH), fitFloor * 1e3, wholeFloor * 1e3,
               collector.Time("fit_played") * 1e3);
        // isolated_jpeg's decoder takes the same picture for the same board.
        const double decoder = collector.Time("isolated_jpeg");
        printf("picture %dx%d: its decoder process (isolated_jpeg) %.1f ms, %.2f of fit's floor; "
               "the board's own work after it %.1f ms\n",
               g_nPictureW, g_nPictureH, decoder * 1e3, ratio(decoder, fitFloor),
               (collector.Time("fit") - decoder) * 1e3);
        printf("picture %dx%d: fit %.1f ms, decode at 1/%d %.1f ms\n", g_nHugeW, g_nHugeH,
               collector.Time("fit_huge") * 1e3, BoardReduction(g_nHugeW, g_nHugeH),
               hugeFloor * 1e3);
        PrintReducedDifference();
        for (const char* format : {"jpeg", "png"})
        {
            const double isolated = collector.Time(std::string("isolated_") + format);
            const double inProcess = collector.Time(std::string("in_process_") + format);
            printf("%s %dx%d: decoded in the decoder process %.1f ms, in this process %.1f ms\n",
                   format, g_nPictureW, g_nPictureH, isolated * 1e3, inProcess * 1e3);
            const bool bPng = strcmp(format, "png") == 0;
            figures.push_back({bPng ? "isolated_png" : "isolated_jpeg", ratio(isolated, inProcess),
                               bPng ? 1.1 : 1.15});
        }
        const double start = collector.Time("decoder_start");
        const double startFloor = collector.Time("decoder_start_floor");
        printf("decoder start (forked, confined, first byte read) %.0f us; a bare fork that "
               "ends at once %.0f us, both ordered of the helper and heard back\n",
               start * 1e6, startFloor * 1e6);
        figures.push_back({"decoder_start", ratio(start, startFloor), 2});
        if (collector.bFailed)
            result = 1;
    }

    long before = 0, peak = 0;
    if (bMemory && RunChild("memory-child", g_strPicture, "memory-child: before %ld peak %ld",
                            &before, &peak))
    {
        const int denominator = BoardReduction(g_nPictureW, g_nPictureH);
        const double decodedKb = 3.0 * ReducedSide(g_nPictureW, denominator) *
                                 ReducedSide(g_nPictureH, denominator) / 1024;
        const double wholeKb = 3.0 * g_nPictureW * g_nPictureH / 1024;
        printf("memory: before %ld kB, peak %ld kB, decoded at 1/%d %.0f kB (whole %.0f kB; "
               "ratio against before plus the whole %.2f)\n",
               before, peak, denominator, decodedKb, wholeKb, peak / (wholeKb + before));
        figures.push_back({"memory", peak / (decodedKb + before), 1.4});
    }
    else if (bMemory)
    {
        fprintf(stderr, "the memory child failed\n");
        result = 1;
    }
    // The start-up picture alone in a folder of its own.
    const wxString idleDir = g_strDir + "/idle";
    const wxString idlePicture = idleDir + "/picture.jpg";
    long gameIdle = 0, minimalIdle = 0, helperIdle = 0;
    if (bMemory && wxMkdir(idleDir) && wxCopyFile(g_strPicture, idlePicture) &&
        RunChild("idle-child", idlePicture, "idle-child: %ld helper %ld", &gameIdle, &helperIdle) &&
        RunChild("minimal-child", idlePicture, "idle-child: %ld", &minimalIdle))
    {
        printf("memory at rest (PSS): the game and its processes %ld kB, a minimal program "
               "showing the same picture %ld kB\n",
               gameIdle, minimalIdle);
        figures.push_back({"memory_idle", static_cast<double>(gameIdle) / minimalIdle, 1.2});
        printf("the decoders' helper at rest: PSS %ld kB (goal <= 1024 kB)\n", helperIdle);
    }
    else if (bMemory)
    {
        fprintf(stderr, "the memory at rest was not measured\n");
        result = 1;
    }

    printf("\n");
    for (const Figure& f : figures)
    {
        if (f.ratio < 0)
            continue;
        printf("%s: ratio %.2f (goal <= %g)\n", f.name, f.ratio, f.goal);
    }
    fflush(stdout);

    if (frame)
        frame->Destroy();
    Pump(20);
    delete OnScrMenuBtn;
    OnScrMenuBtn = nullptr;
    wxSetWorkingDirectory(oldDir);
    wxFileName::Rmdir(g_strDir, wxPATH_RMDIR_RECURSIVE);
    wxEntryCleanup();
    return result;
}
