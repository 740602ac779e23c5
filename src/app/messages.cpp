// messages.cpp: messages to standard error for a while.
#include "app/messages.h"

#include <cstdio>

namespace
{
void AssertToStderr(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg)
{
    std::fprintf(stderr, "%s:%d: %s: check failed: %s %s\n",
                 static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()),
                 static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
}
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
