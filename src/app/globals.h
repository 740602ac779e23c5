// globals.h: the main window and the three pictures, shared by the whole program.
#pragma once

class MyFrame;
class wxBitmap;

extern MyFrame* frame;          // the one main window
extern wxBitmap* g_Bitmap;      // the board picture as currently arranged
extern wxBitmap* o_Bitmap;      // reduced copy of the fitted picture (original view)
extern wxBitmap* OnScrMenuBtn;  // the eye icon

// True when the pointer holds a usable picture.
bool IsPicture(const wxBitmap* bitmap);
