// messages.cpp: messages to standard error for a while.
#include "app/messages.h"

#include "decoder/handlers.h"

MessagesToStderr::MessagesToStderr()
    : m_log(stderr),
      m_pOldLog(wxLog::SetActiveTarget(&m_log)),
      m_oldAssert(wxSetAssertHandler(AssertToStderr))
{
}

MessagesToStderr::~MessagesToStderr()
{
    wxSetAssertHandler(m_oldAssert);
    wxLog::SetActiveTarget(m_pOldLog);
}
