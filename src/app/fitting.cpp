// fitting.cpp: a new picture scaled and centred into a board of whole pieces.
#include "app/frame.h"

#include "app/globals.h"
#include "board/canvas.h"
#include "core/fitting.h"
#include "settings/options.h"

namespace
{
const unsigned char FILL_RED = 234, FILL_GREEN = 234, FILL_BLUE = 238;

// Transparent parts show the board's fill, as they would on the window.
void FlattenAlpha(wxImage& image)
{
    if (!image.HasAlpha())
        return;
    unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    const long n = static_cast<long>(image.GetWidth()) * image.GetHeight();
    const unsigned char fill[3] = {FILL_RED, FILL_GREEN, FILL_BLUE};
    for (long i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[3 * i + c] = static_cast<unsigned char>(
                (rgb[3 * i + c] * alpha[i] + fill[c] * (255 - alpha[i]) + 127) / 255);
    image.ClearAlpha();
}
}

void MyFrame::ProperBitmap()
{
    const wxImage picture = IsPicture(g_Bitmap) ? g_Bitmap->ConvertToImage() : wxImage();
    FitImage(picture, picture.IsOk() ? picture.GetSize() : wxSize());
}

bool MyFrame::FitImage(wxImage picture, const wxSize& fullSize, const PictureIdentity& id,
                       const KeptGame* kept)
{
    const int s = MyOptions::GetPieceSize();
    if (!picture.IsOk() || picture.GetWidth() < 1 || picture.GetHeight() < 1 ||
        fullSize.x < 1 || fullSize.y < 1)
        return false;

    // The geometry comes from the picture's full size; its pixels may come
    // reduced, as long as they are at least the scaled size.
    const FitResult fit = FitPicture(fullSize.x, fullSize.y, s,
                                     MyOptions::IsSquare(), OnScrMenuBtn->GetWidth(),
                                     OnScrMenuBtn->GetHeight());

    wxImage board = picture.Scale(fit.nScaledW, fit.nScaledH, wxIMAGE_QUALITY_NORMAL);
    // Given up before the board's copies are made, so that they may take its memory.
    picture = wxImage();
    FlattenAlpha(board);
    board.Resize(wxSize(fit.nBoardW, fit.nBoardH), wxPoint(fit.nPlaceX, fit.nPlaceY), FILL_RED,
                 FILL_GREEN, FILL_BLUE);
    wxBitmap* pBoard = new wxBitmap(board);
    if (!pBoard->IsOk())
    {
        delete pBoard;
        return false;
    }

    SetClientSize(fit.nBoardW, fit.nBoardH);

    delete g_Bitmap;
    g_Bitmap = pBoard;
    delete o_Bitmap;
    o_Bitmap = fit.nReducedW >= 1 && fit.nReducedH >= 1
                   ? new wxBitmap(board.Scale(fit.nReducedW, fit.nReducedH, wxIMAGE_QUALITY_NORMAL))
                   : new wxBitmap();
    // Its pixels are in the bitmaps now; the paint below takes memory of its own.
    board = wxImage();

    // The toolkit applies a new size only once the window system has
    // answered; the shuffle draws at once, so at start-up most of it would go
    // beyond the first, small window. The pictures are in place first, for
    // any repaint that comes meanwhile.
    SettleBoardSize(m_canvas, fit.nBoardW, fit.nBoardH);
    // The shuffle draws over what is on screen: the new picture, whole, and
    // nothing of the last one, which a board that shrank (or a window kept
    // large) still shows.
    m_canvas->Refresh(true, nullptr);
    m_canvas->Update();
    // What the game is kept under, and resumed by: the file and the settings it was fitted with.
    m_canvas->m_keep.m_idPicture = id;
    m_canvas->m_keep.m_idBoard = BoardIdentity{s, MyOptions::IsSquare(), fit.nCols, fit.nRows};
    m_canvas->StartGame(wxSize(fit.nPieceW, fit.nPieceH), fit.nCols, fit.nRows, kept);
    m_canvas->KeepGame();
    return true;
}
