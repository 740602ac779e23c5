// startup_test.cpp: the program's start as the player meets it: no box to click away, and the first shuffle on screen.
#include "harness.h"

#include <atomic>
#include <deque>
#include <string>
#include <thread>

#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "core/geometry.h"
#include "settings/options.h"

namespace
{
// The start is the test: nothing is built before it.
class StartupTest : public GuiTest
{
protected:
    StartupTest() { buildWindow = false; }
};
}

TEST_F(StartupTest, ProblemsAtStartUpGoToStandardErrorAndLaterOnesToThePlayer)
{
    WriteSettings("=5\nno equals sign\nPiece_Size=120\n");
    {
        FILE* file = fopen("x.png", "wb");
        ASSERT_TRUE(file);
        fputs("just words, no picture\n", file);
        fclose(file);
    }
    StderrCapture err;
    LogCapture log;
    StartPuzzle();
    AwaitPicture();
    Pump(50);
    // Nothing reached what would show a box.
    EXPECT_EQ(log.All(), "");
    EXPECT_FALSE(IsPicture(g_Bitmap));
    EXPECT_NE(err.Text().find("'=' expected"), std::string::npos) << err.Text();
    EXPECT_NE(err.Text().find("Error:"), std::string::npos) << err.Text();
    EXPECT_EQ(MyOptions::GetPieceSize(), 120);

    // A command the player chose says what went wrong.
    frame->LoadPictureFile("x.png");
    AwaitPicture();
    EXPECT_TRUE(log.Has(wxLOG_Error, "Couldn't load image from 'x.png'."));
}

TEST_F(StartupTest, FirstShuffleIsDrawnOnTheWholeBoard)
{
    // A 960x640 board of 12 by 8 cells, much larger than the first window.
    ASSERT_TRUE(PatternImage(950, 630).SaveFile("a.png", wxBITMAP_TYPE_PNG));
    const wxRect screen(0, 0, 1100, 900);
    std::atomic<bool> bDone{false};
    // The last few changes the screen went through: the shuffle's last steps come
    // among them, whatever the game does after it.
    std::deque<ScreenPixels> changes;
    std::thread watcher([&] {
        ScreenReader reader;
        while (!bDone)
        {
            ScreenPixels shot = reader.Grab(screen);
            if (bDone || (!changes.empty() && changes.back().rgb == shot.rgb))
                continue;
            changes.push_back(std::move(shot));
            if (changes.size() > 8)
                changes.pop_front();
        }
    });
    StartPuzzle();
    AwaitPicture();
    bDone = true;
    watcher.join();

    // No event has been handled since the shuffle: the screen shows what its
    // steps drew, and every cell it moved shows its new piece.
    MyCanvas* c = Canvas();
    ASSERT_EQ(c->GetCellCount(), 96);
    const int pw = c->m_rectPiece.width, ph = c->m_rectPiece.height;
    const wxImage board = g_Bitmap->ConvertToImage();
    const wxPoint origin = ScreenOrigin(c);
    const wxImage now = ScreenReader().Grab(wxRect(origin, board.GetSize())).ToImage();
    int nMoved = 0;
    for (int k = 0; k < 96; ++k)
        if (c->m_Map[k] != k)
        {
            ++nMoved;
            const wxRect cell = CellRect(k, 12, pw, ph);
            EXPECT_TRUE(SamePixels(now, cell, board, cell)) << "cell " << k;
        }
    EXPECT_GT(nMoved, 48);

    // Part-way through, cells beyond the first 300x300 window already showed
    // pieces moved there.
    int nFar = 0;
    for (const ScreenPixels& change : changes)
    {
        const wxImage mid = change.ToImage();
        for (int k = 0; k < 96; ++k)
        {
            const wxRect cell = CellRect(k, 12, pw, ph);
            if (cell.x < 300 && cell.y < 300)
                continue;
            const wxRect shown(cell.GetTopLeft() + origin, cell.GetSize());
            for (int j = 0; j < 96; ++j)
                if (j != k && SamePixels(mid, shown, board, CellRect(j, 12, pw, ph)))
                {
                    ++nFar;
                    break;
                }
        }
    }
    EXPECT_GT(nFar, 0);
}
