// drawing.cpp: the board's repaint and the one-cell redraws and frames.
#include "board/canvas.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "app/frame.h"
#include "app/globals.h"
#include "core/eye.h"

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
    // Only with the pointer off the eye cell: a visit shows the game picture.
    if (m_nViewState == VIEW_ORIGINAL)
        frame->MenuBitmap(dc);
}

void MyCanvas::DrawNow(const std::function<void(wxDC&)>& draw)
{
    wxClientDC dc(this);
    PrepareDC(dc);
    draw(dc);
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
    DrawNow([&](wxDC& dc) { MarkOn(dc, pen, cell); });
}

void MyCanvas::MarkOn(wxDC& dc, const wxPen& pen, const wxRect& cell)
{
    if (pen.GetStyle() == wxPENSTYLE_SOLID && pen.GetWidth() == 1 && cell.width > 2 &&
        cell.height > 2)
    {
        // The same one-pixel frame as four filled strips: a stroked outline
        // costs the window system more than the whole cell's copy.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(pen.GetColour()));
        dc.DrawRectangle(cell.x, cell.y, cell.width, 1);
        dc.DrawRectangle(cell.x, cell.GetBottom(), cell.width, 1);
        dc.DrawRectangle(cell.x, cell.y + 1, 1, cell.height - 2);
        dc.DrawRectangle(cell.GetRight(), cell.y + 1, 1, cell.height - 2);
        return;
    }
    dc.SetPen(pen);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(cell);
}

void MyCanvas::RectRestore(wxRect cell, bool mark)
{
    DrawNow([&](wxDC& dc) { RestoreOn(dc, cell, mark); });
}

void MyCanvas::RestoreOn(wxDC& dc, const wxRect& cell, bool mark)
{
    if (!IsPicture(g_Bitmap))
        return;
    DrawPart(dc, *g_Bitmap, cell, cell.GetTopLeft());
    if (cell == m_rectClip && m_bClipped && mark)
        MarkOn(dc, *wxBLACK_DASHED_PEN, cell);
}

void MyCanvas::RectShow(wxRect from, wxRect to)
{
    // One drawing context for both: each costs about as much as the cell copy.
    DrawNow(
        [&](wxDC& dc)
        {
            RestoreOn(dc, from, true);
            MarkOn(dc, *wxRED_PEN, to);
        });
}
