// shuffle.cpp: the deterministic shuffle sequence.
#include "core/shuffle.h"

#include <algorithm>

// Holds the number table and derives from it the swaps that shuffle a board, then times them. The
// same board size and offset give the same swaps.
const unsigned char data[SHUFFLE_TABLE_SIZE] = {
#include "table.inc"
};

std::vector<ShuffleStep> ShuffleSteps(int nCols, int nRows, int s, int* pMaxRead)
{
    std::vector<ShuffleStep> steps;
    int nMaxRead = -1;
    const int nCells = nCols * nRows;
    for (int i = 1; i < nCells; ++i)
    {
        const int ci = i % nCols;
        const int ri = i / nCols;
        int pos = s + i;
        nMaxRead = std::max(nMaxRead, pos);
        // The running sum picks column and row by remainder: 10 on a 4 x 3 board gives column 2,
        // row 1, so cell 6.
        long long v = data[pos % SHUFFLE_TABLE_SIZE];
        // Retries read on from entry i + 1, without the offset; bounded so a
        // cell with no admissible partner (as on 2x2) ends the search.
        for (int j = 0; j < SHUFFLE_TABLE_SIZE; ++j)
        {
            if (j > 0)
            {
                pos = i + j;
                nMaxRead = std::max(nMaxRead, pos);
                v += data[pos % SHUFFLE_TABLE_SIZE];
            }
            const int tc = static_cast<int>(v % nCols);
            const int tr = static_cast<int>(v % nRows);
            // Refuses the cell itself and the top-left cell, then adds another entry.
            if ((tc == ci && tr == ri) || (tc == 0 && tr == 0))
                continue;
            steps.push_back({i, tc + nCols * tr});
            break;
        }
    }
    if (pMaxRead)
        *pMaxRead = nMaxRead;
    return steps;
}

long long ShuffleStepEndMs(int k, int nSteps, int nCells, int nPauseMs)
{
    const long long nPause = nPauseMs > 0 ? nPauseMs : 0;
    if (nCells <= SHUFFLE_PACED_CELLS || nSteps <= 0)
        return (k + 1LL) * nPause;
    const long long nTotal = std::min<long long>(nPause * nSteps, SHUFFLE_LONGEST_MS);
    // Multiplying before dividing makes the last step end exactly at nTotal: 200 steps of 20 ms
    // are cut from 4000 to 1500.
    return (k + 1LL) * nTotal / nSteps;
}
