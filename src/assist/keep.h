// keep.h: the kept game's file beside Puzzle.ini, the identity of a picture file, and the
// board's keeper of its game and its undo.
#pragma once

#include <functional>
#include <vector>
#include <wx/string.h>

#include "core/resume.h"
#include "core/undo.h"

// The kept game in the working folder; false when there is none or it cannot be read.
bool ReadKeptGameFile(KeptGame& game);

// Puts text in place of the kept game in the working folder: a kill or a
// power cut at any moment leaves either the old game or the new one, whole.
bool WriteKeptGameFile(const wxString& text);

// Removes the kept game, so that no older game comes back at the next start.
void ForgetKeptGame();

// The file at path as the working folder holds it: its name, size and time.
// An empty name when the file is not a regular file directly in the folder.
PictureIdentity IdentityOf(const wxString& path);

// What the keeper needs of the board: the game as it stands (picture and
// board left empty), and the status field that tells a failed write.
struct KeepLink
{
    std::function<KeptGame()> gameNow;
    std::function<wxString()> readStatus;
    std::function<void(const wxString&)> writeStatus;
};

// The game on the board as it is kept on disk, and the player's swaps that
// can still be undone. Does nothing with resume and undo switched off.
class GameKeeper
{
public:
    explicit GameKeeper(KeepLink link) : m_link(std::move(link)) {}

    // Writes the game beside the settings, when it is to be kept and has changed.
    void Keep();
    // Whether game was kept of this picture and board, and can be laid out again.
    bool Fits(const KeptGame& game) const;
    // The kept game is on the board again: its undo and its text are this game's.
    void Adopt(const KeptGame& game);
    // Swaps of the last picture are not this one's to undo.
    void NewGame() { m_undo.clear(); }
    // A swap of the player's that moved two pieces.
    void RecordSwap(const CellSwap& swap);
    // The last swap, taken off the history; false when there is none.
    bool TakeLastSwap(CellSwap& swap);
    // A won game is not undone into an unsolved one.
    void Won() { m_undo.clear(); }
    const std::vector<CellSwap>& Undo() const { return m_undo; }

    // The file the game on the board was made from; empty name when the
    // picture did not come from the working folder.
    PictureIdentity m_idPicture;
    // The settings and grid the picture was fitted with.
    BoardIdentity m_idBoard;

private:
    // A failed write is told until a write succeeds.
    void ShowOutcome(bool bKept, int nErr);

    KeepLink m_link;
    std::vector<CellSwap> m_undo;
    // The kept game as last written, so that an unchanged game is not written again.
    wxString m_strKeptText;
    // Whether the last write failed, and what the status field held before it said so.
    bool m_bFailing = false;
    wxString m_strFieldBeforeFailure;
};
