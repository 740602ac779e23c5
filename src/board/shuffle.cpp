// shuffle.cpp: a new game's map: solved, then the fixed sequence of exchanges played on screen.
#include "board/canvas.h"

#include <memory>
#include <numeric>
#include <vector>
#include <wx/datetime.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "app/frame.h"
#include "board/flush.h"
#include "core/game.h"
#include "core/geometry.h"
#include "core/shuffle.h"

void MyCanvas::CreatePuzzleMap()
{
    const int w = m_rectPiece.width;
    const int h = m_rectPiece.height;
    const int s = wxDateTime::Now().GetSecond();
    m_bClipped = false;
    m_rectClip = wxRect(0, 0, 0, 0);
    m_Map.assign(GetCellCount(), 0);
    std::iota(m_Map.begin(), m_Map.end(), 0);
    if (GetCellCount() >= 2)
    {
        const std::vector<ShuffleStep> steps = ShuffleSteps(m_nCols, m_nRows, s);
        const int nSteps = static_cast<int>(steps.size());
        // A large board's shuffle has its steps timed, and the window answers
        // meanwhile: exposed, it is drawn again; asked by the window manager
        // whether it still answers, it does. The pointer and the timers wait.
        const bool bPaced = GetCellCount() > SHUFFLE_PACED_CELLS;
        std::unique_ptr<WindowTurns> turns;
        if (bPaced)
            turns = std::make_unique<WindowTurns>();
        const wxLongLong start = wxGetLocalTimeMillis();
        for (int k = 0; k < nSteps; ++k)
        {
            // Steps that a slow screen leaves behind their time are made
            // without drawing: the repaint after the shuffle shows them.
            const wxLongLong end =
                start + ShuffleStepEndMs(k, nSteps, GetCellCount(), m_nShufflePauseMs);
            const bool bDraw = !bPaced || wxGetLocalTimeMillis() <= end;
            ExchangeCells(CellRect(steps[k].nSource, m_nCols, w, h),
                          CellRect(steps[k].nTarget, m_nCols, w, h), bDraw);
            if (!bPaced)
            {
                FlushDrawing();
                wxMilliSleep(m_nShufflePauseMs);
                continue;
            }
            if (bDraw)
                FlushDrawing();
            do
            {
                turns->Take();
                if (wxGetLocalTimeMillis() < end)
                    wxMilliSleep(1);
            } while (wxGetLocalTimeMillis() < end);
        }
    }
    // The top-left cell stands for no current cell: it is never played.
    m_rectCurrent = wxRect(0, 0, w, h);
    FollowPointer();
    // The running text counts the new game's pieces from the start.
    m_nWrong = CountWrong(m_Map, GetCellCount());
}
