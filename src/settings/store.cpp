// store.cpp: the four settings, read lazily from Puzzle.ini in the working directory.
#include "settings/options.h"

#include <climits>
#include <memory>
#include <wx/fileconf.h>

#include "core/settings_value.h"

wxString MyOptions::m_strPieceSize;
wxString MyOptions::m_strSelect;
wxString MyOptions::m_strButton;
bool MyOptions::m_bUseSquare = true;

namespace
{
// A fresh object for every read and write: nothing is cached between calls,
// so a file edited by hand is seen at the next read.
std::unique_ptr<wxFileConfig> OpenSettings()
{
    auto config = std::make_unique<wxFileConfig>(
        "Puzzle Game", "PuzzleGame", "Puzzle.ini", wxEmptyString,
        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH | wxCONFIG_USE_NO_ESCAPE_CHARACTERS,
        wxConvAuto());
    // Values are taken verbatim: "$HOME" stays "$HOME".
    config->SetExpandEnvVars(false);
    return config;
}

// The text of a setting, after reading the file (which also rewrites it)
// when the setting holds no text yet.
const wxString& ReadFileIfEmpty(const wxString& text)
{
    if (text.empty())
        MyOptions::ReadConfig();
    return text;
}
}

int MyOptions::GetPieceSize()
{
    return SettingValue(ReadFileIfEmpty(m_strPieceSize), MIN_PIECE_SIZE, MAX_PIECE_SIZE,
                        DEFAULT_PIECE_SIZE);
}

int MyOptions::GetSelectTime()
{
    return SettingValue(ReadFileIfEmpty(m_strSelect), 1, INT_MAX, DEFAULT_SELECT_MS);
}

int MyOptions::GetButtonTime()
{
    return SettingValue(ReadFileIfEmpty(m_strButton), 1, INT_MAX, DEFAULT_PRESS_MS);
}

bool MyOptions::IsSquare()
{
    return m_bUseSquare;
}

void MyOptions::ReadConfig()
{
    {
        std::unique_ptr<wxFileConfig> config = OpenSettings();
        m_strPieceSize = config->Read("Piece_Size", "80");
        m_strSelect = config->Read("Select_Time", "2000");
        m_strButton = config->Read("Press_Time", "2000");
        m_bUseSquare = config->ReadBool("Use_Square", true);
    }
    WriteConfig();
}

void MyOptions::WriteConfig()
{
    std::unique_ptr<wxFileConfig> config = OpenSettings();
    config->Write("Piece_Size", m_strPieceSize);
    config->Write("Select_Time", m_strSelect);
    config->Write("Press_Time", m_strButton);
    config->Write("Use_Square", m_bUseSquare);
}
