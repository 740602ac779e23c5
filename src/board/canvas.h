// canvas.h: MyCanvas, the board window: game state, drawing, moves and dwell play.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <vector>
#include <wx/pen.h>
#include <wx/scrolwin.h>
#include <wx/longlong.h>
#include <wx/timer.h>

#include "core/dwell.h"
#include "core/original_view.h"
#include "core/resume.h"
#include "assist/eye_dwell.h"
#include "assist/keep.h"
#include "assist/pointer_hold.h"
#include "assist/progress.h"
#include "assist/view_buttons.h"
#include "core/undo.h"

class wxBitmap;

class MyCanvas : public wxScrolledWindow
{
public:
    MyCanvas(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    virtual ~MyCanvas();

    // Starts the game of a new picture. g_Bitmap already holds it fitted,
    // unshuffled, as nCols x nRows pieces of the given size. Everything the
    // last game left (clip, bar, pending dwells, clock) goes with it. The
    // kept game, when given and it belongs to this picture and board, is
    // laid out in place of the shuffle.
    void StartGame(const wxSize& piece, int nCols, int nRows, const KeptGame* kept = nullptr);

    // The board's one cell lookup; not limited to the board.
    wxRect GetSquareFromPoint(wxPoint pt);
    // True when cell is one whole cell of the board in play.
    bool IsBoardCell(const wxRect& cell) const;
    // A board cell the player may select, clip and swap: any but the top-left
    // one, which is the eye button and keeps its piece.
    bool IsPlayCell(const wxRect& cell) const;
    // Writes the game beside the settings, when it is to be kept.
    void KeepGame();
    int GetCellCount() const { return m_nCols * m_nRows; }

    // Drawing (board/drawing.cpp).
    void OnPaint(wxPaintEvent& event);
    void RectMark(const wxPen& pen, wxRect cell);
    void RectRestore(wxRect cell, bool mark);
    void RectShow(wxRect from, wxRect to);

    // Moves (board/moves.cpp, board/shuffle.cpp).
    void CreatePuzzleMap();
    void MarkSet(wxPoint pt);
    void RectSwap(bool mark);
    int CheckForWin();

    // Dwell play (dwell/).
    void OnMouseMove(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    bool IsSameRect(wxPoint pt, wxRect current, wxRect cell);
    bool FButton(int& state, wxRect cell, wxPoint origin);
    int ToolbarCreate(wxRect cell, bool show);
    void ToolbarDrawBar(bool show);
    void ToolbarDrawButton(int column, bool highlight);
    int ToolbarButton(wxPoint pt, bool highlight);

    // The game: the board's geometry, the cell map (which moves together with
    // the pixels of g_Bitmap), the clip, the count and the time.
    wxRect m_rectPiece{0, 0, 0, 0};
    int m_nCols = 0;
    int m_nRows = 0;
    int m_nBoardWidth = 0;
    int m_nBoardHeight = 0;
    // Set while StartGame lays out a new picture's game.
    bool m_bNewPicture = false;
    // Sized to the board in play: the piece of each cell, solved when m_Map[k] == k.
    std::vector<int> m_Map;
    bool m_bClipped = false;
    wxRect m_rectClip{0, 0, 0, 0};
    int m_nWrong = 0;
    int m_nSeconds = 0;
    // Pause after each shuffle step, so the shuffle plays out on screen;
    // tools that fit thousands of boards set it to 0.
    int m_nShufflePauseMs = 20;

    // The pointer and its dwell: where it was last, the current cell, the eye
    // gesture, the three timers with their pending flags, and the dwell times.
    wxPoint m_ptLast{0, 0};
    wxRect m_rectCurrent{0, 0, 0, 0};
    int m_nViewState = 0;
    wxTimer m_timerSelect;
    wxTimer m_timerPress;
    wxTimer m_timerClock;
    bool m_bSelectPending = false;
    bool m_bPressPending = false;
    // The motion handler has started the clock for the game view and not
    // stopped it since. A win stops the timer alone, so that the time stands
    // still in the game view until the player passes the original view.
    bool m_bClockRunning = false;
    int m_nSelectTime;
    int m_nPressTime;

    // The bar: the button strip, the bar's place beside the current cell and
    // the button under the pointer.
    bool m_bBarShown = false;
    wxBitmap* m_pBarBitmap;
    int m_nButtonAction[4];
    wxRect m_rectBar{0, 0, 0, 0};
    wxRect m_rectBarSrc{0, 0, 0, 0};
    int m_nBarSide = 0;
    int m_nBarFirst = -1;
    int m_nHotButton = -1;
    int m_nDrawnButton = -1;
    // Side of the shown bar's buttons: the strip's own 72, or larger.
    int m_nBarButton = 72;

    // Playing alone (dwell/alone.cpp, assist/): the parts' calls into the board.
    // Starts a one-shot dwell timer and notes when, for its progress.
    void StartDwell(wxTimer& timer, int ms);
    // Takes the progress off the current cell, before its frame turns white.
    void EraseSelectProgress();
    // The strip drawn with buttons nButton pixels square.
    const wxBitmap& BarStrip(int nButton);
    // Draws the faces of the buttons switched on at their size ahead, so
    // that no drawing of the board waits for it.
    void DrawFacesAhead();


    // The kept game and the undo history (assist/keep.h).
    GameKeeper m_keep;
    // The dwell's progress (assist/progress.h).
    DwellProgress m_progress;
    // The original view's buttons (assist/view_buttons.h).
    ViewButtons m_viewButtons;
    // The rest on the eye cell, when the eye dwells (assist/eye_dwell.h).
    EyeDwell m_eyeDwell;
    // The dwell targets held with the player's tolerance and memory, the
    // steady rules' state and the wander (assist/pointer_hold.h).
    PointerHold m_hold;

private:
    // The game as it stands, to be kept.
    KeptGame GameNow() const;
    // Draws at once onto the board, outside a paint event: every drawing of
    // the board but the repaint goes through here.
    void DrawNow(const std::function<void(wxDC&)>& draw);
    // Lays out the kept game on the new picture in place of the shuffle,
    // with its clip and time; false (nothing changed) when it does not
    // belong to this picture and board or is already won.
    bool ResumeGame(const KeptGame& game);
    // The undo button's move.
    void UndoSwap();
    // The swap button's move, kept for undo.
    void PlayerSwap();
    // A slip has lasted the memory with the pointer still: its target is lost.
    void LoseSlippedTarget();
    // With a steady rule, every running dwell pauses out of the window.
    void OnLeaveWindow(wxMouseEvent& event);
    // What the parts are told of the board at a call.
    BoardPlace PlaceNow() const;
    GameDwells GameDwellsNow();
    // Switches between the original view and the game at once.
    void SwitchView();
    // A running select is given up for another target (the eye).
    void GiveUpSelect();
    // Takes a progress band off the eye cell, in either view.
    void EraseEyeProgress(const wxRect& eye);
    // The area whose dwell is running and how far it has come; false when none.
    bool ProgressNow(ProgressSpot& spot);

    // Copies the part src of bitmap onto the board at dest (no mask).
    void DrawPart(wxDC& dc, const wxBitmap& bitmap, const wxRect& src, const wxPoint& dest);
    // RectMark and RectRestore on a drawing context the caller already holds.
    void MarkOn(wxDC& dc, const wxPen& pen, const wxRect& cell);
    void RestoreOn(wxDC& dc, const wxRect& cell, bool mark);

    // The one move: two cells exchange their pieces in g_Bitmap and in the
    // map, and both are redrawn without frames (unless bDraw is false: the
    // original view is on screen).
    void ExchangeCells(const wxRect& a, const wxRect& b, bool bDraw = true);
    // The cell under the last pointer position becomes current, if on the board.
    void FollowPointer();

    // The steps of a motion event, run also when a slip's memory lapses.
    void TrackPointer(const wxPoint& ptBefore);
    // With every Assistance setting off, the game's own steps alone: its
    // timers and flags decide, no part is asked.
    void TrackPlainPointer();
    void TrackPlainCell(const wxRect& cell);
    // Where the running dwell of the game's own rules rests (the hot button
    // when bPress, else the current cell while its select runs), for the wander.
    wxRect PlainRest(bool bPress) const;
    void MoveCurrentCell(const wxRect& cell);
    // The dwell timers' expiries.
    void RaiseBar(bool bPlain);
    void PressHotButton(bool bPlain);
    void TrackHotButton();
    void EndEyeVisit();
    void KeepClock();
    void RestartPress(int nPrevHot, bool bFromPiece);
    void TrackCell(const wxRect& cell, const wxPoint& ptBefore);
    void ShowRunningText();

    // The strip at larger sizes, by the side of its buttons.
    std::map<int, wxBitmap> m_barStrips;

    // The running text as last formatted, and the numbers it shows.
    wxString m_strRunningText;
    int m_nTextWrong = -1;
    int m_nTextSeconds = -1;

    wxDECLARE_EVENT_TABLE();
};

// Action codes of the strip columns.
enum
{
    ACTION_CLIP = 2,
    ACTION_SWAP = 3
};
