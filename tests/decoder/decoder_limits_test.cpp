// decoder_limits_test.cpp: hostile pictures through the decoder program: refused (or decoded reduced) before anything large is allocated.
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

#include "core/decode_reply.h"

namespace
{
struct DecoderRun
{
    int status = -1;
    long nPeakKb = 0;
    std::vector<unsigned char> answer;
};

// The decoder program run on one picture, as the game runs it: the picture open on
// descriptor 4, the answer file on 3.
DecoderRun Decode(const std::string& path)
{
    DecoderRun run;
    const int answer = memfd_create("answer", MFD_CLOEXEC);
    const int picture = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string game = std::to_string(getpid());
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (picture < 0 || dup2(answer, 3) != 3 || dup2(picture, 4) != 4 ||
            fcntl(3, F_SETFD, 0) != 0 || fcntl(4, F_SETFD, 0) != 0)
            _exit(126);
        execl(PUZZLE_DECODER, "puzzle-decoder", "950", "630", game.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (picture >= 0)
        close(picture);
    rusage usage = {};
    while (wait4(pid, &run.status, 0, &usage) < 0)
    {
    }
    run.nPeakKb = usage.ru_maxrss;
    const off_t n = lseek(answer, 0, SEEK_END);
    run.answer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (n > 0)
        pread(answer, run.answer.data(), run.answer.size(), 0);
    close(answer);
    return run;
}

bool Refused(const DecoderRun& run)
{
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0 && run.answer.empty();
}

bool Answered(const DecoderRun& run, int w, int h)
{
    ReplyHeader header;
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 &&
           run.answer.size() >= REPLY_HEADER_BYTES &&
           DecodeReplyHeader(run.answer.data(), header) && header.nWidth == w &&
           header.nHeight == h;
}

// Far below the 0.6-1.2 GiB these files reached before their size was read as their
// handlers read it, and above what the decoder needs for itself with the sanitizers.
const long MODEST_KB = 256 * 1024;

struct HostileCase
{
    const char* file;
    bool bLoads; // decoded reduced to what the board needs
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.file; }

const HostileCase HOSTILE[] = {
    {"jpeg-junk-before-frame.jpg", true},   // 20000x15000, decoded at an eighth
    {"pnm-header-on-one-line.ppm", false},  // "P6 1 1 255" then 20000x20000
    {"pnm-comment-after-magic.ppm", false}, // "P6#..." then 20000x20000
    {"tiff-width-twice.tif", false},        // 14000, then 1: libtiff takes the first
    {"tiff-width-8-bytes.tif", false},      // a width of 14000 in eight bytes
    {"bigtiff.tif", false},                 // 14000x14000
    {"pcx-not-run-length.pcx", false},      // 20000x20000, its handler takes any encoding
};

class HostileTest : public ::testing::TestWithParam<HostileCase>
{
};
}

TEST_P(HostileTest, RefusedBeforeAnythingLargeIsAllocated)
{
    const HostileCase& c = GetParam();
    const DecoderRun run = Decode(std::string(PUZZLE_FIXTURES "/hostile/") + c.file);
    if (c.bLoads)
        EXPECT_TRUE(Answered(run, 840, 630)) << "status " << run.status;
    else
        EXPECT_TRUE(Refused(run)) << "status " << run.status;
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
    EXPECT_TRUE(Answered(run, 630, 630)) << "status " << run.status;
    EXPECT_LT(run.nPeakKb, MODEST_KB);
}
