// alone_test.cpp: playing alone: dwell progress, the next-picture button and the game kept over a restart.
#include "harness.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/bitmap.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/filefn.h>

#include "app/frame.h"
#include "app/globals.h"
#include "app/resources.h"
#include "board/canvas.h"
#include "core/bar.h"
#include "core/resume.h"
#include "settings/assistance.h"

namespace
{
// A 950x630 picture fits pieces of 320 at scale 1: a 960x640 board of 3x2 cells.
const int PIECE = 320;
const int WAIT_MS = 15000;
const char* const SETTINGS = "Piece_Size=320\nSelect_Time=1200\nPress_Time=%d\nUse_Square=1\n";

wxPoint Centre(const wxRect& r)
{
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

wxRect Cell(int index)
{
    return wxRect(index % 3 * PIECE, index / 3 * PIECE, PIECE, PIECE);
}

bool SameColour(const wxImage& a, wxPoint pa, const wxImage& b, wxPoint pb)
{
    return a.GetRed(pa.x, pa.y) == b.GetRed(pb.x, pb.y) &&
           a.GetGreen(pa.x, pa.y) == b.GetGreen(pb.x, pb.y) &&
           a.GetBlue(pa.x, pa.y) == b.GetBlue(pb.x, pb.y);
}

bool IsRed(const wxImage& a, wxPoint p)
{
    return a.GetRed(p.x, p.y) == 255 && a.GetGreen(p.x, p.y) == 0 && a.GetBlue(p.x, p.y) == 0;
}

class AloneTest : public GuiTest
{
protected:
    AloneTest() { buildWindow = false; }

    // Starts as the program does, in a folder holding the given pictures.
    void Start(const wxString& extra, std::initializer_list<const char*> pictures,
               int pressMs = 1200)
    {
        WriteSettings(wxString::Format(SETTINGS, pressMs) + extra);
        int variant = 0;
        for (const char* name : pictures)
            ASSERT_TRUE(Picture(variant++).SaveFile(name, wxBITMAP_TYPE_PNG)) << name;
        StartAgain();
    }

    // Builds the main window again in the same folder, as a restart does.
    void StartAgain()
    {
        CloseWindow();
        MyAssistance::Forget();
        Build();
        ParkRealPointer();
        c = Canvas();
        c->m_nShufflePauseMs = 0;
        frame->LoadDefaultImage();
        AwaitPicture();
        Pump(50);
    }

    static wxImage Picture(int variant)
    {
        wxImage image = PatternImage(950, 630);
        if (variant)
            image = image.Rotate180().Mirror(variant == 1);
        return image;
    }

    void MoveTo(wxPoint pt)
    {
        wxMouseEvent event(wxEVT_MOTION);
        event.SetPosition(pt);
        event.SetEventObject(c);
        c->GetEventHandler()->ProcessEvent(event);
    }

    // Onto the eye cell and off again into cell, and a repaint of what it selected.
    void PassEye(int cell)
    {
        MoveTo(wxPoint(40, 40));
        MoveTo(Centre(Cell(cell)));
        Pump(100);
    }

    wxImage Board() { return g_Bitmap->ConvertToImage(); }

    // Into the game view and a rest on cell, with cell 1 clipped: the bar of two
    // buttons (swap and clip) springs up beside it.
    void RaiseClippedBar(int cell)
    {
        PassEye(cell);
        c->m_nSelectTime = 50;
        c->m_bClipped = true;
        c->m_rectClip = Cell(1);
        MoveTo(Centre(Cell(cell - 1)));
        MoveTo(Centre(Cell(cell)));
        MoveTo(Centre(Cell(cell)) + wxPoint(1, 1));
        ASSERT_TRUE(
            WaitFor([&] { return c->m_bBarShown && !c->m_rectBar.IsEmpty(); }, WAIT_MS));
    }

    // The player's own path: rest on a cell, then on the leftmost button of its
    // bar (clip on a lone bar; swap on a two-button bar to the right of the cell).
    void PressFirstButton(int cell)
    {
        // A press leaves the bar's flag set: a new select needs another cell first.
        MoveTo(Centre(Cell(cell == 4 ? 3 : 4)));
        MoveTo(Centre(Cell(cell)));
        MoveTo(Centre(Cell(cell)) + wxPoint(1, 1));
        ASSERT_TRUE(WaitFor([&] { return c->m_bBarShown && !c->m_rectBar.IsEmpty(); }, WAIT_MS));
        const int n = c->m_nBarButton;
        MoveTo(Centre(wxRect(c->m_rectBar.x, c->m_rectBar.y, n, n)));
        ASSERT_TRUE(WaitFor([&] { return !c->m_bPressPending; }, WAIT_MS));
    }

    // Lays the pieces out as map without the player's moves.
    void Arrange(const std::vector<int>& map)
    {
        for (int k = 1; k < 6; ++k)
        {
            const int j = static_cast<int>(std::find(c->m_Map.begin(), c->m_Map.end(), map[k]) -
                                           c->m_Map.begin());
            if (j == k)
                continue;
            c->m_bClipped = true;
            c->m_rectClip = Cell(j);
            c->m_rectCurrent = Cell(k);
            c->RectSwap(false);
        }
        ASSERT_EQ(c->m_Map, map);
    }

    // Rests on a button of the original view until it is pressed, then leaves it.
    void PressViewButton(int button)
    {
        const wxRect place = c->m_viewButtons.m_rectsViewButton[button];
        ASSERT_FALSE(place.IsEmpty()) << button;
        MoveTo(Centre(place));
        ASSERT_EQ(c->m_viewButtons.m_nViewButton, button);
        ASSERT_TRUE(WaitFor([&] { return c->m_viewButtons.m_nViewButtonState == 2; }, WAIT_MS));
        MoveTo(Centre(Cell(4)));
    }

    MyCanvas* c = nullptr;
};
}

// The same scripted play with and without the option: part-way the progress
// shows; when the dwell ends or the pointer leaves, the screens are the same.
TEST_F(AloneTest, ProgressShowsPartWayAndLeavesTheScreenAsWithoutIt)
{
    Start("", {"a.png"});
    PassEye(4);
    ASSERT_EQ(c->m_nViewState, 0);
    const wxRect x = Cell(1);
    std::vector<wxImage> shots[2];
    for (int on = 0; on < 2; ++on)
    {
        MyAssistance::m_strShowProgress = on ? "1" : "0";
        // Both runs start from the same board: no clip, the game repainted.
        c->m_bClipped = false;
        c->m_rectClip = wxRect(0, 0, 0, 0);
        PassEye(4);
        PassEye(4);
        ASSERT_EQ(c->m_nViewState, 0);
        const wxImage picture = Board();

        // A select left part-way.
        MoveTo(Centre(x));
        MoveTo(Centre(x) + wxPoint(2, 2));
        ASSERT_TRUE(c->m_bSelectPending);
        const wxPoint start(x.x + 3, x.y + 3), end(x.x + 3, x.GetBottom() - 12);
        if (on)
        {
            ASSERT_TRUE(c->m_progress.m_timerProgress.IsRunning());
            EXPECT_LE(c->m_progress.m_timerProgress.GetInterval(), 50);
            ASSERT_TRUE(WaitFor([&] {
                const wxImage s = GrabWindow(c);
                return IsRed(s, start) && SameColour(s, end, picture, end);
            }, WAIT_MS)) << "no progress part-way";
            GrabWindow(c).SaveFile(wxFileName::GetTempDir() + "/puzzle-progress.png",
                                   wxBITMAP_TYPE_PNG);
        }
        else
        {
            Pump(300);
            EXPECT_FALSE(IsRed(GrabWindow(c), start));
        }
        MoveTo(Centre(Cell(5)));
        Pump(100);
        shots[on].push_back(GrabWindow(c));

        // A select that ends: white frame and bar.
        MoveTo(Centre(x));
        MoveTo(Centre(x) + wxPoint(1, 1));
        ASSERT_TRUE(WaitFor([&] { return c->m_bBarShown; }, WAIT_MS));
        Pump(100);
        shots[on].push_back(GrabWindow(c));

        // A press left part-way by leaving the bar.
        const wxRect button(c->m_rectBar.x, c->m_rectBar.y, 72, 72);
        MoveTo(Centre(button));
        ASSERT_EQ(c->m_nHotButton, 1);
        if (on)
        {
            ASSERT_TRUE(WaitFor([&] {
                return IsRed(GrabWindow(c), button.GetTopLeft() + wxPoint(6, 6));
            }, WAIT_MS)) << "no progress on the button";
            EXPECT_FALSE(IsRed(GrabWindow(c), wxPoint(button.x + 6, button.GetBottom() - 8)));
        }
        MoveTo(Centre(Cell(5)));
        Pump(100);
        shots[on].push_back(GrabWindow(c));

        // A press that ends: the cell clipped.
        MoveTo(Centre(x));
        MoveTo(Centre(x) + wxPoint(1, 1));
        ASSERT_TRUE(WaitFor([&] { return c->m_bBarShown && !c->m_rectBar.IsEmpty(); }, WAIT_MS));
        MoveTo(Centre(wxRect(c->m_rectBar.x, c->m_rectBar.y, 72, 72)));
        ASSERT_TRUE(WaitFor([&] { return c->m_bClipped; }, WAIT_MS));
        Pump(100);
        shots[on].push_back(GrabWindow(c));
        EXPECT_TRUE(WaitFor([&] { return !c->m_progress.m_timerProgress.IsRunning(); }, WAIT_MS));
    }
    ASSERT_EQ(shots[0].size(), shots[1].size());
    for (size_t k = 0; k < shots[0].size(); ++k)
        EXPECT_TRUE(SamePixels(shots[0][k], wxRect(shots[0][k].GetSize()), shots[1][k],
                               wxRect(shots[1][k].GetSize())))
            << "step " << k << " differs with the progress shown";
}

TEST_F(AloneTest, NextPictureButtonOnlyWhenSwitchedOn)
{
    Start("", {"a.png", "b.png"});
    const wxImage arrow = ResourceBitmap("NextBtn").ConvertToImage();
    const wxRect place(960 - 76, 0, 76, 76);
    EXPECT_FALSE(SamePixels(GrabWindow(c), place, arrow, wxRect(arrow.GetSize())));
    MoveTo(Centre(place));
    EXPECT_FALSE(c->m_viewButtons.m_timerViewButton.IsRunning());

    MyAssistance::m_strNextPicture = "1";
    c->Refresh();
    ASSERT_TRUE(WaitFor([&] {
        return SamePixels(GrabWindow(c), place, arrow, wxRect(arrow.GetSize()));
    }));
    EXPECT_EQ(c->m_viewButtons.m_rectsViewButton[VIEW_NEXT], place);
}

TEST_F(AloneTest, NextPictureGoesByNameRoundTheFolderPassingOverBadFiles)
{
    Start("Next_Picture=1\n", {"b.png", "C.png", "a.png"}, 200);
    ASSERT_TRUE(wxFFile("b2.png", "w").Write("not a picture"));
    ASSERT_TRUE(wxFFile("notes.txt", "w").Write("not a picture either"));
    const wxString first = c->m_keep.m_idPicture.strName;
    ASSERT_FALSE(first.empty());
    const std::vector<wxString> order = {"a.png", "b.png", "C.png"};
    const int at = static_cast<int>(std::find(order.begin(), order.end(), first) - order.begin());
    ASSERT_LT(at, 3);
    const wxRect place(960 - 76, 0, 76, 76);
    for (int step = 1; step <= 3; ++step)
    {
        ASSERT_EQ(c->m_nViewState, 1);
        MoveTo(Centre(place));
        ASSERT_EQ(c->m_viewButtons.m_nViewButtonState, 1);
        // The highlight: the button with a dark border.
        const wxImage screen = GrabWindow(c);
        EXPECT_LT(screen.GetRed(place.x + 2, place.y + 38), 40);
        const wxString expected = order[(at + step) % 3];
        ASSERT_TRUE(WaitFor([&] { return c->m_keep.m_idPicture.strName == expected; }, WAIT_MS))
            << "step " << step << ": " << c->m_keep.m_idPicture.strName;
        EXPECT_EQ(frame->GetTitle(), "Default image ");
        EXPECT_EQ(c->m_nSeconds, 0);
        // Resting on the button presses it once: a new press needs the pointer to leave.
        MoveTo(Centre(place) + wxPoint(1, 0));
        EXPECT_FALSE(c->m_viewButtons.m_timerViewButton.IsRunning());
        MoveTo(Centre(Cell(4)));
    }
}

// The real pointer rests on the button, the next picture is narrower, so the
// pointer is left outside the window; brought straight back onto the button
// where it now stands, its rest presses it.
TEST_F(AloneTest, NextPictureOfAnotherWidthPressedByARestBegunOutsideTheWindow)
{
    WriteSettings(wxString::Format(SETTINGS, 200) + "Next_Picture=1\n");
    ASSERT_TRUE(Picture(0).SaveFile("a.png", wxBITMAP_TYPE_PNG));
    // 630x630 fits as 2x2 pieces of 320: a board 640 wide.
    ASSERT_TRUE(PatternImage(630, 630).SaveFile("b.png", wxBITMAP_TYPE_PNG));
    StartAgain();
    ASSERT_EQ(c->m_keep.m_idPicture.strName, "a.png");
    ASSERT_TRUE(
        WaitFor([&] { return c->m_viewButtons.m_rectsViewButton[VIEW_NEXT] == wxRect(960 - 76, 0, 76, 76); }));

    // Onto the button, and a little further on it: what follows a crossing is motion.
    const auto rest = [&] {
        const wxPoint at = ScreenOrigin(c) + Centre(c->m_viewButtons.m_rectsViewButton[VIEW_NEXT]);
        WarpRealPointer(at);
        Pump(30);
        WarpRealPointer(at + wxPoint(2, 1));
    };
    rest();
    ASSERT_TRUE(WaitFor([&] { return c->m_keep.m_idPicture.strName == "b.png"; }, WAIT_MS));
    ASSERT_TRUE(WaitFor([&] {
        return c->GetClientSize().x == 640 &&
               c->m_viewButtons.m_rectsViewButton[VIEW_NEXT] == wxRect(640 - 76, 0, 76, 76);
    }, WAIT_MS));
    Pump(100);
    EXPECT_EQ(c->m_keep.m_idPicture.strName, "b.png");

    ParkRealPointer();
    Pump(100);
    rest();
    EXPECT_TRUE(WaitFor([&] { return c->m_keep.m_idPicture.strName == "a.png"; }, WAIT_MS))
        << "the rest on the moved button never pressed it";
    ParkRealPointer();
}

// A first match that cannot be read hides a good picture behind it: with the
// next-picture button the start goes on to it, without it the board stays empty.
TEST_F(AloneTest, StartUpMovesOnPastAFirstMatchThatCannotBeReadOnlyWithTheButton)
{
    struct Case
    {
        const char* label;
        const char* option;
        const char* after; // the picture that is left, or none
    };
    for (const Case& each : {Case{"empty", "Next_Picture=1\n", "a.png"},
                             Case{"fifo", "Next_Picture=1\n", "a.png"},
                             Case{"dangling link", "Next_Picture=1\n", "a.png"},
                             Case{"dangling link", "", ""}})
    {
        SCOPED_TRACE(wxString(each.label) + " " + each.option);
        for (const char* name : {"a.jpg", "a.png"})
            unlink(name);
        const wxString label = each.label;
        if (label == "empty")
            ASSERT_TRUE(wxFFile("a.jpg", "w").Close());
        else if (label == "fifo")
            ASSERT_EQ(mkfifo("a.jpg", 0644), 0);
        else
            ASSERT_EQ(symlink("gone.jpg", "a.jpg"), 0);
        Start(each.option, {"a.png"});
        EXPECT_EQ(c->m_keep.m_idPicture.strName, each.after);
        EXPECT_EQ(IsPicture(g_Bitmap), *each.after != 0);
        EXPECT_EQ(frame->GetTitle(), *each.after ? "Default image " : "Puzzle");
    }
}

TEST_F(AloneTest, KeptGameComesBackAfterARestart)
{
    Start("Resume=1\n", {"a.png"});
    PassEye(4);
    c->m_nSelectTime = c->m_nPressTime = 50;
    const auto press = [&](int cell) { PressFirstButton(cell); };
    // A swap that leaves the game unsolved, of cells whose bars stand to the right.
    std::vector<int> before = c->m_Map;
    int from = 1, to = 4;
    for (const auto& pair : {std::make_pair(1, 4), std::make_pair(3, 4), std::make_pair(1, 3)})
    {
        std::vector<int> after = before;
        std::swap(after[pair.first], after[pair.second]);
        from = pair.first;
        to = pair.second;
        if (after != std::vector<int>{0, 1, 2, 3, 4, 5})
            break;
    }
    press(from);
    press(to);
    std::swap(before[from], before[to]);
    ASSERT_EQ(c->m_Map, before);
    // A cell clipped too, and some time played.
    press(5);
    ASSERT_TRUE(c->m_bClipped);
    c->m_nSeconds = 4321;
    c->KeepGame();
    const std::vector<int> map = c->m_Map;
    const wxImage arranged = Board();

    StartAgain();
    EXPECT_EQ(c->m_Map, map);
    EXPECT_TRUE(SamePixels(Board(), wxRect(0, 0, 960, 640), arranged, wxRect(0, 0, 960, 640)));
    EXPECT_EQ(c->m_nSeconds, 4321);
    EXPECT_TRUE(c->m_bClipped);
    EXPECT_EQ(c->m_rectClip, Cell(5));
    EXPECT_EQ(c->m_nViewState, 1);
    EXPECT_EQ(frame->GetTitle(), "Default image ");
}

TEST_F(AloneTest, ForeignMismatchedOrWonGamesStartAfresh)
{
    Start("Resume=1\n", {"a.png"});
    c->m_nSeconds = 99;
    c->KeepGame();
    const wxString kept = ReadText("Puzzle.resume");
    ASSERT_FALSE(kept.empty());

    KeptGame game;
    ASSERT_TRUE(ReadKeptGame(kept, game));
    KeptGame won = game;
    for (size_t k = 0; k < won.map.size(); ++k)
        won.map[k] = static_cast<int>(k);
    won.nClip = -1;
    KeptGame otherPiece = game;
    otherPiece.board.nPieceSize = 321;
    KeptGame touched = game;
    ++touched.picture.nModified;
    const wxString cases[] = {
        kept.Left(kept.size() / 2), "garbage\n", KeptGameText(won), KeptGameText(otherPiece),
        KeptGameText(touched), kept};
    for (const wxString& text : cases)
    {
        wxFFile("Puzzle.resume", "w").Write(text);
        StartAgain();
        if (&text == &cases[5])
            EXPECT_EQ(c->m_nSeconds, 99) << "the good one";
        else
            EXPECT_EQ(c->m_nSeconds, 0) << text;
        ASSERT_TRUE(g_Bitmap);
    }

    // Without the option nothing is kept or resumed.
    WriteSettings(wxString::Format(SETTINGS, 1200));
    StartAgain();
    EXPECT_EQ(c->m_nSeconds, 0);
    wxRemoveFile("Puzzle.resume");
    c->KeepGame();
    EXPECT_FALSE(wxFileExists("Puzzle.resume"));
}

TEST_F(AloneTest, SwapsUndoneFromTheOriginalViewKeptOverARestartButNeverAWin)
{
    Start("Resume=1\nUndo=1\n", {"a.png"}, 50);
    PassEye(4);
    c->m_nSelectTime = 50;
    const std::vector<int> start = {0, 4, 2, 3, 1, 5};
    Arrange(start);
    const wxImage before = Board();
    // Two swaps of cells whose bars stand to the right: 3 with 4, then 1 with 3.
    for (int cell : {3, 4, 1, 3})
        PressFirstButton(cell);
    ASSERT_EQ(c->m_Map, (std::vector<int>{0, 1, 2, 4, 3, 5}));
    ASSERT_EQ(c->m_keep.Undo().size(), 2u);
    c->KeepGame();

    // The kept game comes back with what can be undone; undone one swap at a
    // time from the original view, each rest on the button one swap.
    StartAgain();
    ASSERT_EQ(c->m_Map, (std::vector<int>{0, 1, 2, 4, 3, 5}));
    ASSERT_EQ(c->m_keep.Undo().size(), 2u);
    ASSERT_EQ(c->m_nViewState, 1);
    c->m_nPressTime = 50;
    MoveTo(Centre(Cell(4)));
    PressViewButton(VIEW_UNDO);
    EXPECT_EQ(c->m_Map, (std::vector<int>{0, 4, 2, 1, 3, 5}));
    PressViewButton(VIEW_UNDO);
    EXPECT_EQ(c->m_Map, start);
    EXPECT_TRUE(SamePixels(Board(), wxRect(0, 0, 960, 640), before, wxRect(0, 0, 960, 640)));
    EXPECT_TRUE(c->m_keep.Undo().empty());

    // A swap, then the winning one: the win is not undone.
    PassEye(4);
    c->m_nSelectTime = 50;
    for (int cell : {3, 4, 1, 3, 3, 4})
        PressFirstButton(cell);
    ASSERT_EQ(c->m_Map, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(c->m_keep.Undo().empty());
    PassEye(4);
    ASSERT_EQ(c->m_nViewState, 1);
    MoveTo(Centre(c->m_viewButtons.m_rectsViewButton[VIEW_UNDO]));
    ASSERT_TRUE(WaitFor([&] { return c->m_viewButtons.m_nViewButtonState == 2; }, WAIT_MS));
    EXPECT_EQ(c->m_Map, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(AloneTest, PaceButtonsStepBothTimesForTheNextDwell)
{
    Start("Pace_Buttons=1\n", {"a.png"}, 500);
    ASSERT_EQ(c->m_nViewState, 1);
    MoveTo(Centre(Cell(4)));
    PressViewButton(VIEW_SLOWER);
    EXPECT_EQ(c->m_nSelectTime, 1450);
    EXPECT_EQ(c->m_nPressTime, 750);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Rest on a piece 1450 ms, on a button 750 ms");
    PressViewButton(VIEW_FASTER);
    PressViewButton(VIEW_FASTER);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Rest on a piece 950 ms, on a button 500 ms");
    EXPECT_EQ(ReadText("Puzzle.ini"),
              "Piece_Size=320\nSelect_Time=950\nPress_Time=500\nUse_Square=1\nPace_Buttons=1\n");
    // The next select runs at the new time.
    PassEye(4);
    MoveTo(Centre(Cell(1)));
    MoveTo(Centre(Cell(1)) + wxPoint(1, 1));
    ASSERT_TRUE(c->m_timerSelect.IsRunning());
    EXPECT_EQ(c->m_timerSelect.GetInterval(), 950);
}

TEST_F(AloneTest, LargerButtonsDrawnFromTheirVectorsAtTheirSize)
{
    Start("Button_Size=200\nNext_Picture=1\nUndo=1\n", {"a.png", "b.png"});
    const wxImage arrow = ResourceBitmap("NextBtn", 200).ConvertToImage();
    ASSERT_EQ(arrow.GetSize(), wxSize(152, 152));
    ASSERT_EQ(c->m_viewButtons.m_rectsViewButton[VIEW_NEXT], wxRect(808, 0, 152, 152));
    EXPECT_TRUE(WaitFor([&] {
        return SamePixels(GrabWindow(c), c->m_viewButtons.m_rectsViewButton[VIEW_NEXT], arrow,
                          wxRect(arrow.GetSize()));
    }));
    EXPECT_EQ(c->m_viewButtons.m_rectsViewButton[VIEW_UNDO], wxRect(0, 488, 152, 152));

    // A bar of two 144-pixel buttons beside cell 4, drawn from the strip at 200 %.
    ASSERT_NO_FATAL_FAILURE(RaiseClippedBar(4));
    EXPECT_EQ(c->m_rectBar, wxRect(640, 320, 288, 144));
    const wxImage strip = ResourceBitmap("OSTbar", 200).ConvertToImage();
    ASSERT_EQ(strip.GetSize(), wxSize(434, 290));
    EXPECT_TRUE(WaitFor([&] {
        return SamePixels(GrabWindow(c), c->m_rectBar, strip, wxRect(0, 0, 288, 144));
    }));
    // The clip button, highlighted from the strip's second row.
    MoveTo(wxPoint(640 + 144 + 72, 320 + 72));
    EXPECT_EQ(c->m_nHotButton, 1);
    EXPECT_TRUE(WaitFor([&] {
        return SamePixels(GrabWindow(c), wxRect(784, 320, 144, 144), strip,
                          wxRect(144, 144, 144, 144));
    }));
}

// The original view's buttons and the larger bar keep the pointer as the
// steady dwell does: within the tolerance, and through a slip the memory covers.
TEST_F(AloneTest, NewButtonsHeldWithTheToleranceAndMemory)
{
    Start("Pace_Buttons=1\nButton_Size=200\nPointer_Tolerance=20\nDwell_Memory=800\n", {"a.png"},
          500);
    ASSERT_EQ(c->m_nViewState, 1);
    const wxRect slower = c->m_viewButtons.m_rectsViewButton[VIEW_SLOWER];
    ASSERT_EQ(slower.GetSize(), wxSize(152, 152));
    MoveTo(Centre(Cell(4)));
    MoveTo(Centre(slower));
    ASSERT_EQ(c->m_viewButtons.m_nViewButtonState, 1);
    // Within the tolerance, off the button: still resting on it.
    MoveTo(wxPoint(slower.x - 10, slower.y + 40));
    EXPECT_EQ(c->m_viewButtons.m_nViewButton, VIEW_SLOWER);
    EXPECT_EQ(c->m_viewButtons.m_nViewButtonState, 1);
    // Further away, within the memory: the dwell waits, and goes on when back.
    MoveTo(wxPoint(slower.x - 60, slower.y + 40));
    EXPECT_EQ(c->m_viewButtons.m_nViewButtonState, 1);
    EXPECT_FALSE(c->m_viewButtons.m_timerViewButton.IsRunning());
    MoveTo(Centre(slower));
    EXPECT_TRUE(c->m_viewButtons.m_timerViewButton.IsRunning());
    ASSERT_TRUE(WaitFor([&] { return c->m_viewButtons.m_nViewButtonState == 2; }, WAIT_MS));
    EXPECT_EQ(c->m_nPressTime, 750);

    // A bar of 144-pixel buttons: just below its clip button is still on it.
    ASSERT_NO_FATAL_FAILURE(RaiseClippedBar(4));
    ASSERT_EQ(c->m_rectBar.GetSize(), wxSize(288, 144));
    ASSERT_EQ(c->m_rectBar.y, 320);
    const wxRect clip = BarButtonRect(c->m_rectBar, c->m_nBarFirst, 1, c->m_nBarButton);
    MoveTo(wxPoint(clip.x + 72, clip.y + clip.height + 10));
    EXPECT_EQ(c->m_nHotButton, 1);
}
