// picture_order.h: which files of the working folder are pictures, and the order the next one is taken in.
#pragma once

#include <vector>
#include <wx/string.h>

// The start-up search's patterns, in the order tried.
const char* const PICTURE_PATTERNS[] = {"*.jpg", "*.jpeg", "*.gif", "*.png",
                                        "*.bmp", "*.tif",  "*.tiff"};

// The first of PICTURE_PATTERNS that name matches, without regard to the case
// of the letters A to Z; -1 for none.
int PicturePatternOf(const wxString& name);

// The name matches one of PICTURE_PATTERNS, without regard to case.
bool IsPictureName(const wxString& name);

// The pictures among names in the order they are tried after current: name
// order without regard to case, starting after current and going round, so
// that current itself comes last. Without current among them, from the first.
std::vector<wxString> NextPictureOrder(std::vector<wxString> names, const wxString& current);
