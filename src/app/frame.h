// frame.h: MyFrame, the main window with its menus, status bar and the board.
#pragma once

#include <wx/frame.h>
#include <wx/image.h>

class MyCanvas;

// Menu command identifiers.
enum
{
    ID_QUIT = 100,
    ID_ABOUT = 101,
    ID_LOAD_FILE = 102,
    ID_PASTE = 103,
    ID_SAVE_FILE = 104,
    ID_OPTIONS = 110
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

    void LoadDefaultImage();
    void ProperBitmap();
    void MenuBitmap();
    void UpdateConfig();

    // The steps of the commands after their file selectors, so that a
    // path can be given without one.
    bool LoadPictureFile(const wxString& path);
    bool SavePictureFile(const wxString& path);
    // Takes the clipboard's picture; false when it holds none.
    bool PastePicture();

    MyCanvas* m_canvas;

private:
    // Fits a new picture of fullSize, whose pixels may come reduced, and
    // starts its game; false (nothing changed) when it cannot become a board picture.
    bool FitImage(const wxImage& picture, const wxSize& fullSize);

    wxDECLARE_EVENT_TABLE();
};

// The About box's text.
wxString AboutText();

// Picture formats read by content: BMP, PNG, JPEG, TIFF, GIF, PCX, PNM, XPM.
void RegisterImageHandlers();

// Builds the main window as the program starts, up to the start-up picture.
void BuildMainWindow();
