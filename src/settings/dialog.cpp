// dialog.cpp: the options dialog, where the player edits the four settings.
#include "settings/options.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/valtext.h>

#include "core/settings_value.h"

// Shows the settings held in MyOptions' static members in a modal dialog and takes the edited
// values back. The constructor first calls ReadConfig, then builds fields whose validators point
// at those static strings, so wxWidgets fills the fields when the dialog is shown. Pressing Ok
// runs DoOK, which checks the three texts and stores them together, and only then WriteConfig,
// which takes what it writes from the same static members. The check box goes its own way: each
// click is stored at once by its handler.
wxBEGIN_EVENT_TABLE(MyOptions, wxDialog)
    EVT_BUTTON(ID_OPTIONS_OK, MyOptions::OnOK)
    EVT_CHECKBOX(ID_USE_SQUARE, MyOptions::OnCheckUseSquare)
wxEND_EVENT_TABLE()

namespace
{
// Holds for an empty text too, so FieldRefusal tests for emptiness itself.
bool AllDigits(const wxString& text)
{
    for (wxUniChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Why a field's text cannot be used, or empty when it can.
wxString FieldRefusal(const wxString& text, int lo, int hi, const wxString& what)
{
    // The digit test comes before the conversion, so a sign, space or letter is refused whatever
    // number might be read out of it: "12a" never reaches SettingNumber.
    if (!text.empty() && AllDigits(text))
    {
        const long n = SettingNumber(text);
        if (n >= lo && n <= hi)
            return wxString();
    }
    // Empty text, other characters and numbers out of range share this one message. With the piece
    // limits, 39 and 641 are refused while 40 and 640 pass, since both ends belong to the range.
    return wxString::Format(_("%s must be a number from %d to %d."), what, lo, hi);
}
}

MyOptions::MyOptions(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    for (char c = '0'; c <= '9'; ++c)
        m_digits.Add(wxString(c));

    // Must come before the check box is set below, which copies m_bUseSquare directly. Reading
    // again for each dialog also shows a file edited by hand since the last read.
    ReadConfig();

    // The validator keeps the address of the string, not its text. Each control takes its own copy
    // of the validator, so these locals may go out of scope, but the string must outlive the
    // dialog, as a static member does.
    wxTextValidator pieceValidator(wxFILTER_INCLUDE_CHAR_LIST, &m_strPieceSize);
    pieceValidator.SetIncludes(m_digits);
    wxTextValidator selectValidator(wxFILTER_INCLUDE_CHAR_LIST, &m_strSelect);
    selectValidator.SetIncludes(m_digits);
    wxTextValidator buttonValidator(wxFILTER_INCLUDE_CHAR_LIST, &m_strButton);
    buttonValidator.SetIncludes(m_digits);

    // Controls in the order of their tab stops; GTK's fields are taller than a
    // fixed 20-pixel layout allows, so sizers give each its best size.
    wxStaticBox* pPieceBox = new wxStaticBox(this, ID_PIECE_BOX, _("Puzzle Piece Size"),
                                             wxPoint(8, 3), wxSize(222, 77), 0);
    wxStaticText* pPieceLabel = new wxStaticText(this, ID_PIECE_LABEL,
                                                 _("&Puzzle piece size in pixels: "),
                                                 wxPoint(20, 25), wxSize(130, 20), 0);
    m_pPieceSizeEdit = new wxTextCtrl(this, ID_PIECE_EDIT, wxEmptyString, wxPoint(150, 23),
                                      wxSize(30, 20), 0, pieceValidator, "WxPieceSizeEdit");
    // Three characters are enough for MAX_PIECE_SIZE, 640; the time fields take four, for the 9999
    // that DoOK allows.
    m_pPieceSizeEdit->SetMaxLength(3);
    m_pUseSquareCheck = new wxCheckBox(this, ID_USE_SQUARE, _("&Use square piece"),
                                       wxPoint(20, 50), wxDefaultSize, 0);
    m_pUseSquareCheck->SetValue(m_bUseSquare);

    wxStaticBox* pTimeBox = new wxStaticBox(this, ID_TIME_BOX, _("Select/Press Time"),
                                            wxPoint(8, 85), wxSize(222, 77), 0);
    wxStaticText* pSelectLabel = new wxStaticText(this, ID_SELECT_LABEL,
                                                  _("&Stay on Piece to Select:"),
                                                  wxPoint(20, 108), wxSize(130, 20), 0);
    // The two unit labels have the same English text; the context lets a translation give each its
    // own, with a different access key.
    wxStaticText* pSelectUnit = new wxStaticText(this, ID_SELECT_LABEL,
                                                 wxGETTEXT_IN_CONTEXT("select time", "&msec"),
                                                 wxPoint(192, 108), wxSize(30, 20), 0);
    m_pSelectEdit = new wxTextCtrl(this, ID_SELECT_EDIT, wxEmptyString, wxPoint(150, 106),
                                   wxSize(35, 20), 0, selectValidator, "WxEditRelax");
    m_pSelectEdit->SetMaxLength(4);
    wxStaticText* pPressLabel = new wxStaticText(this, ID_PRESS_LABEL,
                                                 _("&Stay on Button to Press:"),
                                                 wxPoint(20, 133), wxSize(130, 20), 0);
    wxStaticText* pPressUnit = new wxStaticText(this, ID_PRESS_LABEL,
                                                wxGETTEXT_IN_CONTEXT("press time", "&msec"),
                                                wxPoint(192, 133), wxSize(30, 20), 0);
    m_pButtonEdit = new wxTextCtrl(this, ID_PRESS_EDIT, wxEmptyString, wxPoint(150, 130),
                                   wxSize(35, 20), 0, buttonValidator, "WxEditRelax");
    m_pButtonEdit->SetMaxLength(4);

    // Ok has an id of its own, bound to OnOK in the event table. Cancel uses the standard id,
    // which wxDialog handles itself by closing without calling DoOK or WriteConfig.
    wxButton* pOk = new wxButton(this, ID_OPTIONS_OK, _("Ok"), wxPoint(42, 180));
    wxButton* pCancel = new wxButton(this, wxID_CANCEL, _("Cancel"), wxPoint(122, 180));

    m_pRefusalText = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_pRefusalText->SetForegroundColour(*wxRED);

    // Fixed sizes above are minimums; let each control ask for what it needs.
    for (wxWindow* w : {static_cast<wxWindow*>(pPieceLabel), static_cast<wxWindow*>(pSelectLabel),
                        static_cast<wxWindow*>(pSelectUnit), static_cast<wxWindow*>(pPressLabel),
                        static_cast<wxWindow*>(pPressUnit)})
        w->SetMinSize(wxDefaultSize);
    for (wxWindow* w : {static_cast<wxWindow*>(m_pPieceSizeEdit),
                        static_cast<wxWindow*>(m_pSelectEdit), static_cast<wxWindow*>(m_pButtonEdit)})
        w->SetMinSize(wxDefaultSize);

    wxStaticBoxSizer* pPieceSizer = new wxStaticBoxSizer(pPieceBox, wxVERTICAL);
    wxBoxSizer* pPieceRow = new wxBoxSizer(wxHORIZONTAL);
    pPieceRow->Add(pPieceLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    pPieceRow->Add(m_pPieceSizeEdit, 0, wxALIGN_CENTER_VERTICAL);
    pPieceSizer->Add(pPieceRow, 0, wxALL, 6);
    pPieceSizer->Add(m_pUseSquareCheck, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);

    wxStaticBoxSizer* pTimeSizer = new wxStaticBoxSizer(pTimeBox, wxVERTICAL);
    // Three columns with gaps of 6 pixels. Cells fill row by row in the order they are added:
    // label, field, unit.
    wxFlexGridSizer* pTimeGrid = new wxFlexGridSizer(3, 6, 6);
    pTimeGrid->Add(pSelectLabel, 0, wxALIGN_CENTER_VERTICAL);
    pTimeGrid->Add(m_pSelectEdit, 0, wxALIGN_CENTER_VERTICAL);
    pTimeGrid->Add(pSelectUnit, 0, wxALIGN_CENTER_VERTICAL);
    pTimeGrid->Add(pPressLabel, 0, wxALIGN_CENTER_VERTICAL);
    pTimeGrid->Add(m_pButtonEdit, 0, wxALIGN_CENTER_VERTICAL);
    pTimeGrid->Add(pPressUnit, 0, wxALIGN_CENTER_VERTICAL);
    pTimeSizer->Add(pTimeGrid, 0, wxALL, 6);

    wxBoxSizer* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(pOk, 0, wxRIGHT, 12);
    pButtons->Add(pCancel, 0);

    wxBoxSizer* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(pPieceSizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    pTop->Add(pTimeSizer, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    pTop->Add(m_pRefusalText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    pTop->Add(pButtons, 0, wxALIGN_CENTER | wxALL, 12);
    // The dialog owns the sizer from here on, and with it the nested ones.
    SetSizer(pTop);
    // Never smaller than the classic 244x257, never clipping a control.
    const wxSize best = pTop->ComputeFittingClientSize(this);
    // Width and height are chosen separately: a best size of 260x240 against a client area of
    // 244x257 gives 260x257.
    SetClientSize(wxSize(std::max(best.x, GetClientSize().x), std::max(best.y, GetClientSize().y)));
    // Needed when the size above did not change, since then no size event would place the
    // controls.
    Layout();
}

MyOptions::~MyOptions()
{
}

// Checks all three fields before storing any, so a refusal leaves the static strings as they were.
// Returns true when the values were taken; writing them to the file is left to the caller.
bool MyOptions::DoOK()
{
    const wxString strPiece = m_pPieceSizeEdit->GetValue();
    const wxString strSelect = m_pSelectEdit->GetValue();
    const wxString strButton = m_pButtonEdit->GetValue();

    // Text that came in by pasting is held to the same checks as typing.
    wxString refusal = FieldRefusal(strPiece, MIN_PIECE_SIZE, MAX_PIECE_SIZE, _("Piece size"));
    // Later fields are checked only while nothing has been refused, so the player is told of the
    // first bad field from the top.
    if (refusal.empty())
        refusal = FieldRefusal(strSelect, 1, 9999, _("Time on a piece (msec)"));
    if (refusal.empty())
        refusal = FieldRefusal(strButton, 1, 9999, _("Time on a button (msec)"));
    // Set on success as well, which clears the message of an earlier refusal.
    m_strRefusal = refusal;
    if (m_pRefusalText)
    {
        // Grow the dialog when the message needs it.
        m_pRefusalText->SetLabel(refusal);
        GetSizer()->SetSizeHints(this);
    }
    if (!refusal.empty())
        return false;

    // None of these is empty here, as FieldRefusal refuses empty text. That matters because the
    // getters take an empty string to mean the file has not been read yet, and read it.
    m_strPieceSize = strPiece;
    m_strSelect = strSelect;
    m_strButton = strButton;
    return true;
}

// A refusal returns before EndModal, so the dialog stays open with the message and the typed text.
void MyOptions::OnOK(wxCommandEvent&)
{
    if (!DoOK())
        return;
    WriteConfig();
    EndModal(wxID_OK);
}

// DoOK does not look at the box; WriteConfig finds its state in this member.
void MyOptions::OnCheckUseSquare(wxCommandEvent& event)
{
    m_bUseSquare = event.IsChecked();
}
