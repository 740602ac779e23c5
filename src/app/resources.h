// resources.h: the program's own images, embedded in the executable and looked up by name.
#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

// "FMBtn" (the eye, 76x76), "NextBtn" (the next-picture arrow, 76x76),
// "SlowerBtn" and "FasterBtn" (the pace buttons, 76x76), "UndoBtn" (76x76),
// "OSTbar" (the button strip, 217x145) or "frameIcon" (32x32), drawn at
// percent of that size from its vectors (rounded up to whole pixels). An
// unknown name is a programming error.
wxBitmap ResourceBitmap(const wxString& name, int percent = 100);

// Every size of an icon resource ("frameIcon": 16x16 and 32x32).
wxIconBundle ResourceIcons(const wxString& name);
