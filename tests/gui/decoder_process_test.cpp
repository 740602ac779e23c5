// decoder_process_test.cpp: the game's side of the decoder process against decoders that misbehave in every way.
#include "harness.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <wx/ffile.h>
#include <wx/filename.h>

#include "decoder/decoder_process.h"
#include "decoder/decoder_protocol.h"
#include "decoder/decoder_server.h"
#include "core/decode_reply.h"
#include "core/fitting.h"

namespace
{
// A stand-in decoder: a shell script whose answer on descriptor 3 is given in printf's
// notation, followed by a last command.
struct FakeDecoder
{
    const char* label;
    std::string answer; // printf format, written to descriptor 3
    const char* then;   // shell command run after the answer
    bool bTaken;
};

std::string Escaped(const unsigned char* bytes, size_t n)
{
    std::string text;
    char octal[8];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf(octal, sizeof octal, "\\%03o", bytes[i]);
        text += octal;
    }
    return text;
}

// The header of a w x h picture, optionally with alpha, as printf text.
std::string Header(int w, int h, bool bAlpha = false, int fullW = 0, int fullH = 0)
{
    ReplyHeader header;
    header.nWidth = w;
    header.nHeight = h;
    header.nFullW = fullW ? fullW : w;
    header.nFullH = fullH ? fullH : h;
    header.bAlpha = bAlpha;
    unsigned char bytes[REPLY_HEADER_BYTES];
    EncodeReplyHeader(header, bytes);
    return Escaped(bytes, sizeof bytes);
}

// A 2x1 picture: one red and one blue pixel.
const std::string PIXELS = "\\377\\000\\000\\000\\000\\377";

class DecoderProcessTest : public GuiTest, public ::testing::WithParamInterface<FakeDecoder>
{
protected:
    DecoderProcessTest() { buildWindow = false; }

    wxString Write(const FakeDecoder& fake)
    {
        const wxString path = dir + "/fake-decoder";
        wxFFile file(path, "w");
        file.Write(wxString::Format("#!/bin/sh\nprintf '%s' >&3\n%s\n", fake.answer, fake.then));
        file.Close();
        chmod(path.fn_str(), 0700);
        return path;
    }
};

TEST_P(DecoderProcessTest, TakesOnlyAnExactAnswerFromADecoderThatEndsWell)
{
    const FakeDecoder& fake = GetParam();
    ASSERT_TRUE(wxFFile("picture.png", "w").Write("any bytes: the fake decoder ignores them"));
    DecodedPicture out;
    out.nFullW = 7;
    const bool bTaken = DecodeInDecoderProcess(Write(fake), dir + "/picture.png", DecodeRequest(),
                                               1000, out);
    EXPECT_EQ(bTaken, fake.bTaken);
    if (!bTaken)
    {
        EXPECT_FALSE(out.image.IsOk());
        EXPECT_EQ(out.nFullW, 7);
        return;
    }
    ASSERT_TRUE(out.image.IsOk());
    EXPECT_EQ(out.image.GetSize(), wxSize(2, 1));
    EXPECT_EQ(out.image.GetRed(0, 0), 255);
    EXPECT_EQ(out.image.GetBlue(1, 0), 255);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DecoderProcessTest,
    ::testing::Values(
        FakeDecoder{"Exact", Header(2, 1) + PIXELS, "exit 0", true},
        FakeDecoder{"ExactWithAlpha", Header(2, 1, true) + PIXELS + "\\200\\200", "exit 0", true},
        FakeDecoder{"ReducedWithItsFullSize", Header(2, 1, false, 16, 8) + PIXELS, "exit 0", true},
        FakeDecoder{"ExactButFailed", Header(2, 1) + PIXELS, "exit 1", false},
        FakeDecoder{"ExactButKilled", Header(2, 1) + PIXELS, "kill -SEGV $$", false},
        FakeDecoder{"ExactButStillRunning", Header(2, 1) + PIXELS, "exec sleep 60", false},
        FakeDecoder{"Nothing", "", "exit 0", false},
        FakeDecoder{"Killed", "", "kill -SEGV $$", false},
        FakeDecoder{"Hangs", "", "exec sleep 60", false},
        FakeDecoder{"Garbage", "this is not a picture at all, not at all", "exit 0", false},
        FakeDecoder{"ShortPixels", Header(2, 1) + "\\377\\000", "exit 0", false},
        FakeDecoder{"AlphaMissing", Header(2, 1, true) + PIXELS, "exit 0", false},
        FakeDecoder{"ExtraBytes", Header(2, 1) + PIXELS + "\\000", "exit 0", false},
        FakeDecoder{"CutHeader", Header(2, 1).substr(0, 40), "exit 0", false},
        FakeDecoder{"ZeroWidth", Header(0, 1), "exit 0", false},
        FakeDecoder{"Beyond100Megapixels", Header(20000, 20000), "exit 0", false},
        FakeDecoder{"LargerThanItsFullSize", Header(2, 1, false, 1, 1) + PIXELS, "exit 0",
                    false}),
    [](const ::testing::TestParamInfo<FakeDecoder>& info) { return info.param.label; });

TEST_F(DecoderProcessTest, MissingDecoderTakesNothing)
{
    ASSERT_TRUE(PatternImage(8, 8).SaveFile("small.png"));
    DecodedPicture out;
    EXPECT_FALSE(DecodeInDecoderProcess(dir + "/no-such-decoder", dir + "/small.png",
                                        DecodeRequest(), 1000, out));
    EXPECT_FALSE(out.image.IsOk());
}

// The real decoder hands back what the toolkit decodes in this process, byte for byte,
// alpha and transparent colour included, and from a name that is not ASCII.
TEST_F(DecoderProcessTest, RealDecoderGivesThePixelsTheToolkitDecodes)
{
    const wxString decoder = DecoderPath();
    ASSERT_FALSE(decoder.empty());
    wxImage alpha = PatternImage(37, 23);
    alpha.InitAlpha();
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            alpha.SetAlpha(x, y, static_cast<unsigned char>(x * 7 + y));
    wxImage masked = PatternImage(20, 10);
    masked.SetMaskColour(masked.GetRed(0, 0), masked.GetGreen(0, 0), masked.GetBlue(0, 0));
    ASSERT_TRUE(PatternImage(41, 17).SaveFile(wxString::FromUTF8("Bild \xc3\xa4\xc3\xb6.jpg")));
    ASSERT_TRUE(alpha.SaveFile("alpha.png"));
    ASSERT_TRUE(masked.SaveFile("masked.xpm", wxBITMAP_TYPE_XPM));
    for (const wxString& name :
         {wxString::FromUTF8("Bild \xc3\xa4\xc3\xb6.jpg"), wxString("alpha.png"), wxString("masked.xpm")})
    {
        SCOPED_TRACE(name.utf8_str());
        wxImage expected;
        ASSERT_TRUE(expected.LoadFile(name));
        DecodedPicture out;
        ASSERT_TRUE(DecodeInDecoderProcess(decoder, dir + "/" + name, DecodeRequest(),
                                           DECODER_WAIT_MS, out));
        // The server's decoder processes hand back the very same answer.
        DecodedPicture served;
        ASSERT_TRUE(TheDecoderServer().Decode(dir + "/" + name, DecodeRequest(),
                                              DECODER_WAIT_MS, served));
        EXPECT_GT(TheDecoderServer().Pid(), 0);
        ASSERT_EQ(served.image.GetSize(), out.image.GetSize());
        EXPECT_TRUE(SamePixels(served.image, wxRect(served.image.GetSize()), out.image,
                               wxRect(out.image.GetSize())));
        EXPECT_EQ(served.image.HasAlpha(), out.image.HasAlpha());
        EXPECT_EQ(served.image.HasMask(), out.image.HasMask());
        ASSERT_EQ(out.image.GetSize(), expected.GetSize());
        EXPECT_EQ(out.nFullW, expected.GetWidth());
        EXPECT_EQ(out.nFullH, expected.GetHeight());
        EXPECT_TRUE(SamePixels(out.image, wxRect(out.image.GetSize()), expected,
                               wxRect(expected.GetSize())));
        ASSERT_EQ(out.image.HasAlpha(), expected.HasAlpha());
        if (expected.HasAlpha())
        {
            EXPECT_EQ(0, memcmp(out.image.GetAlpha(), expected.GetAlpha(),
                                static_cast<size_t>(expected.GetWidth()) * expected.GetHeight()));
        }
        ASSERT_EQ(out.image.HasMask(), expected.HasMask());
        if (expected.HasMask())
        {
            EXPECT_EQ(out.image.GetMaskRed(), expected.GetMaskRed());
        }
    }
}
}

namespace
{
TEST_F(DecoderProcessTest, LargePictureArrivesScaledAsTheFittingWouldScaleIt)
{
    // With alpha, so that both planes must come scaled alike.
    wxImage large = PatternImage(2000, 1500);
    large.InitAlpha();
    for (int y = 0; y < 1500; ++y)
        for (int x = 0; x < 2000; ++x)
            large.SetAlpha(x, y, static_cast<unsigned char>(x + 3 * y));
    ASSERT_TRUE(large.SaveFile("large.png"));
    wxImage whole;
    ASSERT_TRUE(whole.LoadFile("large.png"));

    const DecodeRequest request;
    DecodedPicture out;
    ASSERT_TRUE(DecodeInDecoderProcess(DecoderPath(), dir + "/large.png", request,
                                       DECODER_WAIT_MS, out));
    EXPECT_EQ(out.nFullW, 2000);
    EXPECT_EQ(out.nFullH, 1500);
    const FitResult fit = ::FitPicture(2000, 1500, request.nPieceSize, request.bSquare,
                                     request.nEyeW, request.nEyeH);
    const wxImage expected = whole.Scale(fit.nScaledW, fit.nScaledH, wxIMAGE_QUALITY_NORMAL);
    ASSERT_EQ(out.image.GetSize(), expected.GetSize());
    EXPECT_TRUE(SamePixels(out.image, wxRect(out.image.GetSize()), expected,
                           wxRect(expected.GetSize())));
    ASSERT_TRUE(out.image.HasAlpha());
    EXPECT_EQ(0, memcmp(out.image.GetAlpha(), expected.GetAlpha(),
                        static_cast<size_t>(fit.nScaledW) * fit.nScaledH));
    // The fitting scales it once more, to the size it already has: nothing changes.
    const wxImage again = out.image.Scale(fit.nScaledW, fit.nScaledH, wxIMAGE_QUALITY_NORMAL);
    EXPECT_TRUE(SamePixels(again, wxRect(again.GetSize()), out.image, wxRect(out.image.GetSize())));
}
}

namespace
{
// The processes whose parent is pid.
std::vector<pid_t> Children(pid_t pid)
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    while (proc)
    {
        const dirent* entry = readdir(proc);
        if (!entry)
            break;
        const pid_t candidate = static_cast<pid_t>(std::atoi(entry->d_name));
        if (candidate <= 0)
            continue;
        FILE* file = std::fopen(wxString::Format("/proc/%d/stat", candidate).c_str(), "r");
        if (!file)
            continue;
        int parent = 0;
        // The name in parentheses may hold spaces: the parent follows its last ')'.
        char line[1024] = {};
        const char* end = std::fgets(line, sizeof line, file) ? std::strrchr(line, ')') : nullptr;
        if (end && std::sscanf(end + 1, " %*c %d", &parent) == 1 && parent == pid)
            children.push_back(candidate);
        std::fclose(file);
    }
    if (proc)
        closedir(proc);
    return children;
}

// The children of the server that decode a picture, not those waiting for one.
std::vector<pid_t> Decoding(pid_t server)
{
    std::vector<pid_t> busy;
    for (pid_t child : Children(server))
    {
        char name[64] = {};
        FILE* comm = std::fopen(wxString::Format("/proc/%d/comm", child).c_str(), "r");
        if (!comm)
            continue;
        if (std::fgets(name, sizeof name, comm) &&
            std::strcmp(name, DECODER_BUSY_NAME "\n") == 0)
            busy.push_back(child);
        std::fclose(comm);
    }
    return busy;
}

bool IsZombie(pid_t pid)
{
    char line[1024] = {};
    FILE* file = std::fopen(wxString::Format("/proc/%d/stat", pid).c_str(), "r");
    if (!file)
        return true;
    const char* end = std::fgets(line, sizeof line, file) ? std::strrchr(line, ')') : nullptr;
    std::fclose(file);
    return !end || end[2] == 'Z';
}

// The children of the server waiting for a picture: alive, and not decoding one.
std::vector<pid_t> Waiting(pid_t server)
{
    const std::vector<pid_t> busy = Decoding(server);
    std::vector<pid_t> waiting;
    for (pid_t child : Children(server))
        if (!IsZombie(child) && std::find(busy.begin(), busy.end(), child) == busy.end())
            waiting.push_back(child);
    return waiting;
}

// Ended, and its descriptors closed: a zombie whose other threads have gone too
// (the sanitizers run threads in the decoder processes).
bool HasEnded(pid_t pid)
{
    if (!IsZombie(pid))
        return false;
    DIR* tasks = opendir(wxString::Format("/proc/%d/task", pid).c_str());
    int n = 0;
    while (tasks && readdir(tasks))
        ++n;
    if (tasks)
        closedir(tasks);
    return n <= 3; // ".", ".." and the zombie itself
}

class DecoderServerTest : public GuiTest
{
protected:
    DecoderServerTest() { buildWindow = false; }
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(PatternImage(30, 20).SaveFile("small.png"));
    }
    bool DecodesSmall(DecoderServer& server)
    {
        DecodedPicture out;
        return server.Decode(dir + "/small.png", DecodeRequest(), DECODER_WAIT_MS, out) &&
               out.image.GetSize() == wxSize(30, 20);
    }
    // A picture that keeps a decoder process busy far longer than these tests wait: a
    // GIF of 100 million pixels in 66 KiB, its codes standing for ever longer runs.
    static wxString Busy() { return wxString(PUZZLE_FIXTURES) + "/slow.gif"; }
};

TEST_F(DecoderServerTest, CrashedDecoderProcessCostsOnlyItsPicture)
{
    DecoderServer server(DecoderPath());
    ASSERT_TRUE(DecodesSmall(server));
    const pid_t pid = server.Pid();
    ASSERT_GT(pid, 0);
    // The picture's decoder process crashes while it decodes.
    std::atomic<bool> bCrashed(false);
    std::thread crasher([&] {
        for (int i = 0; i < 5000 && !bCrashed; ++i)
        {
            for (pid_t child : Decoding(pid))
                bCrashed = kill(child, SIGSEGV) == 0;
            usleep(1000);
        }
    });
    DecodedPicture out;
    EXPECT_FALSE(server.Decode(Busy(), DecodeRequest(), DECODER_WAIT_MS, out));
    crasher.join();
    EXPECT_TRUE(bCrashed);
    EXPECT_FALSE(out.image.IsOk());
    EXPECT_EQ(server.Pid(), pid);
    EXPECT_TRUE(DecodesSmall(server));
    EXPECT_EQ(server.Pid(), pid);
}

TEST_F(DecoderServerTest, DecoderProcessBusyAtTheWaitIsKilled)
{
    DecoderServer server(DecoderPath());
    // Serving first: the short wait is for the picture, not for the server's start.
    ASSERT_TRUE(DecodesSmall(server));
    const pid_t pid = server.Pid();
    ASSERT_GT(pid, 0);
    DecodedPicture out;
    EXPECT_FALSE(server.Decode(Busy(), DecodeRequest(), 300, out));
    EXPECT_TRUE(WaitFor([&] { return Decoding(pid).empty(); }));
    EXPECT_EQ(server.Pid(), pid);
    EXPECT_TRUE(DecodesSmall(server));
}

TEST_F(DecoderServerTest, WaitingDecoderProcessKilledIsReplacedForThePicture)
{
    DecoderServer server(DecoderPath());
    ASSERT_TRUE(DecodesSmall(server));
    const pid_t pid = server.Pid();
    ASSERT_GT(pid, 0);
    // The next picture's decoder process is made ahead and waits (the last one may
    // still be ending); it dies before its picture.
    std::vector<pid_t> waiting;
    ASSERT_TRUE(WaitFor([&] { return (waiting = Waiting(pid)).size() == 1; }));
    ASSERT_EQ(kill(waiting.front(), SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return HasEnded(waiting.front()); }));
    EXPECT_TRUE(DecodesSmall(server));
    EXPECT_EQ(server.Pid(), pid);
    // Reaped, and another made ready.
    std::vector<pid_t> next;
    ASSERT_TRUE(WaitFor([&] { return (next = Waiting(pid)).size() == 1; }));
    EXPECT_NE(next.front(), waiting.front());
}

TEST_F(DecoderServerTest, ServerKilledBetweenPicturesIsStartedAgain)
{
    DecoderServer server(DecoderPath());
    ASSERT_TRUE(DecodesSmall(server));
    const pid_t pid = server.Pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return IsZombie(pid); }));
    EXPECT_TRUE(DecodesSmall(server));
    EXPECT_GT(server.Pid(), 0);
    EXPECT_NE(server.Pid(), pid);
}

TEST_F(DecoderServerTest, WithoutAServerEachPictureStartsItsOwnDecoder)
{
    // A decoder program that will not serve, but decodes when asked alone.
    const wxString path = dir + "/one-shot-decoder";
    wxFFile file(path, "w");
    file.Write(wxString::Format("#!/bin/sh\n[ \"$1\" = --server ] && exit 1\nprintf '%s' >&3\n",
                                Header(2, 1) + PIXELS));
    file.Close();
    chmod(path.fn_str(), 0700);
    DecoderServer server(path);
    for (int i = 0; i < 4; ++i)
    {
        DecodedPicture out;
        ASSERT_TRUE(server.Decode(dir + "/small.png", DecodeRequest(), DECODER_WAIT_MS, out));
        EXPECT_EQ(out.image.GetSize(), wxSize(2, 1));
    }
    EXPECT_EQ(server.Pid(), -1);
}
}
