// frame.cpp: the main window, its start-up, the About box and the original-picture view.
#include "app/frame.h"

#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "app/globals.h"
#include "app/messages.h"
#include "app/resources.h"
#include "assist/keep.h"
#include "board/canvas.h"
#include "settings/assistance.h"
#include "settings/options.h"

// Builds the main window with its menus and routes menu commands to their handlers. StartPuzzle
// drives the start-up: BuildMainWindow creates the frame, its canvas and the eye button's bitmap,
// and only then is the first picture loaded. The bitmaps here are shared state: FitImage replaces
// the board picture and its reduced copy for each new game, MenuBitmap draws the copy, and the
// frame's destructor frees both.
MyFrame* frame = nullptr;
wxBitmap* g_Bitmap = nullptr;
wxBitmap* o_Bitmap = nullptr;
wxBitmap* OnScrMenuBtn = nullptr;

// Covers both ways of having no picture: a null pointer before the first game, and the empty
// bitmap FitImage stores in o_Bitmap when the reduced size falls below one pixel.
bool IsPicture(const wxBitmap* bitmap)
{
    return bitmap && bitmap->IsOk();
}

wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_MENU(ID_QUIT, MyFrame::OnQuit)
    EVT_MENU(ID_ABOUT, MyFrame::OnAbout)
    EVT_MENU(ID_LOAD_FILE, MyFrame::OnLoadFile)
    EVT_MENU(ID_PASTE, MyFrame::OnPaste)
    EVT_MENU(ID_SAVE_FILE, MyFrame::OnSaveFile)
    EVT_MENU(ID_OPTIONS, MyFrame::OnOptions)
    EVT_MENU(ID_ASSISTANCE, MyFrame::OnAssistance)
wxEND_EVENT_TABLE()

MyFrame::MyFrame(wxFrame* parent, const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, pos, size)
{
    // The canvas needs the frame as its parent, so it can only be made afterwards; BuildMainWindow
    // sets this before a menu command can use it.
    m_canvas = nullptr;
    SetIcons(ResourceIcons("frameIcon"));
}

MyFrame::~MyFrame()
{
    // Comes first, so that no decoded picture is fitted into a window that is going away.
    DropPicturesOnTheirWay();
    delete g_Bitmap;
    // The canvas is a child window and outlives this body, so the pointers are nulled for
    // IsPicture to answer false from here on.
    g_Bitmap = nullptr;
    delete o_Bitmap;
    o_Bitmap = nullptr;
}

wxMenuBar* BuildMenuBar()
{
    wxMenu* fileMenu = new wxMenu;
    fileMenu->Append(ID_LOAD_FILE, _("&Load file"), _("Load file"));
    fileMenu->Append(ID_PASTE, _("&Paste"), _("Load from clipboard"));
    fileMenu->Append(ID_SAVE_FILE, _("&Save file"), _("Save file"));
    fileMenu->Append(ID_QUIT, _("E&xit"), _("Quit program"));
    wxMenu* optionsMenu = new wxMenu;
    optionsMenu->Append(ID_OPTIONS, _("&Options"), _("Puzzle options"));
    optionsMenu->Append(ID_ASSISTANCE, _("&Assistance"), _("Help for playing alone"));
    wxMenu* helpMenu = new wxMenu;
    helpMenu->Append(ID_ABOUT, _("&About"), _("About Puzzle"));

    // The bar takes ownership of the menus appended to it, and the frame of the bar, so nothing
    // here is deleted by hand.
    wxMenuBar* menuBar = new wxMenuBar;
    menuBar->Append(fileMenu, _("&File"));
    menuBar->Append(optionsMenu, _("&Options"));
    menuBar->Append(helpMenu, _("&Help"));
    return menuBar;
}

void BuildMainWindow()
{
    frame = new MyFrame(nullptr, _("Puzzle"), wxPoint(0, 0), wxSize(300, 300));
    frame->CreateStatusBar(2);
    frame->SetMenuBar(BuildMenuBar());

    // Reads the settings for the first time (the dwell times).
    frame->m_canvas = new MyCanvas(frame, wxPoint(0, 0), wxSize(800, 640));
    frame->Show(true);
    // FitImage and MenuBitmap use this bitmap's size unchecked, so it must exist before any
    // picture is loaded.
    OnScrMenuBtn = new wxBitmap(ResourceBitmap("FMBtn"));
}

void StartPuzzle()
{
    // Until the start-up picture is on the board the player has chosen
    // nothing: a box about the settings file or the picture would wait for a
    // click they may not be able to give, and the game would never start.
    const MessagesToStderr quiet;
    RegisterImageHandlers();
    BuildMainWindow();
    frame->LoadDefaultImage();
}

void MyFrame::OnQuit(wxCommandEvent&)
{
    // True forces the close: a close handler cannot veto it.
    Close(true);
}

wxString AboutText()
{
    // Paragraphs apart, so that a translation need not follow the lines.
    const wxString paragraphs[] = {
        _("This is traditional puzzle game with not traditional control.  Only\n"
          "graphic cursor is used in this game.  It can be mouse or any device\n"
          "that moves cursor."),
        _("What to do?\n"
          "Original picture divided in to rectangle pieces and shuffled.  Your\n"
          "task is to put puzzle pieces in right places."),
        _("How to play?\n"
          "Firs of all you must load an image to play  with.  Program supports\n"
          "a lot of image formats: (jpg, jpeg, gif, bmp, png, tif, tiff, wmf).\n"
          "When image is loaded it will be shown on  the  screen.  In top left\n"
          "corner is icon with eye. Move cursor on and out  of  this  icon  to\n"
          "start game. Remember that you can look in original picture and back\n"
          "to the game with moving on and out cursor to the top left piece."),
        _("So you start  game.  When you move cursor,  current puzzle piece is\n"
          "marked  with  rectangle  surrounded  piece.  If  you  stay  in this\n"
          "rectangle  more  than  particular  time,  in the right or left side\n"
          "spring  out a clip button.  When you move cursor on this button and\n"
          "stay  on it,  after particular time this button will be pressed and\n"
          "puzzle  piece will be marked with black dashed rectangle.  Now when\n"
          "you  move  cursor to another puzzle piece and stay particular time,\n"
          "two  buttons  will  spring up. One button is to swap clipped puzzle\n"
          "piece with current and another button can clip current puzzle piece\n"
          "and release previous."),
        _("You  can  change  some game options via Options menu. Ddon't forget\n"
          "reload image when puzzle options was changed."),
        _("Puzzle: a picture puzzle played by resting the pointer, no click needed.\n"
          "Made by the Puzzle team, free to use and share.")};
    // Each paragraph but the first is preceded by a blank line, so the text neither starts nor
    // ends with one.
    wxString text;
    for (const wxString& paragraph : paragraphs)
        text << (text.empty() ? "" : "\n\n") << paragraph;
    return text;
}

void MyFrame::OnAbout(wxCommandEvent&)
{
    wxMessageBox(AboutText(), _("About Puzzle"), wxOK, nullptr);
}

void MyFrame::MenuBitmap(wxDC& dc)
{
    dc.Clear();
    // The picture's corner is placed at the button's size: a button of 40 by 30 puts it at (40,
    // 30). The button itself, drawn from (2, 2), reaches 2 pixels into the picture and so is drawn
    // after it.
    if (IsPicture(o_Bitmap))
        dc.DrawBitmap(*o_Bitmap, OnScrMenuBtn->GetWidth(), OnScrMenuBtn->GetHeight(), false);
    dc.DrawBitmap(*OnScrMenuBtn, 2, 2, false);
    m_canvas->m_viewButtons.Draw(dc);
}

void MyFrame::OnOptions(wxCommandEvent&)
{
    MyOptions* dialog = new MyOptions(this, ID_OPTIONS_DIALOG, _("Puzzle Options"),
                                      wxDefaultPosition, wxSize(244, 257), wxDEFAULT_DIALOG_STYLE);
    // Cancelling leaves the canvas's times as they were.
    if (dialog->ShowModal() == wxID_OK)
        UpdateConfig();
    delete dialog;
}

void MyFrame::OnAssistance(wxCommandEvent&)
{
    MyAssistance* dialog = new MyAssistance(this, &m_canvas->m_hold.m_wander, m_canvas->m_rectPiece.GetSize());
    // The answer is taken before the dialog is deleted; anything but OK leaves both the view and
    // the kept game untouched.
    const bool bChanged = dialog->ShowModal() == wxID_OK;
    delete dialog;
    if (!bChanged)
        return;
    // The button comes or goes with the view it stands in.
    if (m_canvas->m_nViewState == 1)
        m_canvas->Refresh(true, nullptr);
    // The choice takes effect at once: the present game is kept now, or the one already kept is
    // dropped.
    if (MyAssistance::Resumes())
        m_canvas->KeepGame();
    else
        ForgetKeptGame();
}

void MyFrame::UpdateConfig()
{
    // Only these two times reach a running game. Piece size and shape are read by FitImage, so
    // they wait for the next picture.
    m_canvas->m_nSelectTime = MyOptions::GetSelectTime();
    m_canvas->m_nPressTime = MyOptions::GetButtonTime();
}
