// drawing.cpp: the board's repaint and the one-cell redraws and frames.
#include "board/canvas.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "app/frame.h"
#include "app/globals.h"

void MyCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    wxMemoryDC memDC;
    if (!IsPicture(g_Bitmap))
        return;
    if (g_Bitmap->GetPalette())
    {
        memDC.SetPalette(*g_Bitmap->GetPalette());
        dc.SetPalette(*g_Bitmap->GetPalette());
    }
    memDC.SelectObjectAsSource(*g_Bitmap);
    dc.Blit(0, 0, g_Bitmap->GetWidth(), g_Bitmap->GetHeight(), &memDC, 0, 0, wxCOPY, false);
    memDC.SelectObject(wxNullBitmap);
    if (m_nViewState == 1)
        frame->MenuBitmap();
}

void MyCanvas::DrawPart(wxDC& dc, const wxBitmap& bitmap, const wxRect& src, const wxPoint& dest)
{
    // Only what lies inside the bitmap exists to be drawn.
    const wxRect part = src.Intersect(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
    if (part.IsEmpty())
        return;
    dc.DrawBitmap(bitmap.GetSubBitmap(part), dest.x + part.x - src.x, dest.y + part.y - src.y,
                  false);
}

void MyCanvas::RectMark(const wxPen& pen, wxRect cell)
{
    wxClientDC dc(this);
    PrepareDC(dc);
    dc.SetPen(pen);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(cell);
}

void MyCanvas::RectRestore(wxRect cell, bool mark)
{
    wxClientDC dc(this);
    PrepareDC(dc);
    if (!IsPicture(g_Bitmap))
        return;
    DrawPart(dc, *g_Bitmap, cell, cell.GetTopLeft());
    if (cell == m_rectClip && m_bClipped && mark)
    {
        dc.SetPen(*wxBLACK_DASHED_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(cell);
    }
}

void MyCanvas::RectShow(wxRect from, wxRect to)
{
    RectRestore(from, true);
    RectMark(*wxRED_PEN, to);
}
