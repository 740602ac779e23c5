// harness.h: the real main window under a virtual X server, event pumping and pixel read-back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/string.h>
#include <utility>
#include <vector>

class MyCanvas;
class wxWindow;

// Handles events for about ms milliseconds (timers included).
void Pump(int ms);

// Handles events until pred holds or timeoutMs passes; returns pred().
bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 5000);

// Handles events only until the picture on its way has been taken or refused.
void AwaitPicture();

// What the window shows now, read back from the X server (client area).
wxImage GrabWindow(wxWindow* window);

// A picture whose every pixel differs from its neighbours' in a known way,
// so that each piece of a fitted board is told apart by its pixels.
wxImage PatternImage(int w, int h);

// A black PNG of one grey byte a pixel, made without a picture of that size
// in memory.
std::string BlackPng(uint32_t width, uint32_t height);

// The real pointer of the X server rests at the screen's centre, over the
// board; parks it far away so that only the test's own events move anything.
void ParkRealPointer();
// Moves the X server's real pointer to a point of the screen, as a player would.
void WarpRealPointer(const wxPoint& screen);

// The whole text of a file, or an empty text when it cannot be read.
wxString ReadText(const wxString& name);

// Two parts of two images hold the same pixels.
bool SamePixels(const wxImage& a, const wxRect& ra, const wxImage& b, const wxRect& rb);

// Collects the program's log messages while it lives.
class LogCapture : public wxLog
{
public:
    LogCapture();
    ~LogCapture() override;

    bool Has(wxLogLevel level, const wxString& text) const;
    bool HasPrefix(const wxString& prefix) const;
    // Every message, one a line, to tell what came when none should have.
    wxString All() const;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override;

private:
    wxLog* m_pOld;
    std::vector<std::pair<wxLogLevel, wxString>> m_entries;
};

// Pixels of the screen, RGB.
struct ScreenPixels
{
    wxRect rect;
    std::vector<unsigned char> rgb;
    wxImage ToImage() const;
};

// Reads the screen over an X connection of its own, so that another thread
// can watch it while the program's thread is busy.
class ScreenReader
{
public:
    ScreenReader();
    ~ScreenReader();
    ScreenPixels Grab(const wxRect& rect);

private:
    void* m_pDisplay;
};

// Where window's drawing area lies on the screen, asked of the X server
// without handling any event.
wxPoint ScreenOrigin(wxWindow* window);

// What the program writes to standard error while one lives.
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();
    std::string Text() const;

private:
    int m_nOld;
    FILE* m_pFile;
};

// A fresh working folder with the program's settings reset, and the main
// window built as at start-up; everything is torn down after the test.
class GuiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes Puzzle.ini in the working folder (before the window is built
    // when called from a fixture's constructor-time hook).
    static void WriteSettings(const wxString& text);
    // Builds the main window; SetUp calls it unless buildWindow is false.
    void Build();
    // Closes the main window, if any, and what it made, as the program's end does.
    void CloseWindow();
    // Fits image as a new picture, as loading a file does.
    void FitPicture(const wxImage& image);

    MyCanvas* Canvas();

    bool buildWindow = true;
    wxString dir;
    wxString oldDir;
};

// The main window built on the settings text each case gives (its member settings).
template <class Case>
class SettingsCaseTest : public GuiTest, public ::testing::WithParamInterface<Case>
{
protected:
    SettingsCaseTest() { buildWindow = false; }

    void SetUp() override
    {
        GuiTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteSettings(this->GetParam().settings);
        Build();
    }
};
