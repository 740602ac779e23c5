// keep.cpp: the game written beside Puzzle.ini as it changes, and its undo.
#include "assist/keep.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <wx/intl.h>

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/whole_file.h"
#include "settings/assistance.h"

namespace
{
const char* const KEPT_GAME_FILE = "Puzzle.resume";
// Far more than any kept game: a longer file is not ours.
const wxFileOffset MAX_KEPT_BYTES = 1024 * 1024;

// The kept game read from path; false when it holds none.
bool ReadKeptGameAt(const wxString& path, KeptGame& game)
{
    wxLogNull quiet;
    if (!wxFileName::FileExists(path))
        return false;
    wxFile file;
    if (!file.Open(path))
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

// Where the kept game is written: the file itself, or what a link to a kept
// game points at. Empty for a link to anything else, which is not ours to
// write into: the first time, standard error says so.
wxString KeptGameTarget()
{
    struct stat st;
    if (lstat(KEPT_GAME_FILE, &st) != 0 || !S_ISLNK(st.st_mode))
        return KEPT_GAME_FILE;
    char* real = realpath(KEPT_GAME_FILE, nullptr);
    wxString target = real ? wxString(real, *wxConvFileName) : wxString();
    free(real);
    KeptGame game;
    if (!target.empty() && ReadKeptGameAt(target, game))
        return target;
    static bool bSaid = false;
    if (!bSaid)
        std::fprintf(stderr,
                     "%s is a link to a file that holds no kept game: it is left as it is, and "
                     "the game is not kept.\n",
                     KEPT_GAME_FILE);
    bSaid = true;
    return wxString();
}
}

bool WriteKeptGameFile(const wxString& text)
{
    wxLogNull quiet;
    const wxString target = KeptGameTarget();
    if (target.empty())
    {
        errno = EPERM;
        return false;
    }
    const wxScopedCharBuffer bytes = text.utf8_str();
    return ReplaceFileWhole(target, bytes.data(), bytes.length());
}

bool ReadKeptGameFile(KeptGame& game)
{
    return ReadKeptGameAt(KEPT_GAME_FILE, game);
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

void GameKeeper::Keep()
{
    if (!MyAssistance::Resumes())
        return;
    KeptGame game = m_link.gameNow();
    game.picture = m_idPicture;
    game.board = m_idBoard;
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
    errno = 0;
    const bool bKept = WriteKeptGameFile(text);
    ShowOutcome(bKept, errno);
    if (bKept)
        m_strKeptText = text;
}

void GameKeeper::ShowOutcome(bool bKept, int nErr)
{
    // A write that failed is told once on standard error, and in the first
    // status field until a write succeeds: the player should not count on a
    // game that is not kept.
    if (bKept)
    {
        if (m_bFailing)
            m_link.writeStatus(m_strFieldBeforeFailure);
        m_bFailing = false;
        return;
    }
    const wxString text = wxString::Format(_("The game could not be kept: %s"),
                                           wxString(std::strerror(nErr)));
    if (!m_bFailing)
    {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
        m_strFieldBeforeFailure = m_link.readStatus();
    }
    m_bFailing = true;
    if (m_link.readStatus() != text)
        m_link.writeStatus(text);
}

bool GameKeeper::Fits(const KeptGame& game) const
{
    return CanResume(game, m_idPicture, m_idBoard);
}

void GameKeeper::Adopt(const KeptGame& game)
{
    m_undo = game.undo;
    m_strKeptText = KeptGameText(game);
}

void GameKeeper::RecordSwap(const CellSwap& swap)
{
    if (MyAssistance::OffersUndo())
        ::RecordSwap(m_undo, swap);
}

bool GameKeeper::TakeLastSwap(CellSwap& swap)
{
    return ::TakeLastSwap(m_undo, swap);
}
