// settings_value.h: turning a stored settings text into the number the game uses.
#pragma once

#include <wx/string.h>

// The C library's atoi reading (leading blanks, optional sign, leading
// digits; 0 when there are none), saturated instead of overflowing.
long SettingNumber(const wxString& text);

// The number of text when it lies within lo..hi, else fallback.
int SettingValue(const wxString& text, int lo, int hi, int fallback);

// An on/off setting: on only when the text is exactly 1; anything else is off.
bool SettingFlag(const wxString& text);

// Whether the write-back after a read must write a setting: a key the file
// lacks is added, unless it may stay away while it holds its default; a key
// the file has is written only when its text differs from the value held.
bool MustWriteSetting(bool bInFile, const wxString& strInFile, const wxString& strValue,
                      bool bOptional, const wxString& strDefault);

// text with the letters A to Z made lower case and nothing else changed:
// names and keys are matched the same way whatever the player's language
// (a Turkish one lowers I to a dotless i).
wxString AsciiLower(const wxString& text);

// a and b are the same text but for the case of the letters A to Z.
bool SameAsciiNoCase(const wxString& a, const wxString& b);
