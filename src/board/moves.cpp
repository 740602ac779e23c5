// moves.cpp: the exchange of two cells, clip, swap and the win check. The map
// and g_Bitmap always move together: the pixels in cell k are those of piece m_Map[k].
#include "board/canvas.h"

#include <utility>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "app/frame.h"
#include "app/globals.h"
#include "core/eye.h"
#include "core/game.h"
#include "core/geometry.h"

void MyCanvas::ExchangeCells(const wxRect& a, const wxRect& b, bool bDraw)
{
    {
        // Both cells are copied out before either is overwritten.
        wxBitmap aCopy = g_Bitmap->GetSubBitmap(a);
        wxBitmap bCopy = g_Bitmap->GetSubBitmap(b);
        // The board has no alpha (flattened when fitted): drawn, a copy replaces the cell.
        wxMemoryDC pictureDC(*g_Bitmap);
        pictureDC.DrawBitmap(aCopy, b.x, b.y, false);
        pictureDC.DrawBitmap(bCopy, a.x, a.y, false);
        pictureDC.SelectObject(wxNullBitmap);
    }
    std::swap(m_Map[CellIndex(a, m_nCols)], m_Map[CellIndex(b, m_nCols)]);
    if (!bDraw)
        return;
    DrawNow(
        [&](wxDC& dc)
        {
            RestoreOn(dc, a, false);
            RestoreOn(dc, b, false);
        });
}

void MyCanvas::FollowPointer()
{
    const wxRect cell = GetSquareFromPoint(m_ptLast);
    if (IsBoardCell(cell))
        m_rectCurrent = cell;
}

void MyCanvas::MarkSet(wxPoint pt)
{
    // A cell past the picture has no piece to clip; the eye's is never played.
    if (!IsPlayCell(m_rectCurrent))
        return;
    if (m_bClipped)
    {
        m_bClipped = false;
        RectRestore(m_rectClip, true);
        m_rectClip = wxRect(0, 0, 0, 0);
    }
    RectMark(*wxBLACK_DASHED_PEN, m_rectCurrent);
    m_bClipped = true;
    m_rectClip = m_rectCurrent;
    const wxRect cell = GetSquareFromPoint(pt);
    if (IsBoardCell(cell))
        m_rectCurrent = cell;
    RectMark(*wxRED_PEN, m_rectCurrent);
}

void MyCanvas::RectSwap(bool mark)
{
    if (!IsPicture(g_Bitmap) || !m_bClipped)
        return;
    if (!IsPlayCell(m_rectClip) || !IsPlayCell(m_rectCurrent))
        return;
    ExchangeCells(m_rectClip, m_rectCurrent);
    m_bClipped = false;
    m_rectClip = wxRect(0, 0, 0, 0);
    FollowPointer();
    if (mark)
        RectMark(*wxRED_PEN, m_rectCurrent);
}

int MyCanvas::CheckForWin()
{
    m_nWrong = CountWrong(m_Map, GetCellCount());
    if (m_nWrong != 0)
        return m_nWrong;
    m_bSelectPending = false;
    if (m_timerClock.IsRunning())
        m_timerClock.Stop();
    frame->SetStatusText(WinText(m_nSeconds), 1);
    return 0;
}

void MyCanvas::PlayerSwap()
{
    const CellSwap swap{CellIndex(m_rectClip, m_nCols), CellIndex(m_rectCurrent, m_nCols)};
    const bool bClipped = m_bClipped;
    RectSwap(false);
    // A swap has moved two pieces when it has used up the clip.
    if (bClipped && !m_bClipped && swap.a != swap.b)
        m_keep.RecordSwap(swap);
    if (CheckForWin() == 0)
        m_keep.Won();
}

void MyCanvas::UndoSwap()
{
    CellSwap swap;
    if (!IsPicture(g_Bitmap) || !m_keep.TakeLastSwap(swap))
        return;
    const int w = m_rectPiece.width, h = m_rectPiece.height;
    // Undone from the original view, the game view shows it when it comes back.
    ExchangeCells(CellRect(swap.a, m_nCols, w, h), CellRect(swap.b, m_nCols, w, h),
                  m_nViewState != VIEW_ORIGINAL);
    if (CheckForWin() == 0)
        m_keep.Won();
    KeepGame();
}
