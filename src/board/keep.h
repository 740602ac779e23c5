// keep.h: the kept game's file beside Puzzle.ini, and the identity of a picture file.
#pragma once

#include "core/resume.h"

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
