// settings_value.cpp: settings text to number.
#include "core/settings_value.h"

#include <cctype>
#include <climits>

// Reads settings text into numbers and flags, decides whether a setting must be written back, and
// compares text with only A to Z folded. Range checks rest on the saturating number reader, so an
// overlong number still counts as out of range.
long SettingNumber(const wxString& text)
{
    const wxScopedCharBuffer buf = text.utf8_str();
    const char* p = buf.data();
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';
    long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const int d = *p - '0';
        // Tested before multiplying, because signed overflow is undefined; the remaining digits no
        // longer matter.
        if (n > (LONG_MAX - d) / 10)
            return bNegative ? LONG_MIN : LONG_MAX;
        n = n * 10 + d;
    }
    return bNegative ? -n : n;
}

int SettingValue(const wxString& text, int lo, int hi, int fallback)
{
    const long n = SettingNumber(text);
    // Out of range gives the fallback, not the nearer limit: 700 within 0..500 with fallback 250
    // gives 250.
    return n < lo || n > hi ? fallback : static_cast<int>(n);
}

bool SettingFlag(const wxString& text)
{
    return text == "1";
}

bool MustWriteSetting(bool bInFile, const wxString& strInFile, const wxString& strValue,
                      bool bOptional, const wxString& strDefault)
{
    if (bInFile)
        return strInFile != strValue;
    return !bOptional || strValue != strDefault;
}

wxString AsciiLower(const wxString& text)
{
    wxString lower;
    lower.reserve(text.length());
    for (wxUniChar c : text)
        lower += c >= 'A' && c <= 'Z' ? wxUniChar(c.GetValue() + ('a' - 'A')) : c;
    return lower;
}

bool SameAsciiNoCase(const wxString& a, const wxString& b)
{
    // Folding keeps the length, so unequal lengths settle it without building copies.
    return a.length() == b.length() && AsciiLower(a) == AsciiLower(b);
}
