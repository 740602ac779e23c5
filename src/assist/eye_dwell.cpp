// eye_dwell.cpp: the rest on the eye cell that switches the view.
#include "assist/eye_dwell.h"

#include "assist/pointer_hold.h"
#include "settings/assistance.h"

EyeDwell::EyeDwell(wxEvtHandler* owner, EyeDwellLink link) : m_link(std::move(link))
{
    m_timerEye.SetOwner(owner, wxNewId());
    owner->Bind(wxEVT_TIMER, &EyeDwell::OnTimer, this, m_timerEye.GetId());
}

void EyeDwell::Track(bool bOnEye, bool bOnOtherCell, const wxRect& eye, bool bPicture,
                     int nPressMs)
{
    if (!MyAssistance::EyeDwells())
        return;
    const DwellRule rule = MyAssistance::GetDwellRule();
    if (m_eye.IsAimed())
    {
        const DwellChange change =
            m_eye.Follow(bOnEye, PointerHold::NowMs(), rule, !bOnEye && bOnOtherCell);
        bool bPending = m_eye.IsRunning();
        PointerHold::FollowDwell(m_timerEye, m_eye, change, bPending);
        if (!IsLost(change))
            return;
        // Off the eye before its rest was done: nothing switches.
        if (m_timerEye.IsRunning())
            m_timerEye.Stop();
        m_link.eraseProgress(m_eye.GetRect());
        m_eye.Forget();
        m_bEyeSpent = false;
    }
    if (!bOnEye || m_bEyeSpent || !bPicture)
        return;
    // The eye is a target like a piece: a select running elsewhere stops here.
    m_link.dropSelect();
    m_eye.Aim(eye);
    m_link.startDwell(m_timerEye, nPressMs);
}

void EyeDwell::NewGame()
{
    m_timerEye.Stop();
    m_eye.Forget();
    m_bEyeSpent = false;
}

void EyeDwell::OnTimer(wxTimerEvent&)
{
    if (!m_eye.IsRunning() || m_eye.IsAway() || !MyAssistance::EyeDwells())
        return;
    m_eye.Finish();
    m_link.dwellDone();
    m_bEyeSpent = true;
    m_link.switchView();
}
