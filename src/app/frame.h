// frame.h: MyFrame, the main window with its menus, status bar and the board.
#pragma once

#include <functional>
#include <wx/frame.h>
#include <wx/image.h>

#include "app/clipboard_read.h"
#include "decoder/decode.h"
#include "decoder/handlers.h"
#include "core/resume.h"

class MyCanvas;
class wxDC;
class wxMenuBar;

// Menu command identifiers.
enum
{
    ID_QUIT = 100,
    ID_ABOUT = 101,
    ID_LOAD_FILE = 102,
    ID_PASTE = 103,
    ID_SAVE_FILE = 104,
    ID_OPTIONS = 110,
    ID_ASSISTANCE = 111
};

class MyFrame : public wxFrame
{
public:
    MyFrame(wxFrame* parent, const wxString& title, const wxPoint& pos, const wxSize& size);
    virtual ~MyFrame();

    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnLoadFile(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnSaveFile(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnAssistance(wxCommandEvent& event);

    void LoadDefaultImage();
    // The picture after the present one in the working folder, loaded as at
    // start-up; files that fail are passed over, and when none loads the
    // game stays. The search runs on the event loop for a while at most; the
    // next press goes on from where it stopped.
    void LoadNextPicture();
    void ProperBitmap();
    // Draws the original-picture view onto the board through dc.
    void MenuBitmap(wxDC& dc);
    void UpdateConfig();

    // The steps of the commands after their file selectors, so that a
    // path can be given without one. Loading and pasting return once the
    // picture is on its way (false when it cannot even set out); it replaces
    // the game when it has been decoded.
    bool LoadPictureFile(const wxString& path);
    bool SavePictureFile(const wxString& path);
    // Takes the clipboard's picture, read from the event loop where the window
    // system allows; false when it is plain at once that it holds none.
    bool PastePicture();

    MyCanvas* m_canvas;

private:
    // Decodes the open picture fd, name of the working folder, and once it is
    // taken starts its game as at start-up: resumed from kept when given and it
    // belongs to it. then hears whether it was taken.
    void LoadStartupPicture(int fd, const wxString& name, const KeptGame* kept,
                            std::function<void(bool)> then);
    // The start-up search's turn on the event loop: looks through the working
    // folder for a while, then goes on after the window's turn.
    void SearchStartupPicture();
    // Loads name of the working folder as the start-up picture.
    void LoadDefaultFile(const wxString& name, const KeptGame* kept);
    // The next picture of the working folder after current that loads, as the
    // next-picture button takes it, searched from the event loop; when none
    // loads the game stays.
    void LoadPictureAfter(const wxString& current);
    // The arrow's search: tries the next file, or goes on after the window's turn.
    void TryNextPicture();
    void EndNextSearch();

    // A pasted picture's bytes in the open file fd (closed here), decoded for the board.
    void DecodePastedPicture(int fd);
    // Says why nothing was pasted; the game stays.
    void RefusePaste(ClipboardOutcome outcome);

    // Fits a new picture of fullSize, whose pixels may come reduced, and
    // starts its game; false (nothing changed) when it cannot become a board
    // picture. id names the picture's file in the working folder, if it came
    // from there; kept is a game to resume in place of the shuffle, when it
    // belongs to this picture and board.
    bool FitImage(wxImage picture, const wxSize& fullSize,
                  const PictureIdentity& id = PictureIdentity(), const KeptGame* kept = nullptr);

    wxDECLARE_EVENT_TABLE();
};

// The About box's text.
wxString AboutText();


// A picture on its way (decoding, or the arrow's search): the window goes on
// answering meanwhile, and the latest request wins.
bool IsPictureOnItsWay();
// Drops any picture on its way, killing its decoder.
void DropPicturesOnTheirWay();
// How long the arrow's search goes on before it stops for this press, in ms:
// shortened only by tests.
extern int g_nNextSearchBudgetMs;

// The main window's menus, their texts in the player's language.
wxMenuBar* BuildMenuBar();

// Builds the main window as the program starts, up to the start-up picture.
void BuildMainWindow();

// While one lives, Take handles the window system's own events (exposure, a
// window manager asking whether the program still answers), while pointer
// and timer events wait until it is gone.
class WindowTurns
{
public:
    WindowTurns();
    ~WindowTurns();
    WindowTurns(const WindowTurns&) = delete;
    WindowTurns& operator=(const WindowTurns&) = delete;
    void Take();

private:
    struct Held;
    Held* m_pHeld;
};

// Handles the window system's events until board shows w by h pixels on
// screen, so that what is drawn next is seen whole.
void SettleBoardSize(wxWindow* board, int w, int h);

// The program's start: image handlers, main window and start-up picture, with
// every message meanwhile on standard error.
void StartPuzzle();
