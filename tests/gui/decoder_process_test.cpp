// decoder_process_test.cpp: the game's side of the decoder helper against decoders that misbehave in every way.
#include "harness.h"

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/ffile.h>
#include <wx/filename.h>

#include "decoder/decoder_process.h"
#include "core/decode_reply.h"
#include "core/fitting.h"

namespace
{
// A stand-in decoder, forked by a helper of its own: it writes its answer, given in
// printf's octal notation, then does what `then` says, in the words of a shell.
struct FakeDecoder
{
    const char* label;
    std::string answer; // octal escapes and plain bytes, written to the answer file
    const char* then;   // "exit N", "kill -SEGV $$" or "exec sleep 60"
    bool bTaken;
    bool bTooLarge = false; // not taken, refused as a picture of 20000x20001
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

// A refusal for size as printf text, true to the format unless told otherwise.
std::string TooLargeHeader(int fullW, int fullH, int w = 0, bool bAlpha = false)
{
    ReplyHeader header = TooLargeReply(fullW, fullH);
    header.nWidth = header.nHeight = w;
    header.bAlpha = bAlpha;
    unsigned char bytes[REPLY_HEADER_BYTES];
    EncodeReplyHeader(header, bytes);
    return Escaped(bytes, sizeof bytes);
}

static_assert(DECODER_TOO_LARGE_STATUS == 7, "the fake decoders' \"exit 7\" below");

// What the next helper forked makes its decoders do.
const FakeDecoder* g_pFake = nullptr;

// Only what is safe in a fork of a process with threads: no allocation.
int FakeBody(int, int answer, const DecodeRequest&)
{
    const std::string& text = g_pFake->answer;
    for (size_t i = 0; i < text.size();)
    {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\' && i + 3 < text.size())
        {
            byte = static_cast<unsigned char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                              (text[i + 3] - '0'));
            i += 4;
        }
        else
            ++i;
        if (write(answer, &byte, 1) != 1)
            return 9;
    }
    const char* then = g_pFake->then;
    if (std::strncmp(then, "exit ", 5) == 0)
        return then[5] - '0';
    if (std::strncmp(then, "kill", 4) == 0)
    {
        std::signal(SIGSEGV, SIG_DFL);
        raise(SIGSEGV);
    }
    for (;;)
        pause();
}

// The picture file at path decoded in a decoder process, as the game does.
bool DecodeInDecoderProcess(const wxString& path, const DecodeRequest& request, int nWaitMs,
                            DecodedPicture& out)
{
    const int fd = OpenPictureFile(path);
    const bool bTaken = fd >= 0 && DecodeAndWait(fd, request, nWaitMs, out);
    if (fd >= 0)
        close(fd);
    return bTaken;
}

// A 2x1 picture: one red and one blue pixel.
const std::string PIXELS = "\\377\\000\\000\\000\\000\\377";

class DecoderProcessTest : public GuiTest, public ::testing::WithParamInterface<FakeDecoder>
{
protected:
    DecoderProcessTest() { buildWindow = false; }

    void UseFake(const FakeDecoder& fake)
    {
        g_pFake = &fake;
        ForkDecoderHelper(FakeBody);
    }

    void TearDown() override
    {
        // The game's own helper again, for what follows.
        EndDecoderHelper();
        GuiTest::TearDown();
    }
};

TEST_P(DecoderProcessTest, TakesOnlyAnExactAnswerFromADecoderThatEndsWell)
{
    const FakeDecoder& fake = GetParam();
    ASSERT_TRUE(wxFFile("picture.png", "w").Write("any bytes: the fake decoder ignores them"));
    DecodedPicture out;
    out.nFullW = 7;
    UseFake(fake);
    const bool bTaken = DecodeInDecoderProcess(dir + "/picture.png", DecodeRequest(), 1000, out);
    EXPECT_EQ(bTaken, fake.bTaken);
    if (!bTaken)
    {
        EXPECT_FALSE(out.image.IsOk());
        EXPECT_EQ(out.bTooLarge, fake.bTooLarge);
        EXPECT_EQ(out.nFullW, fake.bTooLarge ? 20000 : 7);
        if (fake.bTooLarge)
        {
            EXPECT_EQ(out.nFullH, 20001);
        }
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
                    false},
        FakeDecoder{"TooLarge", TooLargeHeader(20000, 20001), "exit 7", false, true},
        FakeDecoder{"TooLargeButEndedWell", TooLargeHeader(20000, 20001), "exit 0", false},
        FakeDecoder{"TooLargeButFailed", TooLargeHeader(20000, 20001), "exit 1", false},
        FakeDecoder{"PictureButSaidTooLarge", Header(2, 1) + PIXELS, "exit 7", false},
        FakeDecoder{"TooLargeWithinTheLimit", TooLargeHeader(100, 100), "exit 7", false},
        FakeDecoder{"TooLargeWithoutASize", TooLargeHeader(0, 20001), "exit 7", false},
        FakeDecoder{"TooLargeWithPixels", TooLargeHeader(20000, 20001, 1) + "\\377\\000\\000",
                    "exit 7", false},
        FakeDecoder{"TooLargeWithAlpha", TooLargeHeader(20000, 20001, 0, true), "exit 7", false},
        FakeDecoder{"TooLargeWithExtraBytes", TooLargeHeader(20000, 20001) + "\\000", "exit 7",
                    false}),
    [](const ::testing::TestParamInfo<FakeDecoder>& info) { return info.param.label; });

// A helper that ends while a picture is decoded: nothing is taken, and the game goes on.
TEST_F(DecoderProcessTest, HelperEndedOnThePicturesWayTakesNothing)
{
    ASSERT_TRUE(PatternImage(8, 8).SaveFile("small.png"));
    const FakeDecoder hangs{"Hangs", "", "exec sleep 60", false};
    UseFake(hangs);
    const int fd = OpenPictureFile("small.png");
    bool bDone = false, bTaken = true;
    PictureDecode decode(fd, DecodeRequest(), DECODER_WAIT_MS, [&](bool bOk, DecodedPicture&) {
        bDone = true;
        bTaken = bOk;
    });
    close(fd);
    ASSERT_TRUE(WaitFor([&] { return bDone || decode.Pid() > 0; }));
    kill(DecoderHelperPid(), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return bDone; }));
    EXPECT_FALSE(bTaken);
}

// The real decoder hands back what the toolkit decodes in this process, byte for byte,
// alpha and transparent colour included, and from a name that is not ASCII.
TEST_F(DecoderProcessTest, RealDecoderGivesThePixelsTheToolkitDecodes)
{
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
        ASSERT_TRUE(DecodeInDecoderProcess(dir + "/" + name, DecodeRequest(),
                                           DECODER_WAIT_MS, out));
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
    ASSERT_TRUE(DecodeInDecoderProcess(dir + "/large.png", request,
                                       DECODER_WAIT_MS, out));
    EXPECT_EQ(out.nFullW, 2000);
    EXPECT_EQ(out.nFullH, 1500);
    const FitResult fit = ::FitPicture(2000, 1500, 80, true, 76, 76);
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

