// shuffle.cpp: a new game's map: solved, then the fixed sequence of exchanges played on screen.
#include "board/canvas.h"

#include <numeric>
#include <wx/datetime.h>
#include <wx/utils.h>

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
        for (const ShuffleStep& step : ShuffleSteps(m_nCols, m_nRows, s))
        {
            ExchangeCells(CellRect(step.nSource, m_nCols, w, h),
                          CellRect(step.nTarget, m_nCols, w, h));
            FlushDrawing();
            wxMilliSleep(m_nShufflePauseMs);
        }
    }
    // The top-left cell stands for no current cell: it is never played.
    m_rectCurrent = wxRect(0, 0, w, h);
    FollowPointer();
    // The running text counts the new game's pieces from the start.
    m_nWrong = CountWrong(m_Map, GetCellCount());
}
