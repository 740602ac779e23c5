// decode.cpp: a picture file decoded by the toolkit, a JPEG only as large as the board needs, turned upright.
#include "decoder/decode.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "core/fitting.h"
#include "core/orientation.h"
#include "core/picture_size.h"
#include "core/reduction.h"

namespace
{
// The file's first bytes, enough to tell its size where the header allows;
// empty when the file cannot be read.
bool ReadHeader(const wxString& path, std::vector<unsigned char>& head, long long& w,
                long long& h, bool& bTold)
{
    // Only a regular file is read: opening a FIFO would keep the game waiting
    // for a writer, and a folder or a device holds no picture.
    if (!wxFileName::FileExists(path))
        return false;
    wxFile file;
    {
        wxLogNull quiet;
        if (!file.Open(path))
            return false;
    }
    // The size mostly stands in the first bytes. Where it does not (a JPEG
    // after long metadata, a TIFF whose directory follows its pixels, the
    // later frames of a GIF), the file is read on, up to a bound.
    head.resize(256 * 1024);
    ssize_t n = file.Read(head.data(), head.size());
    if (n < 0)
        n = 0;
    bTold = n > 0 && PictureSizeFromHeader(head.data(), static_cast<size_t>(n), w, h);
    if (!bTold && n == static_cast<ssize_t>(head.size()))
    {
        const wxFileOffset length = std::min<wxFileOffset>(file.Length(), 64 * 1024 * 1024);
        if (length > n)
        {
            head.resize(static_cast<size_t>(length));
            const ssize_t more = file.Read(head.data() + n, head.size() - n);
            if (more > 0)
                n += more;
            bTold = PictureSizeFromHeader(head.data(), static_cast<size_t>(n), w, h);
        }
    }
    head.resize(static_cast<size_t>(n));
    return true;
}

bool IsJpeg(const std::vector<unsigned char>& head)
{
    return head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8;
}

// The reduction that still gives the fitting at least the scaled size it
// will ask for; the geometry itself comes from the full size.
int ReductionFor(long long w, long long h, int orientation, const DecodeRequest& request)
{
    if (w < 1 || h < 1 || request.nPieceSize < 1)
        return 1;
    const bool bTurned = IsOrientationTurned(orientation);
    const FitResult fit =
        FitPicture(static_cast<int>(bTurned ? h : w), static_cast<int>(bTurned ? w : h),
                   request.nPieceSize, request.bSquare, request.nEyeW, request.nEyeH);
    const int needW = bTurned ? fit.nScaledH : fit.nScaledW;
    const int needH = bTurned ? fit.nScaledW : fit.nScaledH;
    return JpegReduction(w, h, needW, needH);
}

// The orientation tag is found only in JPEG and TIFF files. libtiff already
// mirrors the rows and columns the tag asks for (the whole of 2, 3 and 4);
// what it leaves of 5-8 is the swap of the axes, with or without both mirrors.
// JPEG pixels come as stored.
int OrientationLeft(int orientation, bool bTiff)
{
    if (!bTiff)
        return orientation;
    switch (orientation)
    {
    case 5:
    case 7:
        return 5;
    case 6:
    case 8:
        return 7;
    default:
        return 1;
    }
}

wxImage Upright(const wxImage& image, int orientation)
{
    switch (orientation)
    {
    case 2:
        return image.Mirror(true);
    case 3:
        return image.Rotate180();
    case 4:
        return image.Mirror(false);
    case 5:
        return image.Rotate90(true).Mirror(true);
    case 6:
        return image.Rotate90(true);
    case 7:
        return image.Rotate90(false).Mirror(true);
    case 8:
        return image.Rotate90(false);
    default:
        return image;
    }
}
}

bool DecodePictureFile(const wxString& path, const DecodeRequest& request, DecodedPicture& out)
{
    std::vector<unsigned char> head;
    long long w = 0, h = 0;
    bool bTold = false;
    if (!ReadHeader(path, head, w, h, bTold))
        return false;
    const bool bJpeg = IsJpeg(head);
    const int orientation = PictureOrientationFromHeader(head.data(), head.size());
    head.clear();
    head.shrink_to_fit();

    // The pixel limit holds for what is decoded: a JPEG counts at its reduced size.
    const int denominator = bJpeg && bTold ? ReductionFor(w, h, orientation, request) : 1;
    if (bTold &&
        !IsPictureSizeAllowed(ReducedSide(w, denominator), ReducedSide(h, denominator)))
        return false;

    wxImage image;
    if (denominator > 1)
    {
        // The handler picks the strongest reduction that fits inside these.
        image.SetOption(wxIMAGE_OPTION_MAX_WIDTH, static_cast<int>(ReducedSide(w, denominator)));
        image.SetOption(wxIMAGE_OPTION_MAX_HEIGHT, static_cast<int>(ReducedSide(h, denominator)));
    }
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) ||
        !IsPictureSizeAllowed(image.GetWidth(), image.GetHeight()))
        return false;

    // The decoder's own word on the full size where it reduced, else what it made.
    int fullW = image.GetWidth(), fullH = image.GetHeight();
    if (denominator > 1 && image.GetOptionInt(wxIMAGE_OPTION_ORIGINAL_WIDTH) > 0 &&
        image.GetOptionInt(wxIMAGE_OPTION_ORIGINAL_HEIGHT) > 0)
    {
        fullW = image.GetOptionInt(wxIMAGE_OPTION_ORIGINAL_WIDTH);
        fullH = image.GetOptionInt(wxIMAGE_OPTION_ORIGINAL_HEIGHT);
    }
    if (IsOrientationTurned(orientation))
        std::swap(fullW, fullH);

    out.image = Upright(image, OrientationLeft(orientation, !bJpeg));
    out.nFullW = fullW;
    out.nFullH = fullH;
    return true;
}

void ScaleForBoard(DecodedPicture& picture, const DecodeRequest& request)
{
    wxImage& image = picture.image;
    if (!image.IsOk() || picture.nFullW < 1 || picture.nFullH < 1 || request.nPieceSize < 1)
        return;
    const FitResult fit = FitPicture(picture.nFullW, picture.nFullH, request.nPieceSize,
                                     request.bSquare, request.nEyeW, request.nEyeH);
    if (fit.nScaledW > image.GetWidth() || fit.nScaledH > image.GetHeight() ||
        (fit.nScaledW == image.GetWidth() && fit.nScaledH == image.GetHeight()))
        return;
    // The fitting's own scaling (nearest pixel): scaling again to the same size changes nothing.
    image = image.Scale(fit.nScaledW, fit.nScaledH, wxIMAGE_QUALITY_NORMAL);
}
