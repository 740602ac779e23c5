// frame.h: MyFrame, the main window with its menus, status bar and the board.
#pragma once

#include <wx/frame.h>
#include <wx/image.h>

#include "app/decode.h"
#include "app/handlers.h"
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
    // game stays.
    void LoadNextPicture();
    void ProperBitmap();
    // Draws the original-picture view onto the board through dc.
    void MenuBitmap(wxDC& dc);
    void UpdateConfig();

    // The steps of the commands after their file selectors, so that a
    // path can be given without one.
    bool LoadPictureFile(const wxString& path);
    bool SavePictureFile(const wxString& path);
    // Takes the clipboard's picture; false when it holds none.
    bool PastePicture();

    MyCanvas* m_canvas;

private:
    // Loads a picture of the working folder and starts its game as at
    // start-up: resumed from kept when given and it belongs to it.
    bool LoadStartupPicture(const wxString& name, const KeptGame* kept);
    // The next picture of the working folder after current that loads, as
    // the next-picture button takes it; when none loads the game stays.
    void LoadPictureAfter(const wxString& current);

    // Fits a new picture of fullSize, whose pixels may come reduced, and
    // starts its game; false (nothing changed) when it cannot become a board
    // picture. id names the picture's file in the working folder, if it came
    // from there; kept is a game to resume in place of the shuffle, when it
    // belongs to this picture and board.
    bool FitImage(const wxImage& picture, const wxSize& fullSize,
                  const PictureIdentity& id = PictureIdentity(), const KeptGame* kept = nullptr);

    wxDECLARE_EVENT_TABLE();
};

// The About box's text.
wxString AboutText();


// Every picture file the game takes is read through here: decoded in the decoder
// process for the settings of the next board. False when it cannot be taken.
bool LoadPicture(const wxString& path, DecodedPicture& out);

// The main window's menus, their texts in the player's language.
wxMenuBar* BuildMenuBar();

// Builds the main window as the program starts, up to the start-up picture.
void BuildMainWindow();

// Handles the window system's events until board shows w by h pixels on
// screen, so that what is drawn next is seen whole.
void SettleBoardSize(wxWindow* board, int w, int h);

// The program's start: image handlers, main window and start-up picture, with
// every message meanwhile on standard error.
void StartPuzzle();
