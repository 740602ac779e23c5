// resume.cpp: the kept game's text, one key a line in a fixed order, read back strictly.
#include "core/resume.h"

#include <climits>

#include "core/game.h"

namespace
{
// Turns a kept game into lines of text and back, one field a line at a fixed place under a header
// line. Writing checks the game first and gives an empty text if it breaks a rule; reading parses
// the lines in order into a local game and hands it over only after the same check. The board's
// lines come before the map because the cell count they give bounds the numbers in the map and the
// undo swaps.
const char* const HEADER = "Puzzle kept game 1";
// Far beyond any board the fitting makes, yet small enough that a damaged
// file cannot make the reader allocate much.
const int MAX_CELLS = 10000;
// Bounding each side first keeps cols times rows at 1,000,000 or less, so the product cannot
// overflow an int.
const int MAX_SIDE = 1000;

bool ValidBoard(const BoardIdentity& board)
{
    // The sides are tested before they are multiplied; a 200 x 60 board passes both side limits
    // but fails on its 12,000 cells.
    return board.nPieceSize > 0 && board.nCols >= 1 && board.nRows >= 1 &&
           board.nCols <= MAX_SIDE && board.nRows <= MAX_SIDE &&
           board.nCols * board.nRows <= MAX_CELLS;
}

bool ValidGame(const KeptGame& game)
{
    // The board comes first: the cell count worked out below is at least 1 only once it has
    // passed.
    if (!ValidBoard(game.board) || game.nSeconds < 0 || game.picture.nBytes < 0)
        return false;
    const int nCells = game.board.nCols * game.board.nRows;
    // The size test also guards map[0], which would not exist in an empty map. Piece 0 must lie in
    // cell 0, the eye's cell.
    if (static_cast<int>(game.map.size()) != nCells || game.map[0] != 0)
        return false;
    // With exactly nCells entries, each in range and none repeated, every piece occurs once: on 4
    // cells 0 2 1 3 passes, while 0 2 2 3 stops at the second 2.
    std::vector<bool> seen(nCells, false);
    for (int piece : game.map)
    {
        if (piece < 0 || piece >= nCells || seen[piece])
            return false;
        seen[piece] = true;
    }
    if (static_cast<int>(game.undo.size()) > UNDO_DEPTH)
        return false;
    // Swaps may not name cell 0, since undoing one would move the eye's piece, nor name the same
    // cell twice.
    for (const CellSwap& swap : game.undo)
        if (swap.a < 1 || swap.a >= nCells || swap.b < 1 || swap.b >= nCells || swap.a == swap.b)
            return false;
    // The eye cell is never clipped.
    return game.nClip == -1 || (game.nClip >= 1 && game.nClip < nCells);
}

bool NameKeepable(const wxString& name)
{
    if (name.empty())
        return false;
    // A line break in the name would split its line and shift every field after it, as fields are
    // found by line position.
    for (wxUniChar c : name)
        if (c == '\n' || c == '\r')
            return false;
    return true;
}

// Splits text into lines at "\n"; the text must end with one.
bool Lines(const wxString& text, std::vector<wxString>& lines)
{
    size_t start = 0;
    while (start < text.size())
    {
        // Text left over without a closing line break means the file was cut off, so the whole
        // text is refused rather than its last line taken short.
        const size_t end = text.find('\n', start);
        if (end == wxString::npos)
            return false;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return !lines.empty();
}

// "key=value" with exactly this key.
bool Value(const wxString& line, const char* key, wxString& value)
{
    // Everything after the first equals sign is the value, so a picture name may itself hold one.
    return line.StartsWith(wxString(key) + "=", &value);
}

// A decimal number without sign (or with a leading '-' when allowed), no
// blanks, no leading zeros beyond a lone 0, within lo..hi.
bool Number(const wxString& text, long long lo, long long hi, long long& out)
{
    size_t i = 0;
    bool bNegative = false;
    if (!text.empty() && text[0] == '-')
    {
        bNegative = true;
        i = 1;
    }
    const size_t nDigits = text.size() - i;
    // Eighteen digits always fit in a long long, so the loop below needs no overflow test. A lone
    // minus sign has no digits and fails here.
    if (nDigits == 0 || nDigits > 18 || (nDigits > 1 && text[i] == '0'))
        return false;
    long long n = 0;
    for (; i < text.size(); ++i)
    {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    if (bNegative)
        n = -n;
    // Minus zero is refused so that each number has just one accepted spelling.
    if (n < lo || n > hi || (bNegative && n == 0))
        return false;
    out = n;
    return true;
}

bool IntField(const wxString& line, const char* key, long long lo, long long hi, long long& out)
{
    wxString value;
    return Value(line, key, value) && Number(value, lo, hi, out);
}

// "key=" and up to nMost numbers within 0..nCells - 1, one blank between each two.
bool ListField(const wxString& line, const char* key, int nCells, size_t nMost,
               std::vector<int>& list)
{
    wxString value;
    if (!Value(line, key, value))
        return false;
    // An empty item fails as a number.
    list.clear();
    size_t start = 0;
    for (;;)
    {
        // One blank separates two items, so a doubled, leading or trailing blank leaves an empty
        // item, and so does a value with nothing in it.
        const size_t end = value.find(' ', start);
        long long n = 0;
        // The count is tested before the item is read, so a longer list fails at item nMost + 1
        // and never grows past the limit.
        if (list.size() == nMost ||
            !Number(value.substr(start, end == wxString::npos ? wxString::npos : end - start), 0,
                    nCells - 1, n))
            return false;
        list.push_back(static_cast<int>(n));
        if (end == wxString::npos)
            return true;
        start = end + 1;
    }
}

wxString ListText(const std::vector<int>& list)
{
    wxString text;
    for (size_t k = 0; k < list.size(); ++k)
        text << (k ? " " : "") << list[k];
    return text;
}
}

bool operator==(const PictureIdentity& a, const PictureIdentity& b)
{
    // Size and time count too, so a different file put under the same name is not taken for the
    // picture of the kept game.
    return a.strName == b.strName && a.nBytes == b.nBytes && a.nModified == b.nModified;
}

bool operator==(const BoardIdentity& a, const BoardIdentity& b)
{
    return a.nPieceSize == b.nPieceSize && a.bSquare == b.bSquare && a.nCols == b.nCols &&
           a.nRows == b.nRows;
}

wxString KeptGameText(const KeptGame& game)
{
    // Checked with the rules the reader applies, so that no text is written for a game those rules
    // refuse.
    if (!NameKeepable(game.picture.strName) || !ValidGame(game))
        return wxString();
    wxString text;
    text << HEADER << "\n";
    text << "Picture=" << game.picture.strName << "\n";
    text << "Picture_Bytes=" << wxString::Format("%lld", game.picture.nBytes) << "\n";
    text << "Picture_Modified=" << wxString::Format("%lld", game.picture.nModified) << "\n";
    text << "Piece_Size=" << game.board.nPieceSize << "\n";
    text << "Use_Square=" << (game.board.bSquare ? 1 : 0) << "\n";
    text << "Cols=" << game.board.nCols << "\n";
    text << "Rows=" << game.board.nRows << "\n";
    text << "Map=" << ListText(game.map) << "\n";
    text << "Clip=" << game.nClip << "\n";
    text << "Seconds=" << game.nSeconds << "\n";
    // Only a game with swaps to undo has the line, so that a file without it,
    // written before there was undo, reads as a game with none.
    if (!game.undo.empty())
    {
        // Each swap becomes two numbers in a row, oldest swap first: {3, 7} then {2, 5} give
        // "Undo=3 7 2 5".
        std::vector<int> cells;
        for (const CellSwap& swap : game.undo)
            cells.insert(cells.end(), {swap.a, swap.b});
        text << "Undo=" << ListText(cells) << "\n";
    }
    return text;
}

bool ReadKeptGame(const wxString& text, KeptGame& game)
{
    std::vector<wxString> lines;
    // Header and ten fields make 11 lines; the undo line is the twelfth.
    if (!Lines(text, lines) || lines.size() < 11 || lines.size() > 12 || lines[0] != HEADER)
        return false;
    // Filled in place of game, so that a failure at a late line leaves the caller's game
    // untouched.
    KeptGame read;
    long long n = 0;
    if (!Value(lines[1], "Picture", read.picture.strName) || !NameKeepable(read.picture.strName))
        return false;
    if (!IntField(lines[2], "Picture_Bytes", 0, LLONG_MAX, read.picture.nBytes) ||
        !IntField(lines[3], "Picture_Modified", LLONG_MIN + 1, LLONG_MAX, read.picture.nModified))
        return false;
    if (!IntField(lines[4], "Piece_Size", 1, INT_MAX, n))
        return false;
    read.board.nPieceSize = static_cast<int>(n);
    if (!IntField(lines[5], "Use_Square", 0, 1, n))
        return false;
    read.board.bSquare = n == 1;
    if (!IntField(lines[6], "Cols", 1, MAX_SIDE, n))
        return false;
    read.board.nCols = static_cast<int>(n);
    if (!IntField(lines[7], "Rows", 1, MAX_SIDE, n))
        return false;
    read.board.nRows = static_cast<int>(n);
    // Needed before the cells are counted: each side can be in range while the board is still too
    // large for the map that follows.
    if (!ValidBoard(read.board))
        return false;
    const int nCells = read.board.nCols * read.board.nRows;
    if (!ListField(lines[8], "Map", nCells, nCells, read.map) ||
        static_cast<int>(read.map.size()) != nCells)
        return false;
    // Only a coarse range; the final check holds the clip to this board's cells and refuses 0.
    if (!IntField(lines[9], "Clip", -1, MAX_CELLS, n))
        return false;
    read.nClip = static_cast<int>(n);
    if (!IntField(lines[10], "Seconds", 0, INT_MAX, n))
        return false;
    read.nSeconds = static_cast<int>(n);
    if (lines.size() == 12)
    {
        // An odd count is refused, since the loop below reads cells[k + 1] for each k.
        std::vector<int> cells;
        if (!ListField(lines[11], "Undo", nCells, 2 * UNDO_DEPTH, cells) || cells.size() % 2)
            return false;
        for (size_t k = 0; k < cells.size(); k += 2)
            read.undo.push_back({cells[k], cells[k + 1]});
    }
    // Catches what single fields cannot show: repeated pieces, a moved eye piece, a clip off the
    // board and swaps of a cell with itself.
    if (!ValidGame(read))
        return false;
    game = read;
    return true;
}

bool CanResume(const KeptGame& game, const PictureIdentity& picture, const BoardIdentity& board)
{
    // Validity is tested first, so a default KeptGame, with its empty map, is turned down before
    // its pieces are counted.
    return ValidGame(game) && game.picture == picture && game.board == board &&
           CountWrong(game.map, static_cast<int>(game.map.size())) > 0;
}
