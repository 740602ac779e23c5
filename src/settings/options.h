// options.h: MyOptions, the settings store (static members) and the options dialog.
#pragma once

#include <utility>
#include <vector>
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/string.h>

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

// Defaults, also given by a getter in place of a value the game cannot use.
const int DEFAULT_PIECE_SIZE = 80;
const int DEFAULT_SELECT_MS = 2000;
const int DEFAULT_PRESS_MS = 2000;
const int MIN_PIECE_SIZE = 40;
const int MAX_PIECE_SIZE = 640;

enum
{
    ID_OPTIONS_DIALOG = 110,
    ID_PIECE_BOX = 1301,
    ID_PIECE_LABEL = 1302,
    ID_PIECE_EDIT = 1303,
    ID_SELECT_LABEL = 1303,
    ID_PRESS_LABEL = 1304,
    ID_TIME_BOX = 1305,
    ID_SELECT_EDIT = 1307,
    ID_PRESS_EDIT = 1308,
    ID_OPTIONS_OK = 1309,
    ID_USE_SQUARE = 1310
};

// Other settings of the same file, read and written the same way: a read
// writes nothing, and a write changes the file only where a key is missing
// or differs, keeping the file's form and every other line.
wxString ReadSettingText(const char* key, const wxString& fallback);
void WriteSettingTexts(const std::vector<std::pair<const char*, wxString>>& texts);

class MyOptions : public wxDialog
{
public:
    MyOptions(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
              const wxSize& size, long style);
    virtual ~MyOptions();

    // Settings are held as the text read or typed, converted when asked for.
    static wxString m_strPieceSize;
    static wxString m_strSelect;
    static wxString m_strButton;
    static bool m_bUseSquare;

    static int GetPieceSize();
    static int GetSelectTime();
    static int GetButtonTime();
    static bool IsSquare();
    static void ReadConfig();
    static void WriteConfig();

    virtual bool DoOK();
    void OnOK(wxCommandEvent& event);
    void OnCheckUseSquare(wxCommandEvent& event);

    // Why the last DoOK refused, for the player; empty after an accepted one.
    const wxString& GetRefusal() const { return m_strRefusal; }

    wxTextCtrl* m_pPieceSizeEdit;
    wxTextCtrl* m_pSelectEdit;
    wxTextCtrl* m_pButtonEdit;
    wxCheckBox* m_pUseSquareCheck;

private:
    wxArrayString m_digits;
    wxString m_strRefusal;
    wxStaticText* m_pRefusalText = nullptr;

    wxDECLARE_EVENT_TABLE();
};
