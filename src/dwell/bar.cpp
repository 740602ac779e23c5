// bar.cpp: the pop-up button bar, drawn straight onto the board beside a cell.
#include "board/canvas.h"

#include <wx/bitmap.h>
#include <wx/region.h>

#include "app/globals.h"
#include "app/resources.h"
#include "core/bar.h"
#include "settings/assistance.h"

const wxBitmap& MyCanvas::BarStrip(int nButton)
{
    if (nButton == BAR_BUTTON)
        return *m_pBarBitmap;
    auto strip = m_barStrips.find(nButton);
    if (strip == m_barStrips.end())
    {
        // Drawn from the vectors at the size shown, never scaled from pixels.
        strip = m_barStrips
                    .emplace(nButton, ResourceBitmap("OSTbar", nButton * 100 / BAR_BUTTON))
                    .first;
    }
    return strip->second;
}

int MyCanvas::ToolbarCreate(wxRect cell, bool)
{
    const wxSize board = IsPicture(g_Bitmap) ? g_Bitmap->GetSize() : wxSize(0, 0);
    const BarLayout bar = PlaceBar(cell, board, m_bClipped,
                                   ScaledButton(BAR_BUTTON, MyAssistance::ButtonSize()), m_ptLast,
                                   MyAssistance::GetDwellRule().IsSteady() ? m_hold.m_nCameFrom : BAR_NONE);
    m_nBarButton = bar.nButton;
    m_nBarSide = bar.nSide;
    m_nBarFirst = bar.nFirst;
    m_rectBarSrc = bar.rectSrc;
    m_rectBar = bar.rectBar;
    if (IsPicture(g_Bitmap))
        ToolbarDrawBar(true);
    return m_nBarSide;
}

void MyCanvas::ToolbarDrawBar(bool show)
{
    if (show)
    {
        DrawNow([this](wxDC& dc)
                { DrawPart(dc, BarStrip(m_nBarButton), m_rectBarSrc, m_rectBar.GetTopLeft()); });
        return;
    }
    // Every move to a new cell takes the bar away, mostly when none is shown:
    // a drawing context for nothing to draw would cost as much as the move's frame.
    const bool bDropClip = !m_rectBar.IsEmpty() && !MyAssistance::AllOff() &&
                           m_hold.BarTakenAway(MyAssistance::GetDwellRule(), PlaceNow());
    if (!m_rectBar.IsEmpty() && IsPicture(g_Bitmap))
    {
        DrawNow([this](wxDC& dc)
                { DrawPart(dc, *g_Bitmap, m_rectBar, m_rectBar.GetTopLeft()); });
        // A bar on a narrow board, or in a window larger than the board, also
        // covers the window beyond the picture: the toolkit paints that part's
        // background back.
        wxRegion beyond(m_rectBar);
        beyond.Subtract(wxRect(g_Bitmap->GetSize()));
        for (wxRegionIterator part(beyond); part; ++part)
            RefreshRect(part.GetRect(), true);
    }
    m_rectBar = wxRect(0, 0, 0, 0);
    m_rectBarSrc = wxRect(0, 0, 0, 0);
    m_nBarSide = BAR_NONE;
    if (bDropClip)
    {
        const wxRect clip = m_rectClip;
        m_bClipped = false;
        m_rectClip = wxRect(0, 0, 0, 0);
        RectRestore(clip, false);
    }
}

void MyCanvas::ToolbarDrawButton(int column, bool highlight)
{
    if (!highlight || column < 0)
        return;
    const int n = m_nBarButton;
    const wxBitmap& strip = BarStrip(n);
    const int nWidth = m_bClipped ? 2 * n : n;
    DrawNow(
        [&](wxDC& dc)
        {
            DrawPart(dc, strip, wxRect(m_nBarFirst * n, 0, nWidth, n), m_rectBar.GetTopLeft());
            DrawPart(dc, strip, wxRect(column * n, m_rectBar.height, n, n),
                     BarButtonRect(m_rectBar, m_nBarFirst, column, n).GetTopLeft());
        });
}

int MyCanvas::ToolbarButton(wxPoint pt, bool highlight)
{
    if (!m_bBarShown)
        return -1;
    int column = BarColumnAt(m_rectBar, m_nBarSide, m_bClipped, pt, m_nBarButton);
    if (!MyAssistance::AllOff())
        column = m_hold.HoldButton(column, pt, MyAssistance::GetDwellRule(), PlaceNow(),
                                   m_timerPress, m_bPressPending);
    if (column >= 0)
    {
        m_nHotButton = column;
        if (column != m_nDrawnButton)
        {
            ToolbarDrawButton(column, highlight);
            m_nDrawnButton = column;
        }
        return column;
    }
    if (m_nDrawnButton != -1)
    {
        // A shaky pointer that touched a button and came back has the bar
        // still: only its highlight goes.
        if (MyAssistance::GetDwellRule().IsSteady() && !m_rectBar.IsEmpty())
            ToolbarDrawBar(true);
        else
            ToolbarDrawBar(false);
        m_nDrawnButton = -1;
    }
    return -1;
}
