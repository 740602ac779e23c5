// assistance.h: MyAssistance, the play-alone and steady-dwell settings and the dialog that sets them.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

#include "core/dwell.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

const int MAX_TOLERANCE_PX = 40;
const int MAX_MEMORY_MS = 1000;

enum
{
    ID_ASSISTANCE_DIALOG = 111,
    ID_SHOW_PROGRESS = 1401,
    ID_NEXT_PICTURE = 1402,
    ID_RESUME = 1403,
    ID_TOLERANCE = 1404,
    ID_MEMORY = 1405,
    ID_USE_WANDER = 1406,
    ID_BUTTON_SIZE = 1407,
    ID_PACE_BUTTONS = 1408,
    ID_UNDO = 1409,
    ID_EYE_DWELL = 1410
};

// Dwell progress, the next-picture button, resume after a restart, a
// steadier dwell for a shaky pointer (tolerance and memory), larger buttons,
// the pace buttons and undo: all off until a player or caregiver switches
// them on. Their keys stand in
// Puzzle.ini only once changed in the dialog, so that a file the program
// creates keeps its four lines.
class MyAssistance : public wxDialog
{
public:
    // pWander, when given, is how far the player's pointer has wandered
    // while resting, shown and offered as the tolerance.
    // piece, when given, is the size of the board's pieces, for which the
    // dialog tells the tolerance in effect.
    MyAssistance(wxWindow* parent, const RestWander* pWander = nullptr,
                 const wxSize& piece = wxSize());

    // As read from the file; "1" is on, anything else off.
    static wxString m_strShowProgress;
    static wxString m_strNextPicture;
    static wxString m_strResume;
    // Pixels and milliseconds, as read from the file.
    static wxString m_strPointerTolerance;
    static wxString m_strDwellMemory;
    static wxString m_strButtonSize; // percent, as the text read
    static wxString m_strPaceButtons;
    static wxString m_strUndo;
    static wxString m_strEyeDwell;
    // They have been read since the program started (or since Forget).
    static bool m_bRead;

    static bool ShowsProgress();
    static bool ShowsNextPicture();
    static bool Resumes();
    // The size of the buttons in percent of their own: 100, 150 or 200.
    static int ButtonSize();
    static bool ShowsPaceButtons();
    static bool OffersUndo();
    // The view switches only after a rest on the eye cell, not by passing it.
    static bool EyeDwells();
    // Every setting is off: the game plays by its own rules alone.
    static bool AllOff()
    {
        return !ShowsProgress() && !ShowsNextPicture() && !Resumes() && ButtonSize() == 100 &&
               !ShowsPaceButtons() && !OffersUndo() && !EyeDwells() &&
               !GetDwellRule().IsSteady();
    }
    // Reads the keys; writes nothing.
    // 0..MAX_TOLERANCE_PX pixels, and 0..MAX_MEMORY_MS milliseconds; 0 when
    // absent or out of range.
    static int GetPointerTolerance();
    static int GetDwellMemory();
    // Both, as every dwell target of the board takes them.
    static DwellRule GetDwellRule();
    // Reads the three keys; writes nothing.
    static void ReadAssistance();
    // Makes the next getter read the file again.
    static void Forget();

    // Stores the boxes' states, writing each key whose value has changed.
    bool DoOK();
    void OnOK(wxCommandEvent& event);
    // Puts the measured wander into the tolerance field.
    void OnUseWander(wxCommandEvent& event);
    void OnTolerance(wxSpinEvent& event);
    void OnButtonSize(wxCommandEvent& event);

    wxCheckBox* m_pShowProgressCheck;
    wxCheckBox* m_pNextPictureCheck;
    wxCheckBox* m_pResumeCheck;
    wxChoice* m_pButtonSizeChoice;
    wxCheckBox* m_pPaceButtonsCheck;
    wxCheckBox* m_pUndoCheck;
    wxCheckBox* m_pEyeDwellCheck;
    // The tolerance in effect on the present board's pieces and buttons.
    wxStaticText* m_pInEffectText;
    wxSpinCtrl* m_pToleranceEdit;
    wxSpinCtrl* m_pMemoryEdit;
    // The measured wander, and the button that takes it as the tolerance
    // (disabled until some rests have been measured).
    wxStaticText* m_pWanderText;
    wxButton* m_pUseWanderButton;
    int m_nWanderPx = 0;
    // The button size offered with it: the present one, or the next larger
    // when the wander is beyond what the present buttons allow.
    int m_nOfferPercent = 100;

private:
    // Tells the tolerance in effect for the tolerance in the field.
    void ShowInEffect();
    // The measured wander told, and the button that takes the offer for it.
    void MakeWanderOffer(const RestWander* pWander);
    wxSize m_piece;
    wxDECLARE_EVENT_TABLE();
};
