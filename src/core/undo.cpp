// undo.cpp: the history of the player's swaps, bounded.
#include "core/undo.h"

bool operator==(const CellSwap& x, const CellSwap& y)
{
    return x.a == y.a && x.b == y.b;
}

void RecordSwap(std::vector<CellSwap>& history, const CellSwap& swap)
{
    // At 50 entries this drops the first and keeps 49, so the push below brings the history back
    // to exactly 50; a longer one is cut to 49 too.
    if (static_cast<int>(history.size()) >= UNDO_DEPTH)
        history.erase(history.begin(), history.end() - (UNDO_DEPTH - 1));
    history.push_back(swap);
}

bool TakeLastSwap(std::vector<CellSwap>& history, CellSwap& swap)
{
    if (history.empty())
        return false;
    swap = history.back();
    history.pop_back();
    return true;
}
