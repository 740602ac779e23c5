// waiting_test.cpp: the window goes on answering while a picture is decoded, and the arrow's search never hangs on a folder.
#include "harness.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <wx/filefn.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "decoder/decoder_process.h"

namespace
{
// A picture that keeps its decoder busy for seconds.
const wxString SLOW_PICTURE = wxString(PUZZLE_FUZZ_DIR) + "/regressions/decode/pcx-hang.pcx";

// The decoder processes the helper has started for this program and not yet reaped.
std::vector<pid_t> Decoders()
{
    std::vector<pid_t> children;
    const pid_t helper = DecoderHelperPid();
    const std::string path =
        "/proc/" + std::to_string(helper) + "/task/" + std::to_string(helper) + "/children";
    if (FILE* file = std::fopen(path.c_str(), "r"))
    {
        int child;
        while (std::fscanf(file, "%d", &child) == 1)
            children.push_back(child);
        std::fclose(file);
    }
    return children;
}

void WriteBytes(const char* name, const std::string& bytes)
{
    if (std::FILE* file = std::fopen(name, "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

class WaitingTest : public GuiTest
{
protected:
    void TearDown() override
    {
        g_nDecoderWaitMs = DECODER_WAIT_MS;
        g_nNextSearchBudgetMs = 5000;
        GuiTest::TearDown();
    }

    wxString Status() const { return frame->GetStatusBar()->GetStatusText(0); }
};

TEST_F(WaitingTest, WindowAnswersWhileADecoderWorksAndWhenItIsStopped)
{
    Canvas()->m_nShufflePauseMs = 0;
    FitPicture(PatternImage(300, 100));
    frame->SetStatusText("Size: 960x320", 0);
    const wxImage board = g_Bitmap->ConvertToImage();
    g_nDecoderWaitMs = 4000;
    ASSERT_TRUE(wxCopyFile(SLOW_PICTURE, "slow.png"));

    LogCapture log;
    // The call returns while the decoder is still at work, which it is then made to stay.
    ASSERT_TRUE(frame->LoadPictureFile("slow.png"));
    ASSERT_TRUE(WaitFor([] { return !Decoders().empty(); }));
    const std::vector<pid_t> decoders = Decoders();
    ASSERT_EQ(decoders.size(), 1u);
    kill(decoders[0], SIGSTOP);
    EXPECT_TRUE(IsPictureOnItsWay());
    EXPECT_TRUE(wxIsBusy());
    EXPECT_EQ(Status(), "Loading the picture...");

    // The window paints while the decoder stays stopped.
    int nPaints = 0;
    Canvas()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++nPaints;
        event.Skip();
    });
    Canvas()->Refresh();
    EXPECT_TRUE(WaitFor([&] { return nPaints > 0; }));
    EXPECT_TRUE(IsPictureOnItsWay());

    // At the wait it is killed: the game stays, and says what it could not load.
    AwaitPicture();
    EXPECT_FALSE(wxIsBusy());
    EXPECT_EQ(Status(), "Size: 960x320");
    EXPECT_TRUE(log.Has(wxLOG_Error, "Couldn't load image from 'slow.png'."));
    EXPECT_TRUE(SamePixels(g_Bitmap->ConvertToImage(), wxRect(board.GetSize()), board,
                           wxRect(board.GetSize())));
    EXPECT_TRUE(WaitFor([] { return Decoders().empty(); }));
}

TEST_F(WaitingTest, NextPictureIsFoundPastThousandsOfFilesThatAreNoPictures)
{
    Canvas()->m_nShufflePauseMs = 0;
    ASSERT_TRUE(PatternImage(300, 100).SaveFile("a.png"));
    frame->LoadDefaultImage();
    AwaitPicture();
    ASSERT_EQ(Canvas()->m_keep.m_idPicture.strName, "a.png");
    ASSERT_TRUE(PatternImage(100, 100).SaveFile("zz.png"));
    for (int i = 0; i < 2000; ++i)
        close(open(wxString::Format("b%04d.png", i).fn_str(), O_CREAT | O_WRONLY, 0600));
    // Named like pictures, but a folder and words.
    ASSERT_TRUE(wxMkdir("c.png"));
    WriteBytes("d.png", "no picture at all");

    const int nStarted = g_nDecodersStarted;
    frame->LoadNextPicture();
    AwaitPicture();
    EXPECT_EQ(Canvas()->m_keep.m_idPicture.strName, "zz.png");
    EXPECT_EQ(g_Bitmap->GetSize(), wxSize(640, 640));
    // Only the picture found needed a decoder.
    EXPECT_EQ(g_nDecodersStarted - nStarted, 1);
}

TEST_F(WaitingTest, SearchOutOfTimeGoesOnFromWhereItStoppedAtTheNextPress)
{
    Canvas()->m_nShufflePauseMs = 0;
    ASSERT_TRUE(PatternImage(300, 100).SaveFile("a.png"));
    frame->LoadDefaultImage();
    AwaitPicture();
    ASSERT_EQ(Canvas()->m_keep.m_idPicture.strName, "a.png");
    // Each looks like a picture at its start, and takes a decoder to refuse.
    WriteBytes("b.png", "\x89PNG but nothing more");
    WriteBytes("c.png", "\x89PNG nor here");
    ASSERT_TRUE(PatternImage(100, 100).SaveFile("d.png"));

    // No time at all: each press tries one file.
    g_nNextSearchBudgetMs = 0;
    for (const char* tried : {"b.png", "c.png"})
    {
        SCOPED_TRACE(tried);
        const int nStarted = g_nDecodersStarted;
        frame->LoadNextPicture();
        AwaitPicture();
        EXPECT_EQ(g_nDecodersStarted - nStarted, 1);
        EXPECT_EQ(Canvas()->m_keep.m_idPicture.strName, "a.png");
        EXPECT_FALSE(wxIsBusy());
    }
    frame->LoadNextPicture();
    AwaitPicture();
    EXPECT_EQ(Canvas()->m_keep.m_idPicture.strName, "d.png");
}

TEST_F(WaitingTest, PictureWhoseNameIsNotUtf8LoadsLikeAnyOther)
{
    Canvas()->m_nShufflePauseMs = 0;
    ASSERT_TRUE(PatternImage(300, 100).SaveFile("picture.png"));
    // Latin-1, as an old camera may name it.
    ASSERT_EQ(rename("picture.png", "Bild\xe4\xf6.jpg"), 0);
    frame->LoadDefaultImage();
    AwaitPicture();
    ASSERT_TRUE(IsPicture(g_Bitmap));
    EXPECT_EQ(g_Bitmap->GetSize(), wxSize(960, 320));
    EXPECT_EQ(frame->GetTitle(), "Default image ");
}
}
