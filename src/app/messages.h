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

// The toolkit's log messages to standard error, the program's own to the log
// the player sees (pPlayers, deleted with this one when bOwns).
class ToolkitLogToStderr : public wxLog
{
public:
    ToolkitLogToStderr(wxLog* pPlayers, bool bOwns);
    ~ToolkitLogToStderr() override;
    void Flush() override;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* m_pPlayers;
    bool m_bOwns;
    wxLogStderr m_stderr;
};

// For the whole run: the toolkit's failed checks and its own log messages go
// to standard error, never to a box that waits for a click a player may not
// be able to give. The program's own messages still reach the player.
void SendToolkitMessagesToStderr();
