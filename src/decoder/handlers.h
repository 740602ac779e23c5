// handlers.h: the picture formats read by content, and the toolkit's failed checks on standard error.
#pragma once

#include <wx/string.h>

// BMP, PNG, JPEG, TIFF, GIF, PCX, PNM, XPM.
void RegisterImageHandlers();

// A handler for the toolkit's failed checks that reports them on standard
// error and lets the program go on, where no one could answer a box.
void AssertToStderr(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg);
