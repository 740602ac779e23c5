// undo.h: the player's swaps, kept so that they can be undone one at a time, the last first.
#pragma once

#include <vector>

// The two cells (indices) whose pieces a swap exchanged.
struct CellSwap
{
    int a;
    int b;
};

bool operator==(const CellSwap& x, const CellSwap& y);

// How many swaps can be undone in a row.
const int UNDO_DEPTH = 50;

// Adds a swap as the last one, forgetting the oldest beyond UNDO_DEPTH.
void RecordSwap(std::vector<CellSwap>& history, const CellSwap& swap);

// Takes the last swap off the history into swap; false when there is none.
bool TakeLastSwap(std::vector<CellSwap>& history, CellSwap& swap);
