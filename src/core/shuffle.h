// shuffle.h: the fixed sequence of swaps that shuffles a new board.
#pragma once

#include <vector>

const int SHUFFLE_TABLE_SIZE = 180;

// Fixed partner values 1..95. For every board of 2 to 100 cells but 1x2, 2x1
// and 2x2, and every start offset 0..59, each retry sequence ends before an
// entry above 158 is read.
extern const unsigned char data[SHUFFLE_TABLE_SIZE];

struct ShuffleStep
{
    int nSource; // cell index, 1 .. cells-1 in ascending order
    int nTarget; // partner cell index, never the source nor the top-left
};

// The swaps that shuffle a board of nCols x nRows cells from the solved map,
// starting at offset s (the seconds of the local time). The top-left cell
// never takes part; a cell with no admissible partner is left in place.
// pMaxRead, when given, receives the highest table position read before
// wrapping (boards above 100 cells read the table round and round).
std::vector<ShuffleStep> ShuffleSteps(int nCols, int nRows, int s, int* pMaxRead = nullptr);

// Boards of up to this many cells shuffle at the pause given for each step;
// larger ones spread their steps over SHUFFLE_LONGEST_MS at most, so that
// the shuffle stays visible without making the player wait long.
const int SHUFFLE_PACED_CELLS = 100;
const int SHUFFLE_LONGEST_MS = 1500;

// When step k (from 0) of the nSteps that shuffle a board of nCells has had its
// pause, in ms from the shuffle's start, with nPauseMs the pause after a step.
long long ShuffleStepEndMs(int k, int nSteps, int nCells, int nPauseMs);
