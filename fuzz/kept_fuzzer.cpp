// kept_fuzzer.cpp: libFuzzer target over the kept game's text, as read back at start-up.
//
// Whatever the file holds, reading it never crashes; a text it accepts is exactly the
// text the game would write for what it read, and describes a game the board can lay out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/resume.h"

namespace
{
void Fail(const char* what)
{
    std::fprintf(stderr, "kept game: %s\n", what);
    std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    KeptGame game;
    if (!ReadKeptGame(text, game))
        return 0;
    const int nCells = game.board.nCols * game.board.nRows;
    if (static_cast<int>(game.map.size()) != nCells || game.map[0] != 0)
        Fail("a map that does not fit the board, or moves the eye's piece");
    std::vector<bool> seen(nCells, false);
    for (int piece : game.map)
    {
        if (piece < 0 || piece >= nCells || seen[piece])
            Fail("a map that is not a permutation");
        seen[piece] = true;
    }
    if (game.nClip != -1 && (game.nClip < 1 || game.nClip >= nCells))
        Fail("a clip outside the board or on the eye");
    if (static_cast<int>(game.undo.size()) > UNDO_DEPTH)
        Fail("more swaps to undo than are kept");
    for (const CellSwap& swap : game.undo)
        if (swap.a < 1 || swap.a >= nCells || swap.b < 1 || swap.b >= nCells || swap.a == swap.b)
            Fail("a swap to undo that is not of two cells in play");
    if (KeptGameText(game) != text)
        Fail("an accepted text that the game would not have written");
    return 0;
}
