// picture_order.cpp: the working folder's pictures taken one after another, round and round.
#include "core/picture_order.h"

#include <algorithm>
#include <wx/filefn.h>

#include "core/settings_value.h"

namespace
{
// Name order without regard to case; names differing in case only keep a
// fixed order between them, so that the order never depends on the listing.
bool NameBefore(const wxString& a, const wxString& b)
{
    const int nNoCase = AsciiLower(a).Cmp(AsciiLower(b));
    return nNoCase != 0 ? nNoCase < 0 : a.Cmp(b) < 0;
}
}

int PicturePatternOf(const wxString& name)
{
    const wxString lower = AsciiLower(name);
    int k = 0;
    for (const char* pattern : PICTURE_PATTERNS)
    {
        if (wxMatchWild(pattern, lower, false))
            return k;
        ++k;
    }
    return -1;
}

bool IsPictureName(const wxString& name)
{
    return PicturePatternOf(name) >= 0;
}

std::vector<wxString> NextPictureOrder(std::vector<wxString> names, const wxString& current)
{
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const wxString& name) { return !IsPictureName(name); }),
                names.end());
    std::sort(names.begin(), names.end(), NameBefore);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const auto at = std::find(names.begin(), names.end(), current);
    if (at != names.end())
        std::rotate(names.begin(), at + 1, names.end());
    return names;
}
