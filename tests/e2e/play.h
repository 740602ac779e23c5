// play.h: playing the game from outside on a board of whole pieces: reading it off the screen, moves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>

#include "driver.h"

// The pictures are 950x630: with a piece size that divides the 960x640 board the
// fitting keeps them at scale 1, placed at (5, 5) on the grey fill.
const int PIC_W = 950, PIC_H = 630, PLACE = 5;
const int EYE = 76;

// The board in play, set by the test before it starts.
extern int g_cols, g_rows, g_piece;
// Side of the bar's buttons on screen: 72, or larger when the game draws them so.
extern int g_button;
extern wxImage g_solved;  // the board as it looks when solved
extern int g_current;     // the game's current cell as far as the pointer has told it
// Called with each look at the board while a select dwell runs.
extern std::function<void(int cell, const Shot& board)> g_whileSelecting;

inline int Cells() { return g_cols * g_rows; }
inline int BoardW() { return g_cols * g_piece; }
inline int BoardH() { return g_rows * g_piece; }

struct Rect
{
    int x, y, w, h;
};

// Smooth gradients with a hue step per board cell and a fine check; variant picks
// another order of the colour channels, for another picture.
wxImage MakePicture(int variant = 0);
wxImage MakeSolvedBoard(const wxImage& picture);
// The original view's reduced copy of a solved board, as the game draws it.
wxImage ReducedView(const wxImage& board);
// Puts a board of cols x rows pieces of side piece in play: its picture written
// to the working folder as picture.png, and g_solved the board it makes.
bool UseBoard(int cols, int rows, int piece);
const unsigned char* Solved(int x, int y);

Shot GrabBoard();
Rect CellRect(int cell);
int CellAt(int x, int y);
// What the board shows at (x, y) with the pieces arranged as arr (arr[cell] = piece).
const unsigned char* Expected(const std::vector<int>& arr, int x, int y);
int CellMismatch(const Shot& shot, int cell, int piece, int limit);
std::vector<int> ReadBoard(const Shot& shot);
long SolvedMismatch(const Shot& shot);
int Wrong(const std::vector<int>& arr);
std::string ArrText(const std::vector<int>& arr);
double TopEdge(const Shot& shot, int cell, const std::function<bool(const unsigned char*)>& pick);
bool IsRed(const unsigned char* p);

// Where the buttons of the bar beside cell go: the near one touches the cell (the
// lone clip button, or swap on a two-button bar), the far one is the clip button
// of a two-button bar.
struct BarPlace
{
    Rect nearBtn, farBtn;
};
// Every place the bar of cell may stand, where it stands with every setting 0 first.
std::vector<BarPlace> BarPlaces(int cell);
// Where the bar of cell was last seen, or where it stands with every setting 0.
BarPlace BarBeside(int cell);
// Looks for the bar of cell in every place the game may put it (the side the
// pointer came from with a tolerance or memory set), as a player looks for it.
// Tells whether it is up, with two buttons or one; BarBeside then gives its place.
bool FindBar(const Shot& shot, int cell, const std::vector<int>& arr, bool& twoButtons);
// Share of pixels inside r (its outline left out) that differ from the arranged board.
double Covered(const Shot& shot, Rect r, const std::vector<int>& arr);
bool ButtonUp(const Shot& shot, Rect r, const std::vector<int>& arr);
bool ButtonGone(const Shot& shot, Rect r, const std::vector<int>& arr);
bool IsBlack(const unsigned char* p);

bool EnterCell(int cell);
int OtherCell(int avoid);
bool SelectCell(int cell, const std::vector<int>& arr, bool& twoButtons);
// Rests on a button of the bar beside cell until the bar is taken away; the board
// under it then shows arr, or after.
bool PressButton(Rect button, int cell, const std::vector<int>& arr, const std::vector<int>& after);
// Called with the two-button bar on screen, before its swap button is pressed.
extern std::function<bool(int cell, const Shot& board)> g_whileBarUp;
bool SwapCells(int from, int to, const std::vector<int>& arr);
bool Settle(std::vector<int>& arr);
// Finds the board in the original view of the picture whose reduced copy is
// given, sets g_top and tells whether it is there.
bool FindOriginalView(const wxImage& reduced);
bool PassEye(std::vector<int>& arr);
// The same, resting at board point (x, y) of the eye cell.
bool PassEyeAt(std::vector<int>& arr, int x, int y);
// From the game to the original view: onto the eye cell and off it again, until
// the view of the picture whose reduced copy is given shows.
bool ToOriginalView(const wxImage& reduced);
// Brings every piece home, one clip and swap at a time.
bool Solve(std::vector<int>& arr, Clock::time_point start);
