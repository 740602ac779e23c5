// game.cpp: win count and status texts.
#include "core/game.h"

int CountWrong(const std::vector<int>& map, int nCells)
{
    int nWrong = 0;
    for (int k = 0; k < nCells && k < static_cast<int>(map.size()); ++k)
        if (map[k] != k)
            ++nWrong;
    return nWrong;
}

wxString RunningText(int nWrong, int nSeconds)
{
    return wxString::Format("Pieces in wrong place %d. Time: %2d:%02d:%02d", nWrong,
                            nSeconds / 3600, (nSeconds / 60) % 60, nSeconds % 60);
}

wxString WinText(int nSeconds)
{
    return wxString::Format("You Do It ! Time: %2d:%02d:%02d", nSeconds / 3600,
                            (nSeconds / 60) % 60, nSeconds % 60);
}
