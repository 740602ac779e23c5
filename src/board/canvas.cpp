// canvas.cpp: the board window's construction, the start of a game, and the cell lookup.
#include "board/canvas.h"

#include <wx/bitmap.h>

#include "app/resources.h"
#include "core/bar.h"
#include "core/eye.h"
#include "core/geometry.h"
#include "settings/options.h"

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
      m_timerClock(this, wxNewId())
{
    m_nSelectTime = MyOptions::GetSelectTime();
    m_nPressTime = MyOptions::GetButtonTime();
    m_pBarBitmap = new wxBitmap(ResourceBitmap("OSTbar"));
    m_nButtonAction[0] = ACTION_SWAP;
    m_nButtonAction[1] = ACTION_CLIP;
    m_nButtonAction[2] = ACTION_SWAP;
    m_nButtonAction[3] = ACTION_CLIP;
    // The play-alone timers have handlers of their own: the dwell handler
    // never sees their ticks.
    m_timerProgress.SetOwner(this, wxNewId());
    m_timerViewButton.SetOwner(this, wxNewId());
    Bind(wxEVT_TIMER, &MyCanvas::OnProgressTimer, this, m_timerProgress.GetId());
    Bind(wxEVT_TIMER, &MyCanvas::OnViewButtonTimer, this, m_timerViewButton.GetId());
    m_timerMemory.SetOwner(this, wxNewId());
    Bind(wxEVT_TIMER, &MyCanvas::OnMemoryTimer, this, m_timerMemory.GetId());
    m_timerEye.SetOwner(this, wxNewId());
    Bind(wxEVT_TIMER, &MyCanvas::OnEyeTimer, this, m_timerEye.GetId());
}

MyCanvas::~MyCanvas()
{
    if (m_pBarBitmap)
    {
        delete m_pBarBitmap;
        m_pBarBitmap = nullptr;
    }
}

void MyCanvas::StartGame(const wxSize& piece, int nCols, int nRows, const KeptGame* kept)
{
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
    // A pointer resting on the next-picture button presses it again only
    // after leaving it.
    if (m_nViewButtonState == 1)
        m_nViewButtonState = 2;
    if (m_timerViewButton.IsRunning())
        m_timerViewButton.Stop();
    m_dwellViewButton.Finish();
    m_dwellCell.Forget();
    m_dwellButton.Forget();
    m_timerMemory.Stop();
    m_timerEye.Stop();
    const bool bOutside = m_steady.bOutside;
    m_steady = SteadyPlay();
    m_steady.bOutside = bOutside;
    // Swaps of the last picture are not this one's to undo.
    m_undo.clear();
    // A face drawn larger takes some 30 ms: here, not when the first bar
    // springs up or the original view is shown.
    DrawFacesAhead();

    // Every game opens on the original picture; a new one at no time, a
    // kept one at its own.
    if (!kept || !ResumeGame(*kept))
    {
        CreatePuzzleMap();
        m_nSeconds = 0;
    }
    m_nViewState = VIEW_ORIGINAL;
    m_bNewPicture = false;
}

wxRect MyCanvas::GetSquareFromPoint(wxPoint pt)
{
    return CellFromPoint(pt, m_rectPiece.width, m_rectPiece.height);
}

bool MyCanvas::IsBoardCell(const wxRect& cell) const
{
    return cell.width == m_rectPiece.width && cell.height == m_rectPiece.height &&
           CellOnBoard(cell, m_nCols, m_nRows);
}

bool MyCanvas::IsPlayCell(const wxRect& cell) const
{
    return IsBoardCell(cell) && (cell.x != 0 || cell.y != 0);
}
