// shuffle.cpp: a new game: the solved map, then the fixed swap sequence played on screen.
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
    m_rectCurrent = wxRect(0, 0, w, h);
    m_rectClip = wxRect(0, 0, w, h);
    const int s = wxDateTime::Now().GetSecond();
    // A new game holds no clip, even where no swap follows to release it.
    m_bClipped = false;
    m_Map.assign(GetCellCount(), 0);
    std::iota(m_Map.begin(), m_Map.end(), 0);
    m_nWrong = 0;
    if (GetCellCount() < 2)
        return;
    for (const ShuffleStep& step : ShuffleSteps(m_nCols, m_nRows, s))
    {
        m_bClipped = true;
        m_rectClip = CellRect(step.nSource, m_nCols, w, h);
        m_rectCurrent = CellRect(step.nTarget, m_nCols, w, h);
        RectSwap(false);
        FlushDrawing();
        wxMilliSleep(m_nShufflePauseMs);
    }
    // The running text counts the new game's pieces from the start.
    m_nWrong = CountWrong(m_Map, GetCellCount());
}
