// dwell_test.cpp: dwell play driven through the board's own motion and timer handlers.
#include "harness.h"

#include <memory>
#include <vector>
#include <wx/bitmap.h>
#include <wx/statusbr.h>
#include <wx/time.h>

#include "app/frame.h"
#include "app/globals.h"
#include "board/canvas.h"
#include "core/bar.h"
#include "core/eye.h"
#include "settings/assistance.h"

namespace
{
// Dwell times: one that fires within a test, and one that never does.
const int SHORT_MS = 60;
const int LONG_MS = 600000;
const int WAIT_MS = 15000;

wxPoint Centre(const wxRect& r)
{
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

// True when screen shows part of source with its top-left corner at at.
bool ShowsPart(const wxImage& screen, wxPoint at, const wxImage& source, const wxRect& part)
{
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
        {
            const int sx = at.x + x, sy = at.y + y, px = part.x + x, py = part.y + y;
            if (screen.GetRed(sx, sy) != source.GetRed(px, py) ||
                screen.GetGreen(sx, sy) != source.GetGreen(px, py) ||
                screen.GetBlue(sx, sy) != source.GetBlue(px, py))
                return false;
        }
    return true;
}

wxImage Picture()
{
    return g_Bitmap->ConvertToImage();
}

bool ShowsPicture(const wxImage& screen, const wxRect& rect)
{
    return ShowsPart(screen, rect.GetTopLeft(), Picture(), rect);
}

// Pixels of the one-pixel outline of cell that have the colour c.
int OutlineCount(const wxImage& screen, const wxRect& cell, const wxColour& c)
{
    auto is = [&](int x, int y) {
        return screen.GetRed(x, y) == c.Red() && screen.GetGreen(x, y) == c.Green() &&
               screen.GetBlue(x, y) == c.Blue();
    };
    int n = 0;
    for (int x = cell.x; x <= cell.GetRight(); ++x)
        n += is(x, cell.y) + is(x, cell.GetBottom());
    for (int y = cell.y + 1; y < cell.GetBottom(); ++y)
        n += is(cell.x, y) + is(cell.GetRight(), y);
    return n;
}

int Perimeter(const wxRect& cell)
{
    return 2 * cell.width + 2 * (cell.height - 2);
}

bool Outlined(const wxImage& screen, const wxRect& cell, const wxColour& c)
{
    return OutlineCount(screen, cell, c) == Perimeter(cell);
}

// A dashed black outline: black dashes with the picture in the gaps.
bool Dashed(const wxImage& screen, const wxRect& cell)
{
    const int n = OutlineCount(screen, cell, *wxBLACK);
    return n > Perimeter(cell) / 4 && n < Perimeter(cell);
}

// The original view: the reduced picture below and right of the eye, the
// eye in the corner over the picture's first two rows and columns.
bool ShowsOriginal(const wxImage& screen)
{
    const wxImage eye = OnScrMenuBtn->ConvertToImage();
    const wxImage reduced = o_Bitmap->ConvertToImage();
    const wxPoint corner(eye.GetWidth() + 2, eye.GetHeight() + 2);
    return ShowsPart(screen, wxPoint(2, 2), eye, wxRect(eye.GetSize())) &&
           ShowsPart(screen, corner, reduced,
                     wxRect(2, 2, reduced.GetWidth() - 2, reduced.GetHeight() - 2));
}

int WrongCount(const std::vector<int>& map)
{
    int n = 0;
    for (size_t k = 0; k < map.size(); ++k)
        n += map[k] != static_cast<int>(k);
    return n;
}

class DwellTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ParkRealPointer();
        c = Canvas();
        c->Bind(wxEVT_PAINT, [seen = paints, canvas = c](wxPaintEvent& event) {
            ++seen->n;
            seen->rectLast = canvas->GetUpdateRegion().GetBox();
            event.Skip();
        });
        // 1024x768 fits as 11x8 pieces of 80: a board of 880x640.
        FitPicture(PatternImage(1024, 768));
        ASSERT_EQ(c->m_nCols, 11);
        ASSERT_EQ(c->m_nRows, 8);
        ASSERT_TRUE(WaitFor([this] { return ShowsOriginal(GrabWindow(c)); }, WAIT_MS));
        c->m_nSelectTime = LONG_MS;
        c->m_nPressTime = LONG_MS;
    }

    wxRect Cell(int col, int row) const
    {
        return wxRect(col * 80, row * 80, 80, 80);
    }

    wxRect CellOf(int index) const
    {
        return Cell(index % c->m_nCols, index / c->m_nCols);
    }

    int Index(const wxRect& cell) const
    {
        return cell.x / 80 + c->m_nCols * (cell.y / 80);
    }

    // One motion event through the board's handler; every motion rewrites
    // the running text.
    void MoveTo(wxPoint pt)
    {
        wxMouseEvent event(wxEVT_MOTION);
        event.SetPosition(pt);
        event.SetEventObject(c);
        c->GetEventHandler()->ProcessEvent(event);
        const int s = c->m_nSeconds;
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1),
                  wxString::Format("Pieces in wrong place %d. Time: %2d:%02d:%02d", c->m_nWrong,
                                   s / 3600, s / 60 % 60, s % 60))
            << "after a motion to " << pt.x << "," << pt.y;
    }

    // Waits for a repaint of the board after the paint numbered since,
    // showing the game; frames drawn before it would be wiped by it.
    bool WaitForGameRepaint(int since)
    {
        return WaitFor([=] { return paints->n > since && ShowsPicture(GrabWindow(c), Cell(0, 0)); },
                       WAIT_MS);
    }

    // Onto the eye cell and off it: from the original view to the game.
    void PassEye()
    {
        const int since = paints->n;
        MoveTo(wxPoint(10, 10));
        MoveTo(wxPoint(120, 120));
        ASSERT_EQ(c->m_nViewState, 0);
        ASSERT_TRUE(WaitForGameRepaint(since));
    }

    // Rests on cell until its bar is up, first leaving it when a bar has
    // already been raised there.
    bool DwellUntilBar(const wxRect& cell)
    {
        if (c->m_rectCurrent == cell && c->m_bBarShown)
            MoveTo(Centre(cell == Cell(2, 2) ? Cell(3, 2) : Cell(2, 2)));
        MoveTo(Centre(cell));
        MoveTo(Centre(cell) + wxPoint(1, 1));
        return WaitFor([this] { return c->m_bBarShown && !c->m_rectBar.IsEmpty(); }, WAIT_MS);
    }

    wxPoint ButtonCentre(int column) const
    {
        return wxPoint(c->m_rectBar.x + (column - c->m_nBarFirst) * 72 + 36, c->m_rectBar.y + 36);
    }

    // Rests on the button of strip column column until it is pressed.
    bool PressColumn(int column)
    {
        MoveTo(ButtonCentre(column));
        return c->m_nHotButton == column &&
               WaitFor([this] { return !c->m_bPressPending; }, WAIT_MS);
    }

    wxImage Strip() const
    {
        return c->m_pBarBitmap->ConvertToImage();
    }

    MyCanvas* c = nullptr;
    // Shared with the board's paint handler, which may outlive the test.
    struct Paints
    {
        int n = 0;
        wxRect rectLast;
    };
    std::shared_ptr<Paints> paints = std::make_shared<Paints>();
};
}

TEST_F(DwellTest, ClipGoesThroughTrackingArmedBarPressingSpent)
{
    PassEye();
    const wxRect cell = Cell(3, 3), beside = Cell(4, 3);
    const wxRect bar(beside.x, cell.y, 72, 72);
    c->m_nSelectTime = SHORT_MS;

    // Tracking: the red frame has moved here, nothing is pending.
    MoveTo(Centre(cell));
    EXPECT_EQ(c->m_rectCurrent, cell);
    EXPECT_FALSE(c->m_bSelectPending);
    EXPECT_FALSE(c->m_timerSelect.IsRunning());
    EXPECT_FALSE(c->m_bBarShown);
    wxImage screen = GrabWindow(c);
    EXPECT_TRUE(Outlined(screen, cell, *wxRED));
    EXPECT_TRUE(ShowsPicture(screen, Cell(1, 1)));
    EXPECT_TRUE(ShowsPicture(screen, bar));

    // Armed by the next motion on the cell; more motion keeps the running
    // dwell (a restart would take up the long time).
    MoveTo(Centre(cell) + wxPoint(3, 3));
    EXPECT_TRUE(c->m_bSelectPending);
    EXPECT_TRUE(c->m_timerSelect.IsRunning());
    c->m_nSelectTime = LONG_MS;
    MoveTo(Centre(cell) + wxPoint(-6, 4));
    EXPECT_EQ(c->m_timerSelect.GetInterval(), SHORT_MS);

    // Bar up: white frame, the lone clip button beside the cell.
    ASSERT_TRUE(WaitFor([this] { return c->m_bBarShown; }, WAIT_MS));
    EXPECT_FALSE(c->m_bSelectPending);
    EXPECT_EQ(c->m_nHotButton, -1);
    EXPECT_EQ(c->m_rectBar, bar);
    screen = GrabWindow(c);
    EXPECT_TRUE(Outlined(screen, cell, *wxWHITE));
    EXPECT_TRUE(ShowsPart(screen, bar.GetTopLeft(), Strip(), wxRect(72, 0, 72, 72)));

    // Pressing: resting on the button keeps the running press time.
    c->m_nPressTime = SHORT_MS;
    MoveTo(ButtonCentre(1));
    EXPECT_EQ(c->m_nHotButton, 1);
    EXPECT_TRUE(c->m_bPressPending);
    EXPECT_TRUE(c->m_timerPress.IsRunning());
    c->m_nPressTime = LONG_MS;
    MoveTo(ButtonCentre(1) + wxPoint(5, -5));
    EXPECT_EQ(c->m_timerPress.GetInterval(), SHORT_MS);

    // Spent: bar gone, the cell clipped (dashed), the cell under the pointer current.
    ASSERT_TRUE(WaitFor([this] { return !c->m_bPressPending; }, WAIT_MS));
    EXPECT_TRUE(c->m_bClipped);
    EXPECT_EQ(c->m_rectClip, cell);
    EXPECT_EQ(c->m_rectCurrent, beside);
    EXPECT_TRUE(c->m_bBarShown);
    EXPECT_TRUE(c->m_rectBar.IsEmpty());
    screen = GrabWindow(c);
    EXPECT_TRUE(Dashed(screen, cell));
    EXPECT_TRUE(Outlined(screen, beside, *wxRED));
    EXPECT_TRUE(ShowsPicture(screen, wxRect(bar.x + 1, bar.y + 1, bar.width - 1, bar.height - 1)));
}

TEST_F(DwellTest, TwoButtonBarRestartsThePressPerButtonAndSwaps)
{
    PassEye();
    c->m_nSelectTime = SHORT_MS;
    c->m_nPressTime = SHORT_MS;
    const wxRect clipped = Cell(3, 3), cell = Cell(6, 2);
    ASSERT_TRUE(DwellUntilBar(clipped));
    ASSERT_TRUE(PressColumn(1));
    ASSERT_TRUE(c->m_bClipped);

    // Swap next to the cell, clip on the far side.
    ASSERT_TRUE(DwellUntilBar(cell));
    const wxRect bar(cell.GetRight() + 1, cell.y, 144, 72);
    ASSERT_EQ(c->m_rectBar, bar);
    const wxPoint second = bar.GetTopLeft() + wxPoint(72, 0);
    wxImage screen = GrabWindow(c);
    EXPECT_TRUE(ShowsPart(screen, bar.GetTopLeft(), Strip(), wxRect(0, 0, 144, 72)));

    c->m_nPressTime = LONG_MS;
    MoveTo(ButtonCentre(0));
    EXPECT_EQ(c->m_nHotButton, 0);
    EXPECT_TRUE(c->m_bPressPending);
    screen = GrabWindow(c);
    EXPECT_TRUE(ShowsPart(screen, bar.GetTopLeft(), Strip(), wxRect(0, 72, 72, 72)));
    EXPECT_TRUE(ShowsPart(screen, second, Strip(), wxRect(72, 0, 72, 72)));

    // The other button takes the highlight and starts the press time afresh.
    c->m_nPressTime = LONG_MS + 1;
    MoveTo(ButtonCentre(1));
    EXPECT_EQ(c->m_nHotButton, 1);
    EXPECT_EQ(c->m_timerPress.GetInterval(), LONG_MS + 1);
    screen = GrabWindow(c);
    EXPECT_TRUE(ShowsPart(screen, bar.GetTopLeft(), Strip(), wxRect(0, 0, 72, 72)));
    EXPECT_TRUE(ShowsPart(screen, second, Strip(), wxRect(72, 72, 72, 72)));
    c->m_nPressTime = SHORT_MS;
    MoveTo(ButtonCentre(1) + wxPoint(-9, 9));
    EXPECT_EQ(c->m_timerPress.GetInterval(), LONG_MS + 1);

    // Back on swap: pressed after the short time; pixels and map entries
    // change places, and the win check recounts.
    const wxImage before = Picture();
    const std::vector<int> map = c->m_Map;
    c->m_nWrong = -1;
    MoveTo(ButtonCentre(0));
    EXPECT_EQ(c->m_timerPress.GetInterval(), SHORT_MS);
    ASSERT_TRUE(WaitFor([this] { return !c->m_bPressPending; }, WAIT_MS));
    EXPECT_EQ(c->m_Map[Index(clipped)], map[Index(cell)]);
    EXPECT_EQ(c->m_Map[Index(cell)], map[Index(clipped)]);
    EXPECT_EQ(c->m_nWrong, WrongCount(c->m_Map));
    EXPECT_FALSE(c->m_bClipped);
    const wxImage after = Picture();
    EXPECT_TRUE(ShowsPart(after, clipped.GetTopLeft(), before, cell));
    EXPECT_TRUE(ShowsPart(after, cell.GetTopLeft(), before, clipped));
    // Bar, frames and both cells are drawn back from the picture alone.
    EXPECT_TRUE(ShowsPicture(GrabWindow(c), wxRect(0, 0, 880, 640)));
}

TEST_F(DwellTest, LeavingTheCellOrTheBarCancelsTheDwell)
{
    PassEye();
    const wxRect cell = Cell(3, 3), other = Cell(5, 4);

    // A move well into another cell restores the old one and cancels its select.
    MoveTo(Centre(cell));
    MoveTo(Centre(cell) + wxPoint(1, 1));
    ASSERT_TRUE(c->m_bSelectPending);
    MoveTo(Centre(other));
    EXPECT_EQ(c->m_rectCurrent, other);
    EXPECT_FALSE(c->m_bSelectPending);
    EXPECT_FALSE(c->m_timerSelect.IsRunning());
    wxImage screen = GrabWindow(c);
    EXPECT_TRUE(ShowsPicture(screen, cell));
    EXPECT_TRUE(Outlined(screen, other, *wxRED));

    // Leaving the bar after a highlight takes it away and cancels the press.
    c->m_nSelectTime = SHORT_MS;
    ASSERT_TRUE(DwellUntilBar(cell));
    const wxRect bar = c->m_rectBar;
    MoveTo(ButtonCentre(1));
    ASSERT_TRUE(c->m_bPressPending);
    MoveTo(Centre(cell));
    EXPECT_FALSE(c->m_bPressPending);
    EXPECT_FALSE(c->m_timerPress.IsRunning());
    EXPECT_EQ(c->m_nHotButton, -1);
    EXPECT_TRUE(c->m_rectBar.IsEmpty());
    EXPECT_EQ(c->m_rectCurrent, cell);
    screen = GrabWindow(c);
    EXPECT_TRUE(ShowsPicture(screen, bar));
    EXPECT_TRUE(Outlined(screen, cell, *wxWHITE));

    // Resting on the cell raises no new bar until the pointer has been elsewhere.
    MoveTo(Centre(cell) + wxPoint(2, 2));
    EXPECT_FALSE(c->m_bSelectPending);
    EXPECT_FALSE(c->m_timerSelect.IsRunning());
    MoveTo(Centre(other));
    MoveTo(Centre(cell));
    MoveTo(Centre(cell) + wxPoint(2, 2));
    EXPECT_TRUE(c->m_bSelectPending);
    ASSERT_TRUE(WaitFor([this] { return !c->m_rectBar.IsEmpty(); }, WAIT_MS));

    // A move into another cell takes a raised bar away.
    MoveTo(Centre(other));
    EXPECT_FALSE(c->m_bBarShown);
    EXPECT_TRUE(c->m_rectBar.IsEmpty());
    EXPECT_TRUE(ShowsPicture(GrabWindow(c), bar));
}

TEST_F(DwellTest, FivePixelBandKeepsTheCurrentCell)
{
    PassEye();
    const wxRect cell = Cell(4, 3);  // x 320..399, y 240..319
    const wxRect away = Cell(8, 6);
    struct Case
    {
        wxPoint pt;
        bool keeps;
    } cases[] = {
        {{405, 280}, true}, {{406, 280}, false},  // into the right neighbour
        {{315, 280}, true}, {{314, 280}, false},  // into the left neighbour
        {{360, 325}, true}, {{360, 326}, false},  // into the one below
        {{360, 235}, true}, {{360, 234}, false},  // into the one above
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "pointer at " << k.pt.x << "," << k.pt.y);
        MoveTo(Centre(away));
        MoveTo(Centre(cell));
        ASSERT_EQ(c->m_rectCurrent, cell);
        ASSERT_FALSE(c->m_bSelectPending);
        const wxRect under = c->GetSquareFromPoint(k.pt);
        MoveTo(k.pt);
        const wxImage screen = GrabWindow(c);
        if (k.keeps)
        {
            EXPECT_EQ(c->m_rectCurrent, cell);
            EXPECT_TRUE(c->m_bSelectPending);
            EXPECT_TRUE(Outlined(screen, cell, *wxRED));
            EXPECT_TRUE(ShowsPicture(screen, under));
        }
        else
        {
            EXPECT_EQ(c->m_rectCurrent, under);
            EXPECT_FALSE(c->m_bSelectPending);
            EXPECT_TRUE(Outlined(screen, under, *wxRED));
            EXPECT_TRUE(ShowsPicture(screen, cell));
        }
    }

    // The select armed from the band is the current cell's: its bar comes up beside it.
    c->m_nSelectTime = SHORT_MS;
    MoveTo(Centre(away));
    MoveTo(Centre(cell));
    MoveTo(wxPoint(360, 325));
    ASSERT_TRUE(WaitFor([this] { return c->m_bBarShown; }, WAIT_MS));
    EXPECT_EQ(c->m_rectBar, wxRect(400, 240, 72, 72));
}

TEST_F(DwellTest, EyeSwitchesTheViewOncePerVisit)
{
    // A new picture shows the original view; the clock waits for the game view.
    EXPECT_EQ(c->m_nViewState, 1);
    EXPECT_TRUE(ShowsOriginal(GrabWindow(c)));
    MoveTo(wxPoint(300, 300));
    EXPECT_FALSE(c->m_bClockRunning);
    // The 5-pixel band does not stretch the eye cell.
    MoveTo(wxPoint(82, 40));
    EXPECT_EQ(c->m_nViewState, 1);

    // One event on the cell and one off: the game view, and the clock starts.
    int since = paints->n;
    MoveTo(wxPoint(10, 10));
    EXPECT_EQ(c->m_nViewState, 10);
    EXPECT_FALSE(c->m_bClockRunning);
    MoveTo(wxPoint(120, 120));
    EXPECT_EQ(c->m_nViewState, 0);
    EXPECT_TRUE(c->m_bClockRunning);
    EXPECT_TRUE(c->m_timerClock.IsRunning());
    EXPECT_TRUE(WaitForGameRepaint(since));

    // Many events inside the cell switch once: back to the original view,
    // drawn at once; the clock stops.
    for (wxPoint pt : {wxPoint(10, 10), wxPoint(79, 0), wxPoint(0, 79), wxPoint(40, 40)})
    {
        MoveTo(pt);
        EXPECT_EQ(c->m_nViewState, 11);
    }
    EXPECT_TRUE(c->m_bClockRunning);
    MoveTo(wxPoint(200, 200));
    EXPECT_EQ(c->m_nViewState, 1);
    EXPECT_TRUE(ShowsOriginal(GrabWindow(c)));
    EXPECT_FALSE(c->m_bClockRunning);
    EXPECT_FALSE(c->m_timerClock.IsRunning());

    since = paints->n;
    MoveTo(wxPoint(20, 20));
    MoveTo(wxPoint(30, 60));
    MoveTo(wxPoint(200, 200));
    EXPECT_EQ(c->m_nViewState, 0);
    EXPECT_TRUE(c->m_bClockRunning);
    EXPECT_TRUE(WaitForGameRepaint(since));
}

TEST_F(DwellTest, EyeVisitEndingInTheOriginalViewCancelsAnArmedSelect)
{
    PassEye();
    const wxRect cell = Cell(3, 3);
    c->m_nSelectTime = SHORT_MS;
    MoveTo(Centre(cell));
    MoveTo(Centre(cell) + wxPoint(1, 1));
    ASSERT_TRUE(c->m_bSelectPending);
    MoveTo(wxPoint(10, 10));
    MoveTo(wxPoint(200, 200));
    EXPECT_EQ(c->m_nViewState, 1);
    EXPECT_FALSE(c->m_bSelectPending);
    EXPECT_FALSE(c->m_timerSelect.IsRunning());
    EXPECT_EQ(c->m_rectCurrent, cell);

    // Back in the game, a select armed before a visit fires during it,
    // beside the cell it was armed for.
    MoveTo(wxPoint(10, 10));
    MoveTo(wxPoint(120, 120));
    MoveTo(Centre(cell));
    MoveTo(Centre(cell) + wxPoint(1, 1));
    ASSERT_TRUE(c->m_bSelectPending);
    MoveTo(wxPoint(10, 10));
    ASSERT_TRUE(WaitFor([this] { return c->m_bBarShown; }, WAIT_MS));
    EXPECT_EQ(c->m_rectBar, wxRect(cell.GetRight() + 1, cell.y, 72, 72));
}

TEST_F(DwellTest, ClockTicksCountSecondsAndNeverSelectOrPress)
{
    PassEye();
    const wxRect cell = Cell(3, 3);
    MoveTo(Centre(cell));
    MoveTo(Centre(cell) + wxPoint(1, 1));
    ASSERT_TRUE(c->m_bSelectPending);
    ASSERT_TRUE(WaitFor([this] { return c->m_nSeconds >= 1; }, WAIT_MS));
    EXPECT_TRUE(c->m_bSelectPending);
    EXPECT_FALSE(c->m_bBarShown);

    c->m_nSelectTime = SHORT_MS;
    ASSERT_TRUE(DwellUntilBar(Cell(5, 4)));
    MoveTo(ButtonCentre(1));
    ASSERT_TRUE(c->m_bPressPending);
    const int nSeconds = c->m_nSeconds;
    ASSERT_TRUE(WaitFor([&] { return c->m_nSeconds > nSeconds; }, WAIT_MS));
    EXPECT_TRUE(c->m_bPressPending);
    EXPECT_FALSE(c->m_bClipped);
    EXPECT_FALSE(c->m_rectBar.IsEmpty());

    // The shown time follows the clock only when the pointer moves.
    c->m_nSeconds = 3725;
    c->m_nWrong = 7;
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1).Find(" 1:02:05"), wxNOT_FOUND);
    MoveTo(ButtonCentre(1));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "Pieces in wrong place 7. Time:  1:02:05");

    // The first motion off the eye in the original view stops the clock.
    MoveTo(wxPoint(10, 10));
    EXPECT_TRUE(c->m_timerClock.IsRunning());
    MoveTo(wxPoint(200, 200));
    EXPECT_FALSE(c->m_bClockRunning);
    EXPECT_FALSE(c->m_timerClock.IsRunning());
}

TEST_F(DwellTest, WholeGameIsWonByMotionAndDwellAlone)
{
    const wxImage start = Picture();
    const std::vector<int> startMap = c->m_Map;
    ASSERT_GT(WrongCount(startMap), 0);
    PassEye();
    c->m_nSelectTime = 5;
    c->m_nPressTime = 5;
    const int nCells = c->GetCellCount();
    for (int k = 1; k < nCells; ++k)
    {
        if (c->m_Map[k] == k)
            continue;
        SCOPED_TRACE(testing::Message() << "cell " << k);
        int from = 0;
        while (c->m_Map[from] != k)
            ++from;
        ASSERT_TRUE(DwellUntilBar(CellOf(from)));
        ASSERT_TRUE(PressColumn(1));
        ASSERT_TRUE(c->m_bClipped);
        ASSERT_TRUE(DwellUntilBar(CellOf(k)));
        ASSERT_EQ(c->m_rectBar.width, 144);
        ASSERT_TRUE(PressColumn(c->m_nBarSide == BAR_LEFT ? 2 : 0));
        ASSERT_EQ(c->m_Map[k], k);
    }
    EXPECT_EQ(c->m_nWrong, 0);
    EXPECT_FALSE(c->m_timerClock.IsRunning());
    const int s = c->m_nSeconds;
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1),
              wxString::Format("You Do It ! Time: %2d:%02d:%02d", s / 3600, s / 60 % 60, s % 60));
    // Every piece travelled with its pixels: cell k now shows what the piece
    // showed where it lay at the start.
    const wxImage end = Picture();
    for (int k = 0; k < nCells; ++k)
    {
        int from = 0;
        while (startMap[from] != k)
            ++from;
        EXPECT_TRUE(ShowsPart(end, CellOf(k).GetTopLeft(), start, CellOf(from))) << "cell " << k;
    }
}

TEST_F(DwellTest, PointerPastTheBoardFramesNothingAndRaisesNoBar)
{
    // The grown window's repaint comes first: it would wipe frames drawn before it.
    frame->SetClientSize(1200, 900);
    ASSERT_TRUE(
        WaitFor([this] { return paints->rectLast.Contains(wxPoint(1199, 899)); }, WAIT_MS));
    ASSERT_EQ(c->GetClientSize(), wxSize(1200, 900));
    PassEye();

    const wxRect corner = Cell(10, 7);
    MoveTo(Centre(corner));
    ASSERT_EQ(c->m_rectCurrent, corner);
    const wxImage before = GrabWindow(c);

    // Well inside cells right of, below, and beyond both edges of the board.
    c->m_nSelectTime = SHORT_MS;
    for (wxPoint pt : {wxPoint(920, 280), wxPoint(280, 680), wxPoint(1000, 840)})
    {
        MoveTo(pt);
        MoveTo(pt + wxPoint(1, 1));
        EXPECT_EQ(c->m_rectCurrent, corner);
        EXPECT_FALSE(c->m_bSelectPending);
    }
    EXPECT_FALSE(c->m_timerSelect.IsRunning());
    EXPECT_FALSE(c->m_bBarShown);
    EXPECT_TRUE(c->m_rectBar.IsEmpty());
    const wxImage after = GrabWindow(c);
    EXPECT_TRUE(ShowsPart(after, wxPoint(880, 0), before, wxRect(880, 0, 320, 900)));
    EXPECT_TRUE(ShowsPart(after, wxPoint(0, 640), before, wxRect(0, 640, 880, 260)));
    EXPECT_TRUE(Outlined(after, corner, *wxRED));
}

TEST_F(DwellTest, ANewPictureLeavesNoClipBarOrTimerOfTheLastGame)
{
    // Every dwell of the last game left under way as the new picture comes.
    auto expectFreshGame = [this]
    {
        EXPECT_FALSE(c->m_bClipped);
        EXPECT_FALSE(c->m_bBarShown);
        EXPECT_TRUE(c->m_rectBar.IsEmpty());
        EXPECT_EQ(c->m_nBarSide, 0);
        EXPECT_EQ(c->m_nHotButton, -1);
        EXPECT_EQ(c->m_nDrawnButton, -1);
        EXPECT_FALSE(c->m_bSelectPending);
        EXPECT_FALSE(c->m_bPressPending);
        EXPECT_FALSE(c->m_timerSelect.IsRunning());
        EXPECT_FALSE(c->m_timerPress.IsRunning());
        EXPECT_FALSE(c->m_timerClock.IsRunning());
        EXPECT_FALSE(c->m_bClockRunning);
        EXPECT_EQ(c->m_nViewState, 1);
        EXPECT_EQ(c->m_nSeconds, 0);
    };

    c->m_nShufflePauseMs = 0;
    // A clip held, a two-button bar up with its swap button pressing, the clock running.
    PassEye();
    c->m_nSelectTime = SHORT_MS;
    c->m_nPressTime = SHORT_MS;
    ASSERT_TRUE(DwellUntilBar(Cell(3, 3)));
    ASSERT_TRUE(PressColumn(1));
    ASSERT_TRUE(DwellUntilBar(Cell(6, 2)));
    c->m_nPressTime = LONG_MS;
    const wxPoint button = ButtonCentre(0);
    MoveTo(button);
    ASSERT_TRUE(c->m_bPressPending);
    ASSERT_TRUE(c->m_timerClock.IsRunning());
    FitPicture(PatternImage(800, 600));
    ASSERT_EQ(c->m_nCols, 11);
    expectFreshGame();
    // Where the old bar stood there is no button now, and nothing is drawn
    // over the original view.
    MoveTo(button);
    EXPECT_EQ(c->m_nHotButton, -1);
    EXPECT_TRUE(WaitFor([this] { return ShowsOriginal(GrabWindow(c)); }, WAIT_MS));

    // A select armed in the game view.
    PassEye();
    c->m_nSelectTime = LONG_MS;
    MoveTo(Centre(Cell(4, 4)));
    MoveTo(Centre(Cell(4, 4)) + wxPoint(1, 1));
    ASSERT_TRUE(c->m_bSelectPending);
    FitPicture(PatternImage(1024, 768));
    expectFreshGame();
}

// With every Assistance setting off the game's own timers and flags run the
// dwell: the pointer hold keeps no target and no memory, while the rests that
// ran their dwell are still measured for the tolerance the dialog offers.
TEST_F(DwellTest, EverySettingOffLeavesThePointerHoldOut)
{
    ASSERT_TRUE(MyAssistance::AllOff());
    c->m_hold.m_wander = RestWander();
    PassEye();
    c->m_nSelectTime = SHORT_MS;
    c->m_nPressTime = SHORT_MS;
    ASSERT_TRUE(DwellUntilBar(Cell(3, 3)));
    ASSERT_TRUE(PressColumn(1));
    ASSERT_TRUE(DwellUntilBar(Cell(6, 2)));
    ASSERT_TRUE(PressColumn(0));
    EXPECT_FALSE(c->m_bClipped);
    EXPECT_FALSE(c->m_hold.m_dwellCell.IsAimed());
    EXPECT_FALSE(c->m_hold.m_dwellButton.IsAimed());
    EXPECT_FALSE(c->m_hold.m_timerMemory.IsRunning());
    EXPECT_EQ(c->m_hold.m_wander.Count(), 4);

    // The same play with one setting on goes through the hold.
    MyAssistance::ReadAssistance();
    MyAssistance::m_strUndo = "1";
    ASSERT_FALSE(MyAssistance::AllOff());
    ASSERT_TRUE(DwellUntilBar(Cell(5, 5)));
    EXPECT_TRUE(c->m_hold.m_dwellCell.IsAimed());
}

namespace
{
// The steady dwell for a shaky pointer: a tolerance of 30 (20 in effect on
// the 80-pixel pieces, 18 on the bar's buttons) and a memory of 500 ms.
class SteadyDwellTest : public DwellTest
{
protected:
    void SetUp() override
    {
        DwellTest::SetUp();
        MyAssistance::ReadAssistance();
        MyAssistance::m_strPointerTolerance = "30";
        MyAssistance::m_strDwellMemory = "500";
    }

    // The same as DwellTest::PassEye, from well inside the eye's piece.
    void PassEyeSteady()
    {
        const int since = paints->n;
        MoveTo(wxPoint(40, 40));
        // Onto a piece none of these tests uses: its select starts at once.
        MoveTo(wxPoint(840, 40));
        ASSERT_EQ(c->m_nViewState, 0);
        ASSERT_TRUE(WaitForGameRepaint(since));
    }

    void LeaveWindow()
    {
        wxMouseEvent event(wxEVT_LEAVE_WINDOW);
        event.SetEventObject(c);
        c->GetEventHandler()->ProcessEvent(event);
    }
};
}

// Another piece takes the pointer at once and its select starts there: the
// piece left keeps nothing, and a jump into the border band of a far piece is
// on that piece, not on the one it came from.
TEST_F(SteadyDwellTest, AnotherPieceTakesThePointerAtOnceAndItsSelectStarts)
{
    PassEyeSteady();
    const wxRect first = Cell(3, 3), far = Cell(8, 6), near = Cell(4, 3);
    MoveTo(Centre(first));
    ASSERT_EQ(c->m_rectCurrent, first);
    ASSERT_TRUE(c->m_bSelectPending) << "the select starts at the arrival";
    // The far piece's 5-pixel band: the plain rule would keep the first piece.
    MoveTo(wxPoint(far.x + 3, far.y + 40));
    EXPECT_EQ(c->m_rectCurrent, far);
    EXPECT_TRUE(c->m_bSelectPending);
    EXPECT_TRUE(c->m_timerSelect.IsRunning());
    EXPECT_FALSE(c->m_hold.m_dwellCell.IsAway());
    // Within the tolerance in effect of the current piece (20) it stays; past it
    // the neighbour has the pointer.
    MoveTo(Centre(near));
    MoveTo(wxPoint(near.x + near.width + 19, near.y + 40));
    EXPECT_EQ(c->m_rectCurrent, near);
    MoveTo(wxPoint(near.x + near.width + 21, near.y + 40));
    EXPECT_EQ(c->m_rectCurrent, Cell(5, 3));
    EXPECT_TRUE(c->m_timerSelect.IsRunning());

    // Off the board no target holds the pointer: the select pauses, and goes on
    // when the pointer is back within the memory.
    const wxRect edge = Cell(10, 7);
    MoveTo(Centre(edge));
    ASSERT_TRUE(c->m_bSelectPending);
    MoveTo(wxPoint(880 + 40, 600));
    EXPECT_TRUE(c->m_hold.m_dwellCell.IsAway());
    EXPECT_FALSE(c->m_timerSelect.IsRunning());
    EXPECT_TRUE(c->m_bSelectPending);
    MoveTo(Centre(edge));
    EXPECT_TRUE(c->m_timerSelect.IsRunning());
    EXPECT_EQ(c->m_rectCurrent, edge);
}

// A select runs from the arrival to its end at its own time, also when the
// last target's memory lapses meanwhile: the lapse never starts it again.
TEST_F(SteadyDwellTest, TheSelectComesAtTheSelectTimeWhateverTheMemory)
{
    PassEyeSteady();
    c->m_nSelectTime = 300;
    const wxRect a = Cell(2, 2), b = Cell(6, 5);
    ASSERT_TRUE(DwellUntilBar(a));
    MoveTo(Centre(b));
    const wxLongLong arrived = wxGetLocalTimeMillis();
    ASSERT_EQ(c->m_rectCurrent, b);
    ASSERT_TRUE(WaitFor([this] { return c->m_bBarShown; }, WAIT_MS));
    const long long took = (wxGetLocalTimeMillis() - arrived).GetValue();
    EXPECT_GE(took, 300);
    // The bar beside the piece arrived on, on the side the pointer came from
    // (the left), none beside the one left.
    EXPECT_EQ(c->m_rectBar.y, b.y);
    EXPECT_EQ(c->m_rectBar.x + c->m_rectBar.width, b.x);
}

// A touch of the bar and back keeps the bar; the press waits through a slip
// the memory covers; out of the window nothing fires, and a press starts
// again only by going to the button from the piece.
TEST_F(SteadyDwellTest, BarTouchedKeptAndNothingFiresOutsideTheWindow)
{
    PassEyeSteady();
    c->m_nSelectTime = SHORT_MS;
    c->m_nPressTime = 300;
    const wxRect cell = Cell(3, 3);
    ASSERT_TRUE(DwellUntilBar(cell));
    MoveTo(ButtonCentre(1));
    ASSERT_TRUE(c->m_bPressPending);
    MoveTo(Centre(cell));
    EXPECT_FALSE(c->m_rectBar.IsEmpty()) << "the bar stays";
    EXPECT_FALSE(c->m_timerPress.IsRunning());
    EXPECT_TRUE(c->m_bPressPending) << "the press waits within the memory";
    MoveTo(ButtonCentre(1));
    EXPECT_TRUE(c->m_timerPress.IsRunning());

    // Out of the window: the press pauses and, past the memory, is given up.
    LeaveWindow();
    EXPECT_FALSE(c->m_timerPress.IsRunning());
    ASSERT_TRUE(WaitFor([this] { return !c->m_bPressPending; }, WAIT_MS));
    Pump(100);
    EXPECT_FALSE(c->m_bClipped);
    // Back on the button from outside: looking, not pressing.
    MoveTo(ButtonCentre(1) + wxPoint(2, 0));
    EXPECT_FALSE(c->m_bPressPending);
    // From the piece to the button: a press.
    MoveTo(Centre(cell));
    MoveTo(ButtonCentre(1));
    EXPECT_TRUE(c->m_bPressPending);
    ASSERT_TRUE(WaitFor([this] { return c->m_bClipped; }, WAIT_MS));

    // A select running when the pointer leaves never fires outside.
    c->m_nSelectTime = 300;
    const wxRect other = Cell(7, 5);
    MoveTo(Centre(other));
    ASSERT_TRUE(c->m_bSelectPending);
    LeaveWindow();
    Pump(400);
    EXPECT_FALSE(c->m_bBarShown);
}

// The rest that pressed a button selects nothing under it; a bar left unused
// for another piece drops the clip.
TEST_F(SteadyDwellTest, LookingOnAfterAPressOrABarIsNotPressing)
{
    PassEyeSteady();
    c->m_nSelectTime = SHORT_MS;
    c->m_nPressTime = 300;
    const wxRect a = Cell(2, 2), b = Cell(6, 5), d = Cell(2, 6);
    ASSERT_TRUE(DwellUntilBar(a));
    const wxPoint clipAt = ButtonCentre(1);
    MoveTo(clipAt);
    ASSERT_TRUE(WaitFor([this] { return c->m_bClipped; }, WAIT_MS));
    // Still where the button stood, over the next piece: no select there.
    MoveTo(clipAt + wxPoint(3, 2));
    Pump(200);
    EXPECT_TRUE(c->m_rectBar.IsEmpty());
    EXPECT_FALSE(c->m_bSelectPending);

    // A bar raised for another piece and left for a third: the clip goes.
    ASSERT_TRUE(DwellUntilBar(b));
    MoveTo(Centre(d));
    EXPECT_FALSE(c->m_bClipped);
    EXPECT_FALSE(Dashed(GrabWindow(c), a));

    // A bar of the clipped piece itself, left unused, leaves the clip.
    ASSERT_TRUE(DwellUntilBar(b));
    MoveTo(ButtonCentre(1));
    ASSERT_TRUE(WaitFor([this] { return c->m_bClipped; }, WAIT_MS));
    MoveTo(Centre(b));
    MoveTo(Centre(d));
    ASSERT_TRUE(DwellUntilBar(b));
    MoveTo(Centre(d));
    EXPECT_TRUE(c->m_bClipped);
    EXPECT_EQ(c->m_rectClip, b);
}

// A bar standing over the eye's piece (above the piece below it, for a pointer
// come down past the eye): a rest on its button presses it, and the eye that
// dwells switches nothing meanwhile.
TEST_F(SteadyDwellTest, ARestOnABarButtonOverTheEyePressesItAndSwitchesNothing)
{
    PassEyeSteady();
    MyAssistance::m_strEyeDwell = "1";
    c->m_nSelectTime = SHORT_MS;
    c->m_nPressTime = 300;
    const wxRect below = Cell(0, 1);
    MoveTo(wxPoint(40, 30));
    MoveTo(Centre(below));
    MoveTo(Centre(below) + wxPoint(1, 1));
    ASSERT_TRUE(WaitFor([this] { return c->m_bBarShown && !c->m_rectBar.IsEmpty(); }, WAIT_MS));
    ASSERT_EQ(c->m_nBarSide, BAR_ABOVE);
    const wxPoint button = ButtonCentre(1);
    ASSERT_LT(button.y, below.y) << "the button lies over the eye's piece";
    MoveTo(button);
    MoveTo(button + wxPoint(1, 0));
    EXPECT_FALSE(c->m_eyeDwell.m_eye.IsRunning());
    ASSERT_TRUE(WaitFor([this] { return c->m_bClipped; }, WAIT_MS));
    Pump(500);
    EXPECT_EQ(c->m_nViewState, 0);
}

// With the eye dwelling, a pass over the eye switches nothing; a rest of the
// press time does, once per rest.
TEST_F(SteadyDwellTest, EyeDwellSwitchesOnlyAfterARest)
{
    MyAssistance::m_strEyeDwell = "1";
    c->m_nPressTime = 300;
    ASSERT_EQ(c->m_nViewState, VIEW_ORIGINAL);
    MoveTo(wxPoint(40, 40));
    MoveTo(wxPoint(200, 200));
    Pump(500);
    EXPECT_EQ(c->m_nViewState, VIEW_ORIGINAL) << "a pass does nothing";
    MoveTo(wxPoint(40, 40));
    ASSERT_TRUE(WaitFor([this] { return c->m_nViewState == 0; }, WAIT_MS));
    Pump(500);
    EXPECT_EQ(c->m_nViewState, 0) << "one switch per rest";
    MoveTo(wxPoint(42, 41));
    Pump(500);
    EXPECT_EQ(c->m_nViewState, 0);
    // Off the eye and back: the next rest switches back.
    MoveTo(wxPoint(200, 200));
    MoveTo(wxPoint(40, 40));
    ASSERT_TRUE(WaitFor([this] { return c->m_nViewState == VIEW_ORIGINAL; }, WAIT_MS));
    EXPECT_TRUE(WaitFor([this] { return ShowsOriginal(GrabWindow(c)); }, WAIT_MS));
}
