// assistance.cpp: the play-alone settings, read from Puzzle.ini, and their dialog.
#include "settings/assistance.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "core/settings_value.h"
#include "settings/options.h"

wxString MyAssistance::m_strShowProgress;
wxString MyAssistance::m_strNextPicture;
wxString MyAssistance::m_strResume;
wxString MyAssistance::m_strPointerTolerance;
wxString MyAssistance::m_strDwellMemory;
bool MyAssistance::m_bRead = false;

wxBEGIN_EVENT_TABLE(MyAssistance, wxDialog)
    EVT_BUTTON(wxID_OK, MyAssistance::OnOK)
wxEND_EVENT_TABLE()

namespace
{
const char* const KEY_SHOW_PROGRESS = "Show_Progress";
const char* const KEY_NEXT_PICTURE = "Next_Picture";
const char* const KEY_RESUME = "Resume";
const char* const KEY_TOLERANCE = "Pointer_Tolerance";
const char* const KEY_MEMORY = "Dwell_Memory";

bool Flag(const wxString& text)
{
    if (!MyAssistance::m_bRead)
        MyAssistance::ReadAssistance();
    return SettingFlag(text);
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

int MyAssistance::GetPointerTolerance()
{
    if (!m_bRead)
        ReadAssistance();
    return SettingValue(m_strPointerTolerance, 0, MAX_TOLERANCE_PX, 0);
}

int MyAssistance::GetDwellMemory()
{
    if (!m_bRead)
        ReadAssistance();
    return SettingValue(m_strDwellMemory, 0, MAX_MEMORY_MS, 0);
}

DwellRule MyAssistance::GetDwellRule()
{
    DwellRule rule;
    rule.nTolerancePx = GetPointerTolerance();
    rule.nMemoryMs = GetDwellMemory();
    return rule;
}

void MyAssistance::ReadAssistance()
{
    m_strShowProgress = ReadSettingText(KEY_SHOW_PROGRESS, "0");
    m_strNextPicture = ReadSettingText(KEY_NEXT_PICTURE, "0");
    m_strResume = ReadSettingText(KEY_RESUME, "0");
    m_strPointerTolerance = ReadSettingText(KEY_TOLERANCE, "0");
    m_strDwellMemory = ReadSettingText(KEY_MEMORY, "0");
    m_bRead = true;
}

void MyAssistance::Forget()
{
    m_strShowProgress.clear();
    m_strNextPicture.clear();
    m_strResume.clear();
    m_strPointerTolerance.clear();
    m_strDwellMemory.clear();
    m_bRead = false;
}

MyAssistance::MyAssistance(wxWindow* parent)
    : wxDialog(parent, ID_ASSISTANCE_DIALOG, "Assistance", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    // A file edited meanwhile shows as it now stands.
    ReadAssistance();
    m_pShowProgressCheck = new wxCheckBox(this, ID_SHOW_PROGRESS, "&Show how long is left to rest");
    m_pShowProgressCheck->SetValue(SettingFlag(m_strShowProgress));
    m_pNextPictureCheck = new wxCheckBox(this, ID_NEXT_PICTURE,
                                         "&Next picture button beside the original picture");
    m_pNextPictureCheck->SetValue(SettingFlag(m_strNextPicture));
    m_pResumeCheck = new wxCheckBox(this, ID_RESUME, "&Resume the game after a restart");
    m_pResumeCheck->SetValue(SettingFlag(m_strResume));

    wxBoxSizer* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(new wxButton(this, wxID_OK, "Ok"), 0, wxRIGHT, 12);
    pButtons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);

    wxBoxSizer* pTop = new wxBoxSizer(wxVERTICAL);
    for (wxCheckBox* box : {m_pShowProgressCheck, m_pNextPictureCheck, m_pResumeCheck})
        pTop->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(pButtons, 0, wxALIGN_CENTER | wxALL, 12);
    SetSizerAndFit(pTop);
}

bool MyAssistance::DoOK()
{
    struct Key
    {
        const char* name;
        wxString& text;
        bool bOn;
    } keys[] = {
        {KEY_SHOW_PROGRESS, m_strShowProgress, m_pShowProgressCheck->GetValue()},
        {KEY_NEXT_PICTURE, m_strNextPicture, m_pNextPictureCheck->GetValue()},
        {KEY_RESUME, m_strResume, m_pResumeCheck->GetValue()},
    };
    std::vector<std::pair<const char*, wxString>> changed;
    for (Key& key : keys)
    {
        // A key is written only when its box says otherwise than the file:
        // untouched boxes leave the file as it was.
        if (key.bOn == SettingFlag(key.text))
            continue;
        key.text = key.bOn ? "1" : "0";
        changed.emplace_back(key.name, key.text);
    }
    if (!changed.empty())
        WriteSettingTexts(changed);
    m_bRead = true;
    return true;
}

void MyAssistance::OnOK(wxCommandEvent&)
{
    if (DoOK())
        EndModal(wxID_OK);
}
