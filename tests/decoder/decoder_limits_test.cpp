// decoder_limits_test.cpp: hostile pictures through a decoder process: refused (or decoded reduced) before anything large is allocated.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/palette.h>

#include "decoder/decoder_process.h"
#include "picture_bytes.h"

namespace
{
struct DecoderRun
{
    bool bTaken = false;
    DecodedPicture out;
    long nPeakKb = 0;
};

// The picture file decoded in a decoder process, as the game has it decoded.
DecoderRun Decode(const std::string& path)
{
    DecoderRun run;
    const int picture = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    DecodeRequest request;
    request.nMaxW = 950;
    request.nMaxH = 630;
    run.bTaken = picture >= 0 &&
                 DecodeAndWait(picture, request, DECODER_WAIT_MS, run.out, &run.nPeakKb);
    if (picture >= 0)
        close(picture);
    return run;
}

// The picture as a file of its own, run through a decoder process.
DecoderRun DecodeBytes(const Bytes& bytes)
{
    char path[] = "/tmp/puzzle-limits-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return DecoderRun();
    const bool bWritten = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    const DecoderRun run = bWritten ? Decode(path) : DecoderRun();
    unlink(path);
    return run;
}

bool Refused(const DecoderRun& run)
{
    return !run.bTaken && !run.out.bTooLarge && !run.out.image.IsOk();
}

// Refused for the size its header states, and saying so: that size, nothing more.
bool RefusedAsTooLarge(const DecoderRun& run, int w, int h)
{
    return !run.bTaken && run.out.bTooLarge && run.out.nFullW == w && run.out.nFullH == h;
}

bool Answered(const DecoderRun& run, int w, int h)
{
    return run.bTaken && run.out.image.GetWidth() == w && run.out.image.GetHeight() == h;
}

// Far below the 0.6-1.2 GiB these files reached before their size was read as their
// handlers read it, and above what the decoder needs for itself with the sanitizers.
const long MODEST_KB = 256 * 1024;

enum class Outcome
{
    Loads,    // decoded reduced to what the board needs, w x h
    TooLarge, // refused, stating w x h
    Refused
};

struct HostileCase
{
    const char* file;
    Outcome outcome;
    int w, h;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.file; }

const HostileCase HOSTILE[] = {
    // 20000x15000, decoded at an eighth
    {"jpeg-junk-before-frame.jpg", Outcome::Loads, 840, 630},
    // "P6 1 1 255" then 20000x20000
    {"pnm-header-on-one-line.ppm", Outcome::TooLarge, 20000, 20000},
    // "P6#..." then 20000x20000
    {"pnm-comment-after-magic.ppm", Outcome::TooLarge, 20000, 20000},
    // 14000, then 1: libtiff takes the first
    {"tiff-width-twice.tif", Outcome::TooLarge, 14000, 14000},
    // a width of 14000 in eight bytes
    {"tiff-width-8-bytes.tif", Outcome::TooLarge, 14000, 14000},
    // 14000x14000
    {"bigtiff.tif", Outcome::TooLarge, 14000, 14000},
    // 20000x20000, its handler takes any encoding
    {"pcx-not-run-length.pcx", Outcome::TooLarge, 20000, 20000},
};

class HostileTest : public ::testing::TestWithParam<HostileCase>
{
};
}

TEST_P(HostileTest, RefusedBeforeAnythingLargeIsAllocated)
{
    const HostileCase& c = GetParam();
    const DecoderRun run = Decode(std::string(PUZZLE_FIXTURES "/hostile/") + c.file);
    if (c.outcome == Outcome::Loads)
        EXPECT_TRUE(Answered(run, c.w, c.h)) << "taken " << run.bTaken;
    else if (c.outcome == Outcome::TooLarge)
        EXPECT_TRUE(RefusedAsTooLarge(run, c.w, c.h)) << "taken " << run.bTaken;
    else
        EXPECT_TRUE(Refused(run)) << "taken " << run.bTaken;
    EXPECT_LT(run.nPeakKb, MODEST_KB);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileTest, ::testing::ValuesIn(HOSTILE),
                         [](const ::testing::TestParamInfo<HostileCase>& info)
                         {
                             std::string name;
                             for (const char* p = info.param.file; *p && *p != '.'; ++p)
                                 if (*p != '-')
                                     name += *p;
                             return name;
                         });

// Every frame of a GIF used to be decoded and kept, though the game shows the first.
TEST(DecoderLimits, GifOfThousandsOfFramesCostsOneFrame)
{
    wxImage frame(800, 800);
    frame.SetRGB(wxRect(0, 0, 400, 800), 200, 30, 30);
    const unsigned char red[] = {0, 200}, green[] = {0, 30}, blue[] = {0, 30};
    frame.SetPalette(wxPalette(2, red, green, blue));
    wxMemoryOutputStream out;
    ASSERT_TRUE(frame.SaveFile(out, wxBITMAP_TYPE_GIF));
    std::vector<unsigned char> one(out.GetLength());
    out.CopyTo(one.data(), one.size());
    // Header, screen and palette; then the frame itself, up to the trailer.
    ASSERT_GT(one.size(), 13u);
    const size_t start = 13 + ((one[10] & 0x80) ? 3u << ((one[10] & 7) + 1) : 0);
    ASSERT_EQ(one.back(), ';');
    std::vector<unsigned char> gif(one.begin(), one.begin() + start);
    for (int i = 0; i < 3000; ++i)
        gif.insert(gif.end(), one.begin() + start, one.end() - 1);
    gif.push_back(';');
    char path[] = "/tmp/puzzle-frames-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, gif.data(), gif.size()), static_cast<ssize_t>(gif.size()));
    close(fd);
    const DecoderRun run = Decode(path);
    unlink(path);
    EXPECT_TRUE(Answered(run, 630, 630)) << "taken " << run.bTaken;
    EXPECT_LT(run.nPeakKb, MODEST_KB);
}

// The size a header states over the limit comes back to be told to the player; a file
// that states no size, or one without pixels, is only unreadable.
TEST(DecoderLimits, SizeOverTheLimitIsAnsweredAsTooLargeAndJunkAsUnreadable)
{
    const std::string junk = "this is no picture at all";
    const std::string empty = "P6\n0 5\n255\n";
    const std::string ppm = "P6\n100000 1001\n255\n";
    const struct
    {
        const char* label;
        Bytes bytes;
        Outcome outcome;
        int w, h;
    } cases[] = {
        {"png", PngHeader(20000, 20000), Outcome::TooLarge, 20000, 20000},
        {"png one row over", PngHeader(10000, 10001), Outcome::TooLarge, 10000, 10001},
        {"pnm one side over", Bytes(ppm.begin(), ppm.end()), Outcome::TooLarge, 100000, 1001},
        {"pnm without pixels", Bytes(empty.begin(), empty.end()), Outcome::Refused, 0, 0},
        {"junk", Bytes(junk.begin(), junk.end()), Outcome::Refused, 0, 0},
    };
    for (const auto& c : cases)
    {
        const DecoderRun run = DecodeBytes(c.bytes);
        if (c.outcome == Outcome::TooLarge)
            EXPECT_TRUE(RefusedAsTooLarge(run, c.w, c.h)) << c.label;
        else
            EXPECT_TRUE(Refused(run)) << c.label;
        EXPECT_LT(run.nPeakKb, MODEST_KB) << c.label;
    }
}
