// resume.cpp: the kept game's text, one key a line in a fixed order, read back strictly.
#include "core/resume.h"

#include <climits>

#include "core/game.h"

namespace
{
const char* const HEADER = "Puzzle kept game 1";
// Far beyond any board the fitting makes, yet small enough that a damaged
// file cannot make the reader allocate much.
const int MAX_CELLS = 10000;
const int MAX_SIDE = 1000;

bool ValidBoard(const BoardIdentity& board)
{
    return board.nPieceSize > 0 && board.nCols >= 1 && board.nRows >= 1 &&
           board.nCols <= MAX_SIDE && board.nRows <= MAX_SIDE &&
           board.nCols * board.nRows <= MAX_CELLS;
}

bool ValidGame(const KeptGame& game)
{
    if (!ValidBoard(game.board) || game.nSeconds < 0 || game.picture.nBytes < 0)
        return false;
    const int nCells = game.board.nCols * game.board.nRows;
    if (static_cast<int>(game.map.size()) != nCells || game.map[0] != 0)
        return false;
    std::vector<bool> seen(nCells, false);
    for (int piece : game.map)
    {
        if (piece < 0 || piece >= nCells || seen[piece])
            return false;
        seen[piece] = true;
    }
    // The eye cell is never clipped.
    return game.nClip == -1 || (game.nClip >= 1 && game.nClip < nCells);
}

bool NameKeepable(const wxString& name)
{
    if (name.empty())
        return false;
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

bool MapField(const wxString& line, int nCells, std::vector<int>& map)
{
    wxString value;
    if (!Value(line, "Map", value))
        return false;
    // One blank between each two numbers: an empty item fails as a number.
    map.clear();
    size_t start = 0;
    for (;;)
    {
        const size_t end = value.find(' ', start);
        long long piece = 0;
        if (static_cast<int>(map.size()) == nCells ||
            !Number(value.substr(start, end == wxString::npos ? wxString::npos : end - start), 0,
                    nCells - 1, piece))
            return false;
        map.push_back(static_cast<int>(piece));
        if (end == wxString::npos)
            return static_cast<int>(map.size()) == nCells;
        start = end + 1;
    }
}
}

bool operator==(const PictureIdentity& a, const PictureIdentity& b)
{
    return a.strName == b.strName && a.nBytes == b.nBytes && a.nModified == b.nModified;
}

bool operator==(const BoardIdentity& a, const BoardIdentity& b)
{
    return a.nPieceSize == b.nPieceSize && a.bSquare == b.bSquare && a.nCols == b.nCols &&
           a.nRows == b.nRows;
}

wxString KeptGameText(const KeptGame& game)
{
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
    text << "Map=";
    for (size_t k = 0; k < game.map.size(); ++k)
        text << (k ? " " : "") << game.map[k];
    text << "\n";
    text << "Clip=" << game.nClip << "\n";
    text << "Seconds=" << game.nSeconds << "\n";
    return text;
}

bool ReadKeptGame(const wxString& text, KeptGame& game)
{
    std::vector<wxString> lines;
    if (!Lines(text, lines) || lines.size() != 11 || lines[0] != HEADER)
        return false;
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
    if (!ValidBoard(read.board))
        return false;
    if (!MapField(lines[8], read.board.nCols * read.board.nRows, read.map))
        return false;
    if (!IntField(lines[9], "Clip", -1, MAX_CELLS, n))
        return false;
    read.nClip = static_cast<int>(n);
    if (!IntField(lines[10], "Seconds", 0, INT_MAX, n))
        return false;
    read.nSeconds = static_cast<int>(n);
    if (!ValidGame(read))
        return false;
    game = read;
    return true;
}

bool CanResume(const KeptGame& game, const PictureIdentity& picture, const BoardIdentity& board)
{
    return ValidGame(game) && game.picture == picture && game.board == board &&
           CountWrong(game.map, static_cast<int>(game.map.size())) > 0;
}
