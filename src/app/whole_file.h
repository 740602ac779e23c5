// whole_file.h: a file's new contents put in its place whole, or not at all.
#pragma once

#include <cstddef>
#include <wx/string.h>

// Writes n bytes of data to a new file beside path, flushes it to the disk,
// renames it over path in one step (never removing path first) and flushes
// the folder: whatever stops the program meanwhile, path holds either its old
// contents or the new ones, whole. A file already at path keeps its mode and
// owner; one whose owner cannot be kept is left as it was. A link at path is
// replaced by the file, as any rename does: a caller that writes through
// links passes the link's target. The first write to path in a run removes
// what earlier writes that were cut short left beside it. False, with path
// untouched and nothing left beside it, when the file could not be written;
// the toolkit's own messages say why, and errno holds the reason. A name too
// long for the hidden copy is shortened in it.
bool ReplaceFileWhole(const wxString& path, const void* data, size_t n);
