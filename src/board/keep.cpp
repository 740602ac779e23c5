// keep.cpp: the game written beside Puzzle.ini as it changes, and laid out again after a restart.
#include "board/keep.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/globals.h"
#include "app/whole_file.h"
#include "board/canvas.h"
#include "core/game.h"
#include "core/geometry.h"
#include "settings/assistance.h"

namespace
{
const char* const KEPT_GAME_FILE = "Puzzle.resume";
// Far more than any kept game: a longer file is not ours.
const wxFileOffset MAX_KEPT_BYTES = 1024 * 1024;
}

bool WriteKeptGameFile(const wxString& text)
{
    wxLogNull quiet;
    const wxScopedCharBuffer bytes = text.utf8_str();
    return ReplaceFileWhole(KEPT_GAME_FILE, bytes.data(), bytes.length());
}

bool ReadKeptGameFile(KeptGame& game)
{
    wxLogNull quiet;
    if (!wxFileName::FileExists(KEPT_GAME_FILE))
        return false;
    wxFile file;
    if (!file.Open(KEPT_GAME_FILE))
        return false;
    const wxFileOffset length = file.Length();
    if (length <= 0 || length > MAX_KEPT_BYTES)
        return false;
    std::vector<char> bytes(static_cast<size_t>(length));
    if (file.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return false;
    // Bytes that are not UTF-8 give an empty text, which is refused.
    return ReadKeptGame(wxString::FromUTF8(bytes.data(), bytes.size()), game);
}

void ForgetKeptGame()
{
    wxLogNull quiet;
    if (wxFileName::Exists(KEPT_GAME_FILE, wxFILE_EXISTS_REGULAR | wxFILE_EXISTS_SYMLINK))
        wxRemoveFile(KEPT_GAME_FILE);
}

PictureIdentity IdentityOf(const wxString& path)
{
    PictureIdentity id;
    wxFileName name(path);
    name.MakeAbsolute();
    if (!name.FileExists() || name.GetPath() != wxGetCwd())
        return id;
    wxLogNull quiet;
    const wxULongLong bytes = name.GetSize();
    const wxDateTime modified = name.GetModificationTime();
    if (bytes == wxInvalidSize || !modified.IsValid())
        return id;
    id.strName = name.GetFullName();
    id.nBytes = static_cast<long long>(bytes.GetValue());
    id.nModified = modified.GetTicks();
    return id;
}

void MyCanvas::KeepGame()
{
    if (!MyAssistance::Resumes() || m_bNewPicture)
        return;
    KeptGame game;
    game.picture = m_idPicture;
    game.board = m_idBoard;
    game.map = m_Map;
    game.nClip = m_bClipped && IsPlayCell(m_rectClip) ? CellIndex(m_rectClip, m_nCols) : -1;
    game.nSeconds = m_nSeconds;
    game.undo = m_undo;
    const wxString text = KeptGameText(game);
    if (text.empty())
    {
        // A game that cannot be kept (a pasted picture, one from another
        // folder) replaces the one kept before: that one was left for it.
        ForgetKeptGame();
        m_strKeptText.clear();
        return;
    }
    if (text == m_strKeptText)
        return;
    if (WriteKeptGameFile(text))
        m_strKeptText = text;
}

bool MyCanvas::ResumeGame(const KeptGame& game)
{
    const int nCells = GetCellCount();
    if (!m_bNewPicture || !CanResume(game, m_idPicture, m_idBoard) || !IsPicture(g_Bitmap))
        return false;
    // The new picture is still in order: piece p lies in cell p. The map and
    // the pixels take the kept arrangement together.
    const int w = m_rectPiece.width, h = m_rectPiece.height;
    {
        wxBitmap solved = g_Bitmap->GetSubBitmap(wxRect(g_Bitmap->GetSize()));
        wxMemoryDC from(solved);
        wxMemoryDC to(*g_Bitmap);
        for (int k = 0; k < nCells; ++k)
        {
            const wxRect cell = CellRect(k, m_nCols, w, h);
            const wxRect piece = CellRect(game.map[k], m_nCols, w, h);
            to.Blit(cell.x, cell.y, w, h, &from, piece.x, piece.y, wxCOPY, false);
        }
        to.SelectObject(wxNullBitmap);
        from.SelectObject(wxNullBitmap);
    }
    m_Map = game.map;
    m_bClipped = game.nClip > 0;
    m_rectClip = m_bClipped ? CellRect(game.nClip, m_nCols, w, h) : wxRect(0, 0, 0, 0);
    m_nSeconds = game.nSeconds;
    m_undo = game.undo;
    m_nWrong = CountWrong(m_Map, nCells);
    // As after a shuffle: no current cell but the one under the pointer.
    m_rectCurrent = wxRect(0, 0, w, h);
    FollowPointer();
    m_strKeptText = KeptGameText(game);
    return true;
}
