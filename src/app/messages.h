// messages.h: the toolkit's and the program's messages sent to standard error while a scope lasts.
#pragma once

#include <wx/debug.h>
#include <wx/log.h>

// While one lives, log messages and the toolkit's failed checks go to
// standard error instead of boxes that wait for a click. Scopes nest.
class MessagesToStderr
{
public:
    MessagesToStderr();
    ~MessagesToStderr();
    MessagesToStderr(const MessagesToStderr&) = delete;
    MessagesToStderr& operator=(const MessagesToStderr&) = delete;

private:
    wxLogStderr m_log;
    wxLog* m_pOldLog;
    wxAssertHandler_t m_oldAssert;
};
