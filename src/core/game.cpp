// game.cpp: win count and status texts.
#include "core/game.h"

#include <wx/translation.h>

int CountWrong(const std::vector<int>& map, int nCells)
{
    int nWrong = 0;
    // Stops at the shorter of the two, so a map with fewer than nCells entries is read only to its
    // end and the absent cells are not counted as wrong.
    for (int k = 0; k < nCells && k < static_cast<int>(map.size()); ++k)
        if (map[k] != k)
            ++nWrong;
    return nWrong;
}

wxString ClockText(int nSeconds)
{
    // 3725 seconds give " 1:02:05"; hours are not wrapped at 24.
    return wxString::Format("%2d:%02d:%02d", nSeconds / 3600, (nSeconds / 60) % 60,
                            nSeconds % 60);
}

wxString RunningText(int nWrong, int nSeconds)
{
    return wxString::Format(_("Pieces in wrong place %d. Time: %s"), nWrong, ClockText(nSeconds));
}

wxString WinText(int nSeconds)
{
    return wxString::Format(_("You Do It ! Time: %s"), ClockText(nSeconds));
}

wxString SizeText(int nWidth, int nHeight)
{
    return wxString::Format(_("Size: %ix%i"), nWidth, nHeight);
}
