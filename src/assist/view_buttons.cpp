// view_buttons.cpp: the original view's buttons, placed, drawn and pressed by a rest.
#include "assist/view_buttons.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "app/resources.h"
#include "assist/pointer_hold.h"
#include "core/bar.h"
#include "core/eye.h"
#include "core/pace.h"
#include "settings/assistance.h"
#include "settings/options.h"

namespace
{
// The buttons are the eye's size, or larger.
const int VIEW_BUTTON = VIEW_BUTTON_PX;
const char* const VIEW_ARTWORK[VIEW_BUTTONS] = {"NextBtn", "SlowerBtn", "FasterBtn", "UndoBtn"};

// Which buttons the settings switch on, by index.
std::array<bool, VIEW_BUTTONS> ButtonsOn()
{
    const bool bPace = MyAssistance::ShowsPaceButtons();
    return {MyAssistance::ShowsNextPicture(), bPace, bPace, MyAssistance::OffersUndo()};
}
}

ViewButtons::ViewButtons(wxEvtHandler* owner, ViewButtonLink link) : m_link(std::move(link))
{
    m_timerViewButton.SetOwner(owner, wxNewId());
    owner->Bind(wxEVT_TIMER, &ViewButtons::OnTimer, this, m_timerViewButton.GetId());
}

const wxBitmap& ViewButtons::Face(int k, int percent)
{
    if (m_nViewBitmapPercent[k] != percent)
    {
        // Drawn from the vectors at the size shown, never scaled from pixels.
        m_viewBitmaps[k] = ResourceBitmap(VIEW_ARTWORK[k], percent);
        m_nViewBitmapPercent[k] = percent;
    }
    return m_viewBitmaps[k];
}

void ViewButtons::DrawFacesAhead(int percent)
{
    const std::array<bool, VIEW_BUTTONS> bOn = ButtonsOn();
    for (int k = 0; k < VIEW_BUTTONS; ++k)
        if (bOn[k])
            Face(k, percent);
}

void ViewButtons::Draw(wxDC& dc)
{
    m_rectsViewButton = ViewButtonRects();
    const wxSize board = m_link.boardSize();
    if (board.x <= 0 || board.y <= 0)
        return;
    const int percent = MyAssistance::ButtonSize();
    const int n = ScaledButton(VIEW_BUTTON, percent);
    m_rectsViewButton =
        PlaceViewButtons(board, m_link.pieceSize(), m_link.eyeSize(), n, ButtonsOn());
    for (int k = 0; k < VIEW_BUTTONS; ++k)
    {
        const wxRect& rect = m_rectsViewButton[k];
        if (rect.IsEmpty())
            continue;
        dc.DrawBitmap(Face(k, percent), rect.GetTopLeft(), false);
        if (k == m_nViewButton && m_nViewButtonState == 1)
        {
            // The bar's buttons show the pointer by a dark, heavier border.
            const int scale = rect.width;
            dc.SetPen(wxPen(wxColour(20, 20, 20), 4 * scale / VIEW_BUTTON));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRoundedRectangle(wxRect(rect).Deflate(2 * scale / VIEW_BUTTON),
                                    8.0 * scale / VIEW_BUTTON);
        }
    }
}

void ViewButtons::Track(const wxPoint& ptBefore)
{
    const int nViewState = m_link.viewState();
    const wxPoint ptLast = m_link.pointer();
    // Only the original view off the eye cell shows the buttons to rest on;
    // a visit begun in that view still shows them, un-highlighted.
    const bool bShown = nViewState == VIEW_ORIGINAL ||
                        nViewState == (VIEW_VISIT | VIEW_SWITCHED);
    const bool bInView = nViewState == VIEW_ORIGINAL;
    const DwellRule rule = MyAssistance::GetDwellRule();
    // One press per rest: a rest that began anywhere but on the pressed
    // button (it may have moved with a picture of another width) is a new one.
    if (m_nViewButtonState == 2)
    {
        const wxRect& pressed = m_rectsViewButton[m_nViewButton];
        if (!HoldsArea(pressed.Contains(ptBefore), ptBefore, pressed, rule.nTolerancePx))
            m_nViewButtonState = 0;
    }
    int under = -1;
    if (bInView)
        for (int k = 0; k < VIEW_BUTTONS; ++k)
            if (m_rectsViewButton[k].Contains(ptLast))
                under = k;
    const bool bDeliberate = m_link.arrivedFromEye(under, rule);
    if (m_nViewButtonState != 0 && bInView)
    {
        const DwellChange change = m_dwellViewButton.Follow(
            under == m_nViewButton, ptLast, PointerHold::NowMs(), rule, under >= 0 && under != m_nViewButton);
        bool bPending = m_nViewButtonState == 1;
        m_link.followDwell(m_timerViewButton, m_dwellViewButton, change, bPending);
        // Held, or away no longer than the memory: the button keeps its rest.
        if (!IsLost(change))
            return;
    }
    if (m_nViewButtonState == 0 && under < 0)
        return;
    // Off the button, or onto another: the old one's dwell ends unpressed.
    const bool bWasHighlighted = m_nViewButtonState == 1;
    if (m_timerViewButton.IsRunning())
        m_timerViewButton.Stop();
    m_dwellViewButton.Forget();
    m_nViewButton = under;
    m_nViewButtonState = under < 0 ? 0 : 1;
    if (bShown && (bWasHighlighted || m_nViewButtonState == 1))
        m_link.drawNow([this](wxDC& dc) { Draw(dc); });
    if (m_nViewButtonState == 1)
    {
        m_dwellViewButton.Aim(m_rectsViewButton[under]);
        // A shaky pointer's gaze that wanders onto a button is highlighted
        // on it, but presses only when it came straight from the eye.
        if (bDeliberate)
            m_link.startDwell(m_timerViewButton, m_link.pressTime());
    }
}

void ViewButtons::NewGame()
{
    if (m_nViewButtonState == 1)
        m_nViewButtonState = 2;
    if (m_timerViewButton.IsRunning())
        m_timerViewButton.Stop();
    m_dwellViewButton.Finish();
}

void ViewButtons::PointerLeft()
{
    // Its next rest on a button, wherever that then stands, is a new one.
    if (m_nViewButtonState == 2)
        m_nViewButtonState = 0;
}

bool ViewButtons::Resting(wxRect& rect) const
{
    if (m_nViewButtonState != 1 || m_nViewButton < 0 ||
        m_rectsViewButton[m_nViewButton].IsEmpty() || !m_dwellViewButton.IsRunning())
        return false;
    rect = m_rectsViewButton[m_nViewButton];
    return true;
}

void ViewButtons::OnTimer(wxTimerEvent&)
{
    if (m_nViewButtonState != 1 || m_link.viewState() != VIEW_ORIGINAL ||
        m_dwellViewButton.IsAway() || !m_dwellViewButton.IsRunning())
        return;
    m_dwellViewButton.Finish();
    m_link.dwellDone();
    m_nViewButtonState = 2;
    m_link.drawNow([this](wxDC& dc) { Draw(dc); });
    switch (m_nViewButton)
    {
    case VIEW_NEXT:
        m_link.nextPicture();
        break;
    case VIEW_SLOWER:
    case VIEW_FASTER:
        Pace(m_nViewButton == VIEW_SLOWER);
        break;
    case VIEW_UNDO:
        m_link.undo();
        break;
    }
}

void ViewButtons::Pace(bool bSlower)
{
    const int nSelect = PacedTime(MyOptions::GetSelectTime(), bSlower);
    const int nPress = PacedTime(MyOptions::GetButtonTime(), bSlower);
    MyOptions::m_strSelect = wxString::Format("%d", nSelect);
    MyOptions::m_strButton = wxString::Format("%d", nPress);
    MyOptions::WriteConfig();
    // Running dwells keep their time; the next ones take the new one.
    m_link.paced();
}
