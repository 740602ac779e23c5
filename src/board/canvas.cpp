// canvas.cpp: the board window's construction, the start of a game, and the cell lookup.
#include "board/canvas.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/statusbr.h>

#include "app/frame.h"
#include "app/globals.h"
#include "app/resources.h"
#include "core/bar.h"
#include "core/eye.h"
#include "core/game.h"
#include "core/pace.h"
#include "core/geometry.h"
#include "settings/options.h"

namespace
{
// Null while there is no frame yet, or when the frame has no status bar; the keeper's two text
// callbacks test for both, reading an empty text and dropping a written one.
wxStatusBar* StatusBar()
{
    return frame ? frame->GetStatusBar() : nullptr;
}
}

// EVT_TIMER with wxID_ANY matches the timer events of every timer this window owns, the parts'
// timers included. Those still reach their own handlers because wxWidgets tries handlers added
// with Bind before the static table, and an event handled there without Skip goes no further.
wxBEGIN_EVENT_TABLE(MyCanvas, wxScrolledWindow)
    EVT_PAINT(MyCanvas::OnPaint)
    EVT_MOTION(MyCanvas::OnMouseMove)
    EVT_LEAVE_WINDOW(MyCanvas::OnLeaveWindow)
    EVT_TIMER(wxID_ANY, MyCanvas::OnTimer)
wxEND_EVENT_TABLE()

MyCanvas::MyCanvas(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxScrolledWindow(parent, wxID_ANY, pos, size, wxHSCROLL | wxVSCROLL, "panel"),
      m_timerSelect(this, wxNewId()),
      m_timerPress(this, wxNewId()),
      m_timerClock(this, wxNewId()),
      m_keep(KeepLink{[this] { return GameNow(); },
                      [] { return StatusBar() ? StatusBar()->GetStatusText(0) : wxString(); },
                      [](const wxString& text)
                      {
                          if (StatusBar())
                              StatusBar()->SetStatusText(text, 0);
                      }}),
      m_progress(this, ProgressLink{[this](ProgressSpot& spot) { return ProgressNow(spot); },
                                    [this](const std::function<void(wxDC&)>& draw)
                                    { DrawNow(draw); },
                                    [this](const std::vector<wxRect>& bands)
                                    {
                                        // The bands can outlive the picture they were drawn on;
                                        // without this test the copy below would dereference a
                                        // bitmap that is not there.
                                        if (!IsPicture(g_Bitmap))
                                            return;
                                        DrawNow(
                                            [&](wxDC& dc)
                                            {
                                                // The same rectangle serves as source and
                                                // destination, since a cell lies at the same
                                                // coordinates in g_Bitmap and on the board.
                                                for (const wxRect& band : bands)
                                                    DrawPart(dc, *g_Bitmap, band,
                                                             band.GetTopLeft());
                                            });
                                    }}),
      m_viewButtons(this, ViewButtonLink{
                              [this] { return m_nViewState; },
                              [this] { return m_ptLast; },
                              [] { return IsPicture(g_Bitmap) ? g_Bitmap->GetSize() : wxSize(); },
                              [] { return OnScrMenuBtn->GetSize(); },
                              [this] { return m_rectPiece.GetSize(); },
                              [this](const std::function<void(wxDC&)>& draw) { DrawNow(draw); },
                              [this](wxTimer& timer, int ms) { StartDwell(timer, ms); },
                              [this](wxTimer& timer, DwellTarget& target, DwellChange change,
                                     bool& bPending)
                              { PointerHold::FollowDwell(timer, target, change, bPending); },
                              [this] { m_hold.m_wander.Finish(); },
                              [this] { return m_nPressTime; },
                              [this](int under, const DwellRule& rule)
                              {
                                  // View state, pointer, piece size and press time are read at the
                                  // moment of the call, so the answer follows the current picture
                                  // and pace without the parts keeping copies.
                                  return m_hold.ArrivedFromEye(under, rule, m_nViewState,
                                                               m_ptLast, m_rectPiece.GetSize(),
                                                               m_nPressTime);
                              },
                              [] { frame->LoadNextPicture(); },
                              [this]
                              {
                                  // The status text is made from this board's copies of the two
                                  // times, while the press has rewritten only those in MyOptions,
                                  // so UpdateConfig has to run before it.
                                  frame->UpdateConfig();
                                  frame->SetStatusText(PaceText(m_nSelectTime, m_nPressTime), 0);
                              },
                              [this] { UndoSwap(); }}),
      m_eyeDwell(this, EyeDwellLink{[this](wxTimer& timer, int ms) { StartDwell(timer, ms); },
                                    [this] { m_hold.m_wander.Finish(); },
                                    [this] { GiveUpSelect(); },
                                    [this](const wxRect& eye) { EraseEyeProgress(eye); },
                                    [this] { SwitchView(); }}),
      m_hold(this, HoldLink{[this] { LoseSlippedTarget(); }})
{
    // The callbacks given to the parts above capture only this and read the members when called,
    // which is why the times can be set after the parts are built.
    m_nSelectTime = MyOptions::GetSelectTime();
    m_nPressTime = MyOptions::GetButtonTime();
    // Owned by the canvas and deleted in its destructor.
    m_pBarBitmap = new wxBitmap(ResourceBitmap("OSTbar"));
    // Indexed by strip column: columns 0 and 2 swap, 1 and 3 clip.
    m_nButtonAction[0] = ACTION_SWAP;
    m_nButtonAction[1] = ACTION_CLIP;
    m_nButtonAction[2] = ACTION_SWAP;
    m_nButtonAction[3] = ACTION_CLIP;
    // The parts' timers have handlers of their own: the dwell handler never
    // sees their ticks.
    m_hold.Watch(m_viewButtons.m_dwellViewButton, m_viewButtons.m_timerViewButton,
                 [this]
                 {
                     // State 2, a button already pressed, does not count as a running dwell even
                     // while the pointer still rests there.
                     return m_viewButtons.m_nViewButtonState == 1 &&
                            m_viewButtons.m_dwellViewButton.IsRunning();
                 });
    m_hold.Watch(m_eyeDwell.m_eye, m_eyeDwell.m_timerEye,
                 [this] { return m_eyeDwell.m_eye.IsRunning(); });
}

MyCanvas::~MyCanvas()
{
    if (m_pBarBitmap)
    {
        delete m_pBarBitmap;
        m_pBarBitmap = nullptr;
    }
}

// The order matters: the geometry comes first because the layout and the cell tests work from it,
// then everything timed is stopped, and only then are the pieces arranged. g_Bitmap must hold the
// unshuffled picture on entry.
void MyCanvas::StartGame(const wxSize& piece, int nCols, int nRows, const KeptGame* kept)
{
    // Set until the last line: meanwhile KeepGame writes nothing, and ResumeGame refuses to run
    // without it.
    m_bNewPicture = true;
    m_rectPiece = wxRect(wxPoint(0, 0), piece);
    m_nCols = nCols;
    m_nRows = nRows;
    m_nBoardWidth = piece.x * nCols;
    m_nBoardHeight = piece.y * nRows;

    // A dwell or a bar of the last picture would act on cells of this one,
    // and its clock would count into this game's time.
    m_bSelectPending = false;
    m_timerSelect.Stop();
    m_bPressPending = false;
    m_timerPress.Stop();
    m_timerClock.Stop();
    m_bClockRunning = false;
    m_bBarShown = false;
    m_rectBar = wxRect(0, 0, 0, 0);
    m_rectBarSrc = wxRect(0, 0, 0, 0);
    m_nBarSide = BAR_NONE;
    m_nBarFirst = -1;
    m_nHotButton = -1;
    m_nDrawnButton = -1;
    m_viewButtons.NewGame();
    m_hold.NewGame();
    m_eyeDwell.NewGame();
    m_keep.NewGame();
    // A face drawn larger takes some 30 ms: here, not when the first bar
    // springs up or the original view is shown.
    DrawFacesAhead();

    // Every game opens on the original picture; a new one at no time, a
    // kept one at its own.
    if (!kept || !ResumeGame(*kept))
    {
        // Also reached when a kept game was given but refused. ResumeGame makes its checks before
        // changing anything, so the shuffle still starts from the ordered picture.
        CreatePuzzleMap();
        m_nSeconds = 0;
    }
    m_nViewState = VIEW_ORIGINAL;
    m_bNewPicture = false;
}

void MyCanvas::KeepGame()
{
    // A game half laid out is no game to keep.
    if (!m_bNewPicture)
        m_keep.Keep();
}

// A clip is stored as a cell index, not as pixels, so that it can be placed again from the column
// count and piece size. With no clip, or one that is not a play cell, the index is -1.
KeptGame MyCanvas::GameNow() const
{
    KeptGame game;
    game.map = m_Map;
    game.nClip = m_bClipped && IsPlayCell(m_rectClip) ? CellIndex(m_rectClip, m_nCols) : -1;
    game.nSeconds = m_nSeconds;
    return game;
}

wxRect MyCanvas::GetSquareFromPoint(wxPoint pt)
{
    return CellFromPoint(pt, m_rectPiece.width, m_rectPiece.height);
}

// The size test turns away a rectangle left from a picture with other pieces: with pieces of 100 x
// 100, one of 90 x 100 fails even if it lies within the board.
bool MyCanvas::IsBoardCell(const wxRect& cell) const
{
    return cell.width == m_rectPiece.width && cell.height == m_rectPiece.height &&
           CellOnBoard(cell, m_nCols, m_nRows);
}

bool MyCanvas::IsPlayCell(const wxRect& cell) const
{
    // Both coordinates must be 0 to exclude a cell, so the rest of the top row and of the left
    // column stays playable.
    return IsBoardCell(cell) && (cell.x != 0 || cell.y != 0);
}
bool MyCanvas::ResumeGame(const KeptGame& game)
{
    const int nCells = GetCellCount();
    // Every refusal happens here, before the first change. The new-picture flag is required
    // because the copying below takes piece p from cell p, which holds only while the picture is
    // unshuffled.
    if (!m_bNewPicture || !m_keep.Fits(game) || !IsPicture(g_Bitmap))
        return false;
    // The new picture is still in order: piece p lies in cell p. The map and
    // the pixels take the kept arrangement together.
    const int w = m_rectPiece.width, h = m_rectPiece.height;
    {
        // Pieces are read from a separate copy, as copying within g_Bitmap would overwrite some
        // before their turn. With the map 0, 2, 1, cell 1 receives piece 2 first, and piece 1,
        // needed next for cell 2, would already be gone.
        wxBitmap solved = g_Bitmap->GetSubBitmap(wxRect(g_Bitmap->GetSize()));
        wxMemoryDC from(solved);
        wxMemoryDC to(*g_Bitmap);
        for (int k = 0; k < nCells; ++k)
        {
            const wxRect cell = CellRect(k, m_nCols, w, h);
            // The map is read from cell to piece: with game.map[1] == 2, cell 1 receives the
            // pixels at the solved place of piece 2.
            const wxRect piece = CellRect(game.map[k], m_nCols, w, h);
            to.Blit(cell.x, cell.y, w, h, &from, piece.x, piece.y, wxCOPY, false);
        }
        // A bitmap should not be used elsewhere while selected into a memory context, so g_Bitmap
        // is released before anything draws from it.
        to.SelectObject(wxNullBitmap);
        from.SelectObject(wxNullBitmap);
    }
    m_Map = game.map;
    // Index 0 is the eye cell, which is never clipped, so 0 means no clip just as -1 does.
    m_bClipped = game.nClip > 0;
    m_rectClip = m_bClipped ? CellRect(game.nClip, m_nCols, w, h) : wxRect(0, 0, 0, 0);
    m_nSeconds = game.nSeconds;
    // Counted afresh from the map just laid out, so the number cannot disagree with the
    // arrangement.
    m_nWrong = CountWrong(m_Map, nCells);
    // As after a shuffle: no current cell but the one under the pointer.
    m_rectCurrent = wxRect(0, 0, w, h);
    // Uses the last known pointer position; if that is off the board, the current cell stays the
    // top-left one set above.
    FollowPointer();
    // Reached only once map, pixels, clip and time are in place, so a refused game is never
    // adopted.
    m_keep.Adopt(game);
    return true;
}
