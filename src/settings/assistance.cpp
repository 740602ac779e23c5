// assistance.cpp: the play-alone and steady-dwell settings, read from Puzzle.ini, and their dialog.
#include "settings/assistance.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include <algorithm>
#include <iterator>

#include "core/bar.h"
#include "core/settings_value.h"
#include "settings/options.h"

// Keeps the settings as raw text in static members shared by the whole program, and turns that
// text into flags and numbers when a getter asks. The first getter reads the file, and later ones
// use the cached text until Forget drops it. The dialog reads the file again as it opens, fills
// its controls from the text and shows what the pointer's measured wander suggests. On OK, DoOK
// compares the controls with the cached text, updates it and writes the differences in one call.
// The other handlers change controls and labels, so Cancel leaves the settings alone.
wxString MyAssistance::m_strShowProgress;
wxString MyAssistance::m_strNextPicture;
wxString MyAssistance::m_strResume;
wxString MyAssistance::m_strPointerTolerance;
wxString MyAssistance::m_strDwellMemory;
wxString MyAssistance::m_strButtonSize;
wxString MyAssistance::m_strPaceButtons;
wxString MyAssistance::m_strUndo;
wxString MyAssistance::m_strEyeDwell;
// Tells whether the texts above hold what was read. While it is false a getter goes to the file
// first.
bool MyAssistance::m_bRead = false;

// The tolerance and the button size have handlers because the text on the tolerance in effect
// depends on both. Cancel needs no entry: wxDialog closes itself on wxID_CANCEL.
wxBEGIN_EVENT_TABLE(MyAssistance, wxDialog)
    EVT_BUTTON(wxID_OK, MyAssistance::OnOK)
    EVT_BUTTON(ID_USE_WANDER, MyAssistance::OnUseWander)
    EVT_SPINCTRL(ID_TOLERANCE, MyAssistance::OnTolerance)
    EVT_CHOICE(ID_BUTTON_SIZE, MyAssistance::OnButtonSize)
wxEND_EVENT_TABLE()

namespace
{
// The same constants serve reading and writing. Changing the text of one makes the value saved
// under the old name go unseen.
const char* const KEY_SHOW_PROGRESS = "Show_Progress";
const char* const KEY_NEXT_PICTURE = "Next_Picture";
const char* const KEY_RESUME = "Resume";
const char* const KEY_TOLERANCE = "Pointer_Tolerance";
const char* const KEY_MEMORY = "Dwell_Memory";
const char* const KEY_BUTTON_SIZE = "Button_Size";
const char* const KEY_PACE_BUTTONS = "Pace_Buttons";
const char* const KEY_UNDO = "Undo";
const char* const KEY_EYE_DWELL = "Eye_Dwell";

// The parameter must stay a reference to one of the static texts: ReadAssistance fills that
// member, and the same reference then shows the new text. A copy taken before the call would come
// back as it was before the read.
const wxString& Read(const wxString& text)
{
    if (!MyAssistance::m_bRead)
        MyAssistance::ReadAssistance();
    return text;
}

bool Flag(const wxString& text)
{
    return SettingFlag(Read(text));
}

// Does not read the file itself, so the caller has to make sure the texts are filled: ButtonSize
// goes through Read, and the dialog calls ReadAssistance first.
int Percent(const wxString& text)
{
    return ButtonPercent(SettingValue(text, 0, 1000, 100));
}
}

bool MyAssistance::ShowsProgress()
{
    return Flag(m_strShowProgress);
}

bool MyAssistance::ShowsNextPicture()
{
    return Flag(m_strNextPicture);
}

bool MyAssistance::Resumes()
{
    return Flag(m_strResume);
}

// The spin control in the dialog has the same limits, 0 to MAX_TOLERANCE_PX, so a number accepted
// there lies within the range given here.
int MyAssistance::GetPointerTolerance()
{
    return SettingValue(Read(m_strPointerTolerance), 0, MAX_TOLERANCE_PX, 0);
}

int MyAssistance::GetDwellMemory()
{
    return SettingValue(Read(m_strDwellMemory), 0, MAX_MEMORY_MS, 0);
}

// Built anew from the cached texts at each call, so a change accepted in the dialog reaches the
// pointer tracking the next time it asks for the rule.
DwellRule MyAssistance::GetDwellRule()
{
    DwellRule rule;
    rule.nTolerancePx = GetPointerTolerance();
    rule.nMemoryMs = GetDwellMemory();
    return rule;
}

int MyAssistance::ButtonSize()
{
    return Percent(Read(m_strButtonSize));
}

bool MyAssistance::ShowsPaceButtons()
{
    return Flag(m_strPaceButtons);
}

bool MyAssistance::OffersUndo()
{
    return Flag(m_strUndo);
}

// Decides in FButton how the eye cell works: by a rest when true, by the pointer going in and out
// again when false.
bool MyAssistance::EyeDwells()
{
    return Flag(m_strEyeDwell);
}

// Replaces the whole cache at once, whatever it held. The second argument names the value for a
// key: 100 for the button size, a percentage, and 0 for the rest.
void MyAssistance::ReadAssistance()
{
    m_strShowProgress = ReadSettingText(KEY_SHOW_PROGRESS, "0");
    m_strNextPicture = ReadSettingText(KEY_NEXT_PICTURE, "0");
    m_strResume = ReadSettingText(KEY_RESUME, "0");
    m_strPointerTolerance = ReadSettingText(KEY_TOLERANCE, "0");
    m_strDwellMemory = ReadSettingText(KEY_MEMORY, "0");
    m_strButtonSize = ReadSettingText(KEY_BUTTON_SIZE, "100");
    m_strPaceButtons = ReadSettingText(KEY_PACE_BUTTONS, "0");
    m_strUndo = ReadSettingText(KEY_UNDO, "0");
    m_strEyeDwell = ReadSettingText(KEY_EYE_DWELL, "0");
    m_bRead = true;
}

// Clearing the flag is what makes the next getter read the file again; an empty text alone would
// not.
void MyAssistance::Forget()
{
    m_strShowProgress.clear();
    m_strNextPicture.clear();
    m_strResume.clear();
    m_strPointerTolerance.clear();
    m_strDwellMemory.clear();
    m_strButtonSize.clear();
    m_strPaceButtons.clear();
    m_strUndo.clear();
    m_strEyeDwell.clear();
    m_bRead = false;
}

// The order of the steps matters. The texts are read before controls take their values, m_piece
// and the controls exist before ShowInEffect and MakeWanderOffer use them, and the wander controls
// are made before the sizer takes them in.
MyAssistance::MyAssistance(wxWindow* parent, const RestWander* pWander, const wxSize& piece)
    : wxDialog(parent, ID_ASSISTANCE_DIALOG, _("Assistance"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    // A file edited meanwhile shows as it now stands.
    ReadAssistance();
    m_pShowProgressCheck =
        new wxCheckBox(this, ID_SHOW_PROGRESS, _("&Show how long is left to rest"));
    m_pShowProgressCheck->SetValue(SettingFlag(m_strShowProgress));
    m_pNextPictureCheck = new wxCheckBox(this, ID_NEXT_PICTURE,
                                         _("&Next picture button beside the original picture"));
    m_pNextPictureCheck->SetValue(SettingFlag(m_strNextPicture));
    m_pResumeCheck = new wxCheckBox(this, ID_RESUME, _("&Resume the game after a restart"));
    m_pResumeCheck->SetValue(SettingFlag(m_strResume));
    wxArrayString sizes;
    int nSize = 0;
    for (int percent : BUTTON_SIZES)
    {
        // The count before Add is the index this entry is about to get: with two sizes already in
        // the list, a match gives 2. If no size matches, the first entry stays selected.
        if (percent == Percent(m_strButtonSize))
            nSize = static_cast<int>(sizes.size());
        sizes.Add(wxString::Format(_("%d %%"), percent));
    }
    // The label first, so that its access key leads to the choice.
    wxStaticText* pSizeLabel = new wxStaticText(this, wxID_ANY, _("Button si&ze:"));
    // The entries stand in the order of BUTTON_SIZES, so a selection index is also an index into
    // that array. DoOK, OnUseWander and ShowInEffect rely on this.
    m_pButtonSizeChoice =
        new wxChoice(this, ID_BUTTON_SIZE, wxDefaultPosition, wxDefaultSize, sizes);
    m_pButtonSizeChoice->SetSelection(nSize);
    m_pPaceButtonsCheck = new wxCheckBox(this, ID_PACE_BUTTONS,
                                         _("&Pace buttons (slower, faster) beside the original picture"));
    m_pPaceButtonsCheck->SetValue(SettingFlag(m_strPaceButtons));
    m_pUndoCheck = new wxCheckBox(this, ID_UNDO, _("Und&o button beside the original picture"));
    m_pUndoCheck->SetValue(SettingFlag(m_strUndo));

    // A shaky pointer: how far it may stray from what it rests on, and for
    // how long, before the rest is lost.
    wxFlexGridSizer* pSteady = new wxFlexGridSizer(3, 6, 6);
    m_pToleranceEdit = new wxSpinCtrl(this, ID_TOLERANCE, wxEmptyString, wxDefaultPosition,
                                      wxDefaultSize, wxSP_ARROW_KEYS, 0, MAX_TOLERANCE_PX,
                                      GetPointerTolerance());
    m_pMemoryEdit = new wxSpinCtrl(this, ID_MEMORY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxSP_ARROW_KEYS, 0, MAX_MEMORY_MS,
                                   GetDwellMemory());
    // The arrows step by 50 ms, but a value typed in may lie between the steps.
    m_pMemoryEdit->SetIncrement(50);
    pSteady->Add(new wxStaticText(this, wxID_ANY, _("Pointer &tolerance:")), 0, wxALIGN_CENTER_VERTICAL);
    pSteady->Add(m_pToleranceEdit, 0);
    pSteady->Add(new wxStaticText(this, wxID_ANY, _("px")), 0, wxALIGN_CENTER_VERTICAL);
    pSteady->Add(new wxStaticText(this, wxID_ANY, _("&Dwell memory:")), 0, wxALIGN_CENTER_VERTICAL);
    pSteady->Add(m_pMemoryEdit, 0);
    pSteady->Add(new wxStaticText(this, wxID_ANY, _("ms")), 0, wxALIGN_CENTER_VERTICAL);

    m_pEyeDwellCheck = new wxCheckBox(this, ID_EYE_DWELL,
                                      _("Switch the view only by resting on the &eye piece"));
    m_pEyeDwellCheck->SetValue(SettingFlag(m_strEyeDwell));
    m_piece = piece;
    m_pInEffectText = new wxStaticText(this, wxID_ANY, wxEmptyString);
    // No sizer is set yet, so this call sets the text without resizing. The fit at the end of the
    // constructor takes the text into account.
    ShowInEffect();
    MakeWanderOffer(pWander);

    wxBoxSizer* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(new wxButton(this, wxID_OK, _("Ok")), 0, wxRIGHT, 12);
    pButtons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0);

    wxBoxSizer* pTop = new wxBoxSizer(wxVERTICAL);
    for (wxCheckBox* box : {m_pShowProgressCheck, m_pNextPictureCheck, m_pResumeCheck})
        pTop->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(pSteady, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(m_pInEffectText, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(m_pWanderText, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(m_pUseWanderButton, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    wxBoxSizer* pSize = new wxBoxSizer(wxHORIZONTAL);
    pSize->Add(pSizeLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    pSize->Add(m_pButtonSizeChoice, 0);
    pTop->Add(pSize, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    for (wxCheckBox* box : {m_pPaceButtonsCheck, m_pUndoCheck, m_pEyeDwellCheck})
        pTop->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(pButtons, 0, wxALIGN_CENTER | wxALL, 12);
    SetSizerAndFit(pTop);
}

// Brings the cached texts in line with the controls and collects what differs for one write. With
// nothing changed the file is not touched.
bool MyAssistance::DoOK()
{
    // The text member is a reference to the static setting, so assigning through it updates the
    // cache that the getters use.
    struct Key
    {
        const char* name;
        wxString& text;
        bool bOn;
    } keys[] = {
        {KEY_SHOW_PROGRESS, m_strShowProgress, m_pShowProgressCheck->GetValue()},
        {KEY_NEXT_PICTURE, m_strNextPicture, m_pNextPictureCheck->GetValue()},
        {KEY_RESUME, m_strResume, m_pResumeCheck->GetValue()},
        {KEY_PACE_BUTTONS, m_strPaceButtons, m_pPaceButtonsCheck->GetValue()},
        {KEY_UNDO, m_strUndo, m_pUndoCheck->GetValue()},
        {KEY_EYE_DWELL, m_strEyeDwell, m_pEyeDwellCheck->GetValue()},
    };
    std::vector<std::pair<const char*, wxString>> changed;
    const int nSelection = m_pButtonSizeChoice->GetSelection();
    // With no selection the index is negative and must not reach the array; the saved percentage
    // stands in, and the comparison below then finds no change.
    const int nPercent = nSelection >= 0 ? BUTTON_SIZES[nSelection] : Percent(m_strButtonSize);
    // Percentages are compared, not texts, so a file value written in another way but giving the
    // same size is left as it is.
    if (nPercent != Percent(m_strButtonSize))
    {
        m_strButtonSize = wxString::Format("%d", nPercent);
        changed.emplace_back(KEY_BUTTON_SIZE, m_strButtonSize);
    }
    for (Key& key : keys)
    {
        // A key is written only when its box says otherwise than the file:
        // untouched boxes leave the file as it was.
        if (key.bOn == SettingFlag(key.text))
            continue;
        key.text = key.bOn ? "1" : "0";
        changed.emplace_back(key.name, key.text);
    }
    // Like Key, with a reference into the cache, but with the upper limit that the getter for the
    // same setting uses.
    struct Number
    {
        const char* name;
        wxString& text;
        int nMax;
        int nValue;
    } numbers[] = {
        {KEY_TOLERANCE, m_strPointerTolerance, MAX_TOLERANCE_PX, m_pToleranceEdit->GetValue()},
        {KEY_MEMORY, m_strDwellMemory, MAX_MEMORY_MS, m_pMemoryEdit->GetValue()},
    };
    for (Number& number : numbers)
    {
        // Compares numbers as the getters see them. With 0 in the file and 5 in the box, the text
        // becomes "5" and is queued for writing; with 0 in both, nothing happens.
        if (number.nValue == SettingValue(number.text, 0, number.nMax, 0))
            continue;
        number.text = wxString::Format("%d", number.nValue);
        changed.emplace_back(number.name, number.text);
    }
    if (!changed.empty())
        WriteSettingTexts(changed);
    m_bRead = true;
    return true;
}

// What the pointer has done while resting, for a carer to go by, and what
// the dialog offers for it.
void MyAssistance::MakeWanderOffer(const RestWander* pWander)
{
    // Without a measurement, or with one that has no rests yet, the count is 0. The lines below
    // test it before using pWander, so a null pointer is not followed.
    const int nRests = pWander ? pWander->Count() : 0;
    // The cap keeps the offer within what the tolerance box accepts. The message below still gives
    // the measured figure without the cap.
    const int nWander = nRests ? std::min(pWander->Percentile95(), MAX_TOLERANCE_PX) : 0;
    // Works from the saved button size, not from the selection in the dialog, so the offer stays
    // the same while the user tries other sizes.
    const WanderOffer offer = RestWander::OfferWithButtons(nWander, m_piece, ButtonSize());
    m_nWanderPx = offer.nTolerancePx;
    m_nOfferPercent = offer.nButtonPercent;
    wxString strWander =
        nRests ? wxString::Format(_("While resting, the pointer stayed within %d px of where "
                                    "it began\n95 times in 100 (last %d rests)."),
                                  pWander->Percentile95(), nRests)
               : wxString(_("The pointer's wander is measured as you play:\n"
                            "rest on a few pieces first."));
    const bool bLargerButtons = nRests && m_nOfferPercent != ButtonSize();
    if (bLargerButtons)
        strWander += "\n" + wxString::Format(_("That is more than a quarter of a button: the offer "
                                               "makes the buttons\nlarger too (%d %%), so that "
                                               "the pointer stays on them."),
                                             m_nOfferPercent);
    // The offer may come out smaller than the wander. With a wander of 14 px and an offer of 10
    // px, 10 < 14 adds this sentence, so the two figures do not seem to contradict each other.
    if (nRests && m_nWanderPx < nWander)
        strWander += "\n" + wxString::Format(_("No more is offered than a quarter of the side of "
                                               "a piece or a button\non this board: %d px."),
                                             m_nWanderPx);
    m_pWanderText = new wxStaticText(this, wxID_ANY, strWander);
    const wxString strUse =
        bLargerButtons
            ? wxString::Format(_("&Use %d px as the tolerance, with buttons of %d %%"),
                               m_nWanderPx, m_nOfferPercent)
            : wxString::Format(_("&Use %d px as the tolerance"), m_nWanderPx);
    m_pUseWanderButton = new wxButton(this, ID_USE_WANDER, strUse);
    // With no rests the offer rests on a wander of 0, so the button stays disabled while the text
    // asks for play first.
    m_pUseWanderButton->Enable(nRests > 0);
}

// Fills in the controls without saving: the offer takes effect once OK is pressed.
void MyAssistance::OnUseWander(wxCommandEvent&)
{
    m_pToleranceEdit->SetValue(m_nWanderPx);
    const int* size = std::find(std::begin(BUTTON_SIZES), std::end(BUTTON_SIZES), m_nOfferPercent);
    // If the offered percentage is not in the list, the selection stays as it was.
    if (size != std::end(BUTTON_SIZES))
        m_pButtonSizeChoice->SetSelection(static_cast<int>(size - std::begin(BUTTON_SIZES)));
    // Setting the controls from code sends no spin or choice event, so the handlers do not run and
    // the text has to be refreshed here.
    ShowInEffect();
}

void MyAssistance::OnButtonSize(wxCommandEvent&)
{
    ShowInEffect();
}

void MyAssistance::OnTolerance(wxSpinEvent&)
{
    ShowInEffect();
}

// Works from the controls, not the saved settings, so the user sees the effect of a value before
// accepting it.
void MyAssistance::ShowInEffect()
{
    const int nTolerance = m_pToleranceEdit->GetValue();
    const int nSelection = m_pButtonSizeChoice->GetSelection();
    const int nButton =
        ScaledButton(BAR_BUTTON, nSelection >= 0 ? BUTTON_SIZES[nSelection] : ButtonSize());
    wxString text;
    // With no tolerance, or no piece size to measure against, the text stays empty.
    if (nTolerance > 0 && m_piece.x > 0 && m_piece.y > 0)
        text = wxString::Format(_("Tolerance in effect on this board: %d px on a piece, %d px on a "
                                  "button\n(never more than a quarter of its side)."),
                                ToleranceFor(nTolerance, m_piece),
                                ToleranceFor(nTolerance, wxSize(nButton, nButton)));
    // Stops before the layout when the text is the same, for instance when a larger tolerance is
    // already held to the same limits.
    if (m_pInEffectText->GetLabel() == text)
        return;
    m_pInEffectText->SetLabel(text);
    // The text can go from empty to two lines, so the dialog is fitted again. During construction
    // there is no sizer yet and this is skipped.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
}

// EndModal requires the dialog to have been opened with ShowModal.
void MyAssistance::OnOK(wxCommandEvent&)
{
    if (DoOK())
        EndModal(wxID_OK);
}
