// game.h: counting the pieces out of place and the texts of the status bar.
#pragma once

#include <vector>
#include <wx/string.h>

// Pieces not in their own cell among the first nCells entries of the map.
int CountWrong(const std::vector<int>& map, int nCells);

// The game time as hours (two places, space-padded), minutes and seconds.
wxString ClockText(int nSeconds);

// "Pieces in wrong place ..." with the game time.
wxString RunningText(int nWrong, int nSeconds);

// "You Do It ! ..." with the game time.
wxString WinText(int nSeconds);

// "Size: ..." of a board picture, for the status bar.
wxString SizeText(int nWidth, int nHeight);
