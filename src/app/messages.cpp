// messages.cpp: messages to standard error for a while.
#include "app/messages.h"

#include <cstring>

#include "decoder/handlers.h"

ToolkitLogToStderr::ToolkitLogToStderr(wxLog* pPlayers, bool bOwns)
    : m_pPlayers(pPlayers), m_bOwns(bOwns), m_stderr(stderr)
{
}

ToolkitLogToStderr::~ToolkitLogToStderr()
{
    if (m_bOwns)
        delete m_pPlayers;
}

void ToolkitLogToStderr::Flush()
{
    if (m_pPlayers)
        m_pPlayers->Flush();
    wxLog::Flush();
}

void ToolkitLogToStderr::DoLogRecord(wxLogLevel level, const wxString& msg,
                                     const wxLogRecordInfo& info)
{
    // The toolkit logs under components of its own, all named "wx...".
    const bool bToolkits = info.component && std::strncmp(info.component, "wx", 2) == 0;
    if (bToolkits || !m_pPlayers)
        m_stderr.LogRecord(level, msg, info);
    else
        m_pPlayers->LogRecord(level, msg, info);
}

void SendToolkitMessagesToStderr()
{
    // The first look at the active log makes the toolkit's log of boxes.
    wxLog* pPlayers = wxLog::GetActiveTarget();
    wxLog::SetActiveTarget(new ToolkitLogToStderr(pPlayers, true));
    wxSetAssertHandler(AssertToStderr);
}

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
