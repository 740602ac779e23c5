// soak_test.cpp: thousands of random pointer moves and timer expiries on live boards, checked as they go.
#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "core/bar.h"
#include "core/fitting.h"
#include "core/geometry.h"

namespace
{
const unsigned DEFAULT_SEED = 20240611;
const int PIECE = 80; // of the board the eye-cell test plays on

unsigned Seed()
{
    const char* text = std::getenv("PUZZLE_SOAK_SEED");
    return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : DEFAULT_SEED;
}

// Handles events for about ms milliseconds, in short slices, so that the
// board's own timers fire as they would for a player.
void PumpBriefly(int ms)
{
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    do
    {
        wxTheApp->Yield(true);
        if (ms > 0)
            wxMilliSleep(1);
    } while (wxGetLocalTimeMillis() < end);
}

struct SoakBoard
{
    const char* label;
    wxSize picture;
    const char* piece; // the piece size setting
    bool bSquare;
    int events;
    bool bBusy; // a long run, where play must get somewhere
};

void PrintTo(const SoakBoard& b, std::ostream* os)
{
    *os << b.label;
}

class SoakTest : public GuiTest
{
protected:
    void MoveTo(wxPoint pt)
    {
        wxMouseEvent event(wxEVT_MOTION);
        event.SetPosition(pt);
        event.SetEventObject(c);
        c->GetEventHandler()->ProcessEvent(event);
    }

    // An expiry as the timer's owner receives it, whether or not the timer ran.
    void TimerEvent(wxTimer& timer)
    {
        wxTimerEvent event(timer);
        c->GetEventHandler()->ProcessEvent(event);
    }

    // The map is a permutation with the eye's piece at home, the current and
    // clipped cells are cells of the board, and every cell of the picture
    // shows the piece its map entry names.
    void Check(const wxImage& unshuffled, bool bPixels)
    {
        const int cells = c->GetCellCount(), cols = c->m_nCols;
        const int pw = c->m_rectPiece.width, ph = c->m_rectPiece.height;
        ASSERT_EQ(static_cast<int>(c->m_Map.size()), cells);
        std::vector<int> sorted = c->m_Map;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < cells; ++k)
            ASSERT_EQ(sorted[k], k) << "the map is no permutation";
        ASSERT_EQ(c->m_Map[0], 0) << "the top-left piece has moved";
        ASSERT_TRUE(c->IsBoardCell(c->m_rectCurrent))
            << "current " << c->m_rectCurrent.x << "," << c->m_rectCurrent.y;
        if (c->m_bClipped)
        {
            ASSERT_TRUE(c->IsPlayCell(c->m_rectClip))
                << "clipped " << c->m_rectClip.x << "," << c->m_rectClip.y;
        }
        ASSERT_TRUE(IsPicture(g_Bitmap));
        ASSERT_EQ(g_Bitmap->GetSize(), unshuffled.GetSize());
        if (!bPixels)
            return;
        const wxImage now = g_Bitmap->ConvertToImage();
        for (int k = 0; k < cells; ++k)
            ASSERT_TRUE(SamePixels(now, CellRect(k, cols, pw, ph), unshuffled,
                                   CellRect(c->m_Map[k], cols, pw, ph)))
                << "cell " << k << " does not show piece " << c->m_Map[k];
    }

    MyCanvas* c = nullptr;
};

class RandomPlayTest : public SoakTest, public ::testing::WithParamInterface<SoakBoard>
{
protected:
    RandomPlayTest() { buildWindow = false; }
};
}

TEST_P(RandomPlayTest, KeepsTheMapAndPictureInStep)
{
    const SoakBoard& board = GetParam();
    const unsigned seed = Seed();
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " (set PUZZLE_SOAK_SEED to replay)");
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto between = [&](int lo, int hi) { return lo + static_cast<int>(random() % (hi - lo + 1)); };

    WriteSettings(wxString::Format("Piece_Size=%s\nUse_Square=%d\n", board.piece, board.bSquare));
    ASSERT_NO_FATAL_FAILURE(Build());
    ParkRealPointer();
    c = Canvas();
    c->m_nShufflePauseMs = 0;
    const wxImage picture = PatternImage(board.picture.x, board.picture.y);
    FitPicture(picture);
    ASSERT_TRUE(IsPicture(g_Bitmap));

    // The unshuffled board, made apart from the game.
    const FitResult fit =
        ::FitPicture(picture.GetWidth(), picture.GetHeight(), std::atoi(board.piece), board.bSquare,
                     OnScrMenuBtn->GetWidth(), OnScrMenuBtn->GetHeight());
    wxImage unshuffled(fit.nBoardW, fit.nBoardH);
    unshuffled.SetRGB(wxRect(unshuffled.GetSize()), 234, 234, 238);
    unshuffled.Paste(picture.Scale(fit.nScaledW, fit.nScaledH, wxIMAGE_QUALITY_NORMAL),
                     fit.nPlaceX, fit.nPlaceY);
    ASSERT_NO_FATAL_FAILURE(Check(unshuffled, true));

    const wxSize size = g_Bitmap->GetSize();
    const int pw = c->m_rectPiece.width, ph = c->m_rectPiece.height;
    int nClips = 0, nSwaps = 0, nBars = 0;
    bool bEnlarged = false;
    for (int i = 0; i < board.events; ++i)
    {
        SCOPED_TRACE(::testing::Message() << "event " << i);
        const std::vector<int> mapBefore = c->m_Map;
        const bool bClippedBefore = c->m_bClipped;
        const wxRect clipBefore = c->m_rectClip;

        // The window grows past the board a part of the time, as maximising does.
        if (i % 2500 == 1250)
        {
            bEnlarged = !bEnlarged;
            frame->SetClientSize(bEnlarged ? wxSize(1200, 900) : size);
        }
        if (i == 0 || chance(3))
        {
            c->m_nSelectTime = between(1, 5);
            c->m_nPressTime = between(1, 5);
        }

        // A dwell under way is mostly waited out, as a player rests the pointer.
        const bool bDwell = c->m_bSelectPending || c->m_bPressPending;
        const int kind = bDwell && chance(50) ? 60 : between(0, 99);
        if (kind < 55)
        {
            wxPoint pt;
            // The eye now and then; soon again from the original view, where
            // nothing else happens.
            const bool bOriginal = c->m_nViewState & 1;
            const int where = between(0, 99);
            if (chance(bOriginal ? 40 : 2))
                pt = wxPoint(between(0, pw - 1), between(0, ph - 1));
            else if (where < 35 && !c->m_rectBar.IsEmpty())
                pt = wxPoint(between(c->m_rectBar.x, c->m_rectBar.GetRight()),
                             between(c->m_rectBar.y, c->m_rectBar.GetBottom()));
            else if (where < 60)
                pt = wxPoint(c->m_rectCurrent.x + between(-8, pw + 8),
                             c->m_rectCurrent.y + between(-8, ph + 8));
            else if (where < 67)
                pt = wxPoint(between(-200, -1), between(-200, size.y + 60));
            else
                pt = wxPoint(between(-100, bEnlarged ? 1250 : size.x + 70),
                             between(-100, bEnlarged ? 950 : size.y + 60));
            MoveTo(pt);
        }
        else if (kind < 90)
        {
            PumpBriefly(between(0, 6));
        }
        else
        {
            wxTimer* timers[] = {&c->m_timerSelect, &c->m_timerPress, &c->m_timerClock};
            TimerEvent(*timers[between(0, 2)]);
        }

        if (c->m_bBarShown && !c->m_rectBar.IsEmpty())
            ++nBars;
        const bool bSwapped = c->m_Map != mapBefore;
        const bool bClipChanged = c->m_bClipped != bClippedBefore || c->m_rectClip != clipBefore;
        nSwaps += bSwapped;
        nClips += bClipChanged && c->m_bClipped;
        if (bSwapped || bClipChanged || i % 250 == 0)
        {
            ASSERT_NO_FATAL_FAILURE(Check(unshuffled, bSwapped || i % 250 == 0));
        }
    }
    ASSERT_NO_FATAL_FAILURE(Check(unshuffled, true));
    std::printf("soak %s: seed %u, %d bar events, %d clips, %d swaps\n", board.label, seed, nBars,
                nClips, nSwaps);
    if (board.bBusy)
    {
        // The play went somewhere: bars came up, pieces were clipped and swapped.
        EXPECT_GT(nBars, 100);
        EXPECT_GT(nClips, 20);
        EXPECT_GT(nSwaps, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, RandomPlayTest,
    ::testing::Values(SoakBoard{"Board11x8", {1024, 768}, "80", true, 10000, true},
                      SoakBoard{"SmallPieces", {1024, 768}, "40", true, 2000, false},
                      SoakBoard{"PiecesInProportion", {1920, 1080}, "80", false, 1500, false},
                      SoakBoard{"TwoByTwo", {300, 300}, "320", true, 1500, false},
                      SoakBoard{"OneRow", {2000, 100}, "80", true, 1500, false},
                      SoakBoard{"OneColumn", {100, 2000}, "80", true, 1500, false}),
    [](const ::testing::TestParamInfo<SoakBoard>& info) { return info.param.label; });

// A new picture fitted while the pointer last rested on the eye leaves the
// eye cell current. Resting by the next cell's edge must not raise a bar for
// it: a clip and swap there would move the eye's piece away for good, since
// no cell but this one ever makes it current again.
TEST_F(SoakTest, EyeCellLeftCurrentByTheShuffleIsNeverSelectedOrClipped)
{
    ParkRealPointer();
    c = Canvas();
    c->m_nShufflePauseMs = 0;
    c->m_ptLast = wxPoint(10, 10);
    FitPicture(PatternImage(1024, 768));
    const wxRect eye(0, 0, PIECE, PIECE), next(PIECE, 0, PIECE, PIECE);
    ASSERT_EQ(c->m_rectCurrent, eye);
    c->m_nSelectTime = 5;
    c->m_nPressTime = 5;

    // Past the eye into the game, then within the band by the eye cell.
    MoveTo(wxPoint(10, 10));
    MoveTo(wxPoint(PIECE + 2, 40));
    ASSERT_EQ(c->m_nViewState, 0);
    EXPECT_EQ(c->m_rectCurrent, eye);
    EXPECT_FALSE(c->m_bSelectPending);
    Pump(100);
    EXPECT_FALSE(c->m_bBarShown);

    // Nor does a press from elsewhere clip or swap it.
    c->MarkSet(wxPoint(PIECE + 40, 40));
    EXPECT_FALSE(c->m_bClipped);
    const std::vector<int> map = c->m_Map;
    c->m_bClipped = true;
    c->m_rectClip = eye;
    c->m_rectCurrent = next;
    c->RectSwap(false);
    EXPECT_EQ(c->m_Map, map);
    c->m_bClipped = false;
    c->m_rectClip = wxRect(0, 0, 0, 0);

    // The next cell itself plays as ever.
    MoveTo(wxPoint(PIECE + 40, 40));
    EXPECT_EQ(c->m_rectCurrent, next);
    MoveTo(wxPoint(PIECE + 41, 41));
    ASSERT_TRUE(WaitFor([this] { return c->m_bBarShown && !c->m_rectBar.IsEmpty(); }));
    MoveTo(wxPoint(c->m_rectBar.x + 36, c->m_rectBar.y + 36));
    ASSERT_TRUE(WaitFor([this] { return !c->m_bPressPending; }));
    EXPECT_TRUE(c->m_bClipped);
    EXPECT_EQ(c->m_rectClip, next);
    EXPECT_EQ(c->m_Map[0], 0);
}

// A picture so tall that its board is one column wide leaves no room for the
// bar on either side: left of the picture no button could be rested on, and
// over the cell the bar would lie under the resting pointer. It stands above
// the cell, clear of the pointer.
TEST_F(SoakTest, OneColumnBoardCanBeClipped)
{
    ParkRealPointer();
    c = Canvas();
    c->m_nShufflePauseMs = 0;
    FitPicture(PatternImage(100, 2000));
    ASSERT_EQ(c->m_nCols, 1);
    ASSERT_GT(c->CheckForWin(), 0);
    c->m_nSelectTime = 5;
    c->m_nPressTime = 5;
    MoveTo(wxPoint(10, 10));
    MoveTo(wxPoint(40, 2 * PIECE + 40));
    MoveTo(wxPoint(41, 2 * PIECE + 41));
    ASSERT_TRUE(WaitFor([this] { return c->m_bBarShown && !c->m_rectBar.IsEmpty(); }));
    EXPECT_FALSE(c->m_rectBar.Contains(wxPoint(41, 2 * PIECE + 41)));
    EXPECT_EQ(c->m_nHotButton, -1);
    MoveTo(wxPoint(c->m_rectBar.x + 36, c->m_rectBar.y + 36));
    ASSERT_TRUE(WaitFor([this] { return c->m_bClipped; }, 2000))
        << "bar at " << c->m_rectBar.x << "," << c->m_rectBar.y;

    // The two-button bar reaches past the picture: drawn whole, and taken
    // away without leaving anything there.
    const wxRect beyond(c->m_nBoardWidth, 0, c->GetClientSize().x - c->m_nBoardWidth,
                        c->GetClientSize().y);
    ASSERT_GT(beyond.width, 0);
    const wxImage before = GrabWindow(c);
    const std::vector<int> mapBefore = c->m_Map;
    MoveTo(wxPoint(40, 4 * PIECE + 40));
    MoveTo(wxPoint(41, 4 * PIECE + 41));
    ASSERT_TRUE(WaitFor([this] { return c->m_bBarShown && !c->m_rectBar.IsEmpty(); }));
    ASSERT_EQ(c->m_rectBar.width, 144);
    EXPECT_FALSE(c->m_rectBar.Contains(wxPoint(41, 4 * PIECE + 41)));
    const wxRect bar = c->m_rectBar;
    EXPECT_TRUE(WaitFor([&] {
        return SamePixels(GrabWindow(c), bar, c->m_pBarBitmap->ConvertToImage(), c->m_rectBarSrc);
    }));
    const int swap = c->m_nBarSide == BAR_LEFT ? 2 : 0;
    MoveTo(wxPoint(bar.x + (swap - c->m_nBarFirst) * 72 + 36, bar.y + 36));
    ASSERT_TRUE(WaitFor([this] { return !c->m_bClipped; }, 2000));
    EXPECT_NE(c->m_Map, mapBefore);
    EXPECT_TRUE(WaitFor([&] { return SamePixels(GrabWindow(c), beyond, before, beyond); }));
}
