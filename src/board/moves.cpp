// moves.cpp: clip, swap and the win check. The map and g_Bitmap always move
// together: the pixels in cell k are those of piece m_Map[k].
#include "board/canvas.h"

#include <utility>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "app/frame.h"
#include "app/globals.h"
#include "core/game.h"
#include "core/geometry.h"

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
    {
        // Both cells are copied out before either is overwritten.
        wxBitmap clipCopy = g_Bitmap->GetSubBitmap(m_rectClip);
        wxBitmap currentCopy = g_Bitmap->GetSubBitmap(m_rectCurrent);
        wxMemoryDC pictureDC(*g_Bitmap);
        wxMemoryDC clipDC(clipCopy);
        wxMemoryDC currentDC(currentCopy);
        pictureDC.Blit(m_rectCurrent.x, m_rectCurrent.y, m_rectCurrent.width,
                       m_rectCurrent.height, &clipDC, 0, 0, wxCOPY, false);
        pictureDC.Blit(m_rectClip.x, m_rectClip.y, m_rectClip.width, m_rectClip.height,
                       &currentDC, 0, 0, wxCOPY, false);
        pictureDC.SelectObject(wxNullBitmap);
        clipDC.SelectObject(wxNullBitmap);
        currentDC.SelectObject(wxNullBitmap);
    }
    RectRestore(m_rectClip, mark);
    RectRestore(m_rectCurrent, mark);
    m_bClipped = false;
    std::swap(m_Map[CellIndex(m_rectClip, m_nCols)], m_Map[CellIndex(m_rectCurrent, m_nCols)]);
    m_rectClip = wxRect(0, 0, 0, 0);
    const wxRect cell = GetSquareFromPoint(m_ptLast);
    if (IsBoardCell(cell))
        m_rectCurrent = cell;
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
